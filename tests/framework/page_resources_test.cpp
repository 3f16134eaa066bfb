// What a page made goes when the page goes: a reload or a navigation releases every resource
// the page held (an update offer holds the whole release description), and an answer that
// arrives for the page that went keeps nothing.
#include <gtest/gtest.h>

#include "framework/app.h"
#include "framework/assets.h"
#include "framework/resources/resources_plugin.h"
#include "lib/app_context.h"

using namespace ostrel::framework;

namespace {

struct Held : Resource {
    explicit Held(std::shared_ptr<int> count) : alive(std::move(count)) {}
    std::shared_ptr<int> alive;  // its use count tells how many are kept
};

}  // namespace

TEST(PageResourcesTest, APageThatGivesWayReleasesWhatItMade) {
    std::vector<std::unique_ptr<Plugin>> plugins;
    plugins.push_back(make_resources_plugin());
    App app(ostrel::lib::build_app_context(embedded_assets()), std::move(plugins), Hooks{});
    ResourceTable& table = *resource_table(app);
    const auto alive = std::make_shared<int>();

    std::vector<ResourceId> made;
    for (int i = 0; i < 3; ++i)
        made.push_back(table.add(std::make_shared<Held>(alive)));
    const ResourceTable::Page asking = table.page();  // an update check under way
    app.page_replaced("main");
    EXPECT_EQ(alive.use_count(), 1);
    for (ResourceId rid : made)
        EXPECT_EQ(table.get<Held>(rid), nullptr) << rid;

    EXPECT_EQ(table.add_for(asking, std::make_shared<Held>(alive)), 0u);
    EXPECT_EQ(alive.use_count(), 1);
    const ResourceId current = table.add_for(table.page(), std::make_shared<Held>(alive));
    EXPECT_NE(table.get<Held>(current), nullptr);
    EXPECT_EQ(alive.use_count(), 2);
}
