/*
 * Provides the "resources" plugin, which owns the page's ResourceTable, releases one rid on
 * `close` and empties the table when the page goes. Other code reaches the table through the
 * plugin's name and reads rids through rid_argument.
 */
#include "framework/resources/resources_plugin.h"

#include <limits>

#include "framework/app.h"

namespace ostrel::framework {

namespace {

class ResourcesPlugin : public Plugin {
  public:
    std::string name() const override { return "resources"; }

    // Other commands return false so that another handler may take them. A bad rid has already
    // been answered by rid_argument, so true is returned without a second response.
    bool handle(App&, Call& call) override {
        if (call.command != "close")
            return false;
        auto rid = rid_argument(call);
        if (!rid)
            return true;
        if (!table.close(*rid))
            call.respond(false, "resource id " + std::to_string(*rid) + " is invalid");
        else
            call.respond(true, nullptr);
        return true;
    }

    void on_page_gone(App&, const std::string&) override { table.page_gone(); }

    ResourceTable table;
};

}  // namespace

std::unique_ptr<Plugin> make_resources_plugin() {
    return std::make_unique<ResourcesPlugin>();
}

ResourceTable* resource_table(App& app) {
    // The cast gives null when a plugin of another type answers to "resources".
    auto* plugin = dynamic_cast<ResourcesPlugin*>(app.plugin("resources"));
    return plugin ? &plugin->table : nullptr;
}

std::optional<ResourceId> rid_argument(Call& call) {
    const auto* args = std::get_if<nlohmann::json>(&call.payload);
    if (args && args->is_object() && args->contains("rid")) {
        const nlohmann::json& rid = (*args)["rid"];
        // Integers from 0 to 4294967295, the ResourceId maximum, are accepted.
        if (rid.is_number_integer() && rid.get<std::int64_t>() >= 0 &&
            rid.get<std::int64_t>() <= std::numeric_limits<ResourceId>::max())
            return static_cast<ResourceId>(rid.get<std::int64_t>());
        // A float is accepted only when it holds a whole number: 7.0 gives 7, while 7.5 is refused
        // because the cast truncates it to 7, and 7 differs from 7.5.
        if (rid.is_number_float() && rid.get<double>() >= 0 &&
            rid.get<double>() <= std::numeric_limits<ResourceId>::max() &&
            rid.get<double>() == static_cast<double>(static_cast<ResourceId>(rid.get<double>())))
            return static_cast<ResourceId>(rid.get<double>());
    }
    call.respond(false,
                 "invalid args `rid` for command `" + call.command + "`: expected a resource id");
    return std::nullopt;
}

}  // namespace ostrel::framework
