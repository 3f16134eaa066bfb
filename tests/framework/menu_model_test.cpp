/*
 * Checks the menu model's rules: which accelerator strings are accepted, where insert puts entries
 * and which inserts it refuses, kind names, and the cap on items a menu would show. A submenu held
 * in several places counts once per place, so a short chain of doubly held submenus stands for an
 * exponential number of shown items. Counting and refusing must finish within two seconds of CPU
 * time, and a refused insert must leave the items untouched.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

#include "framework/plugins/menu_model.h"
#include "support/cpu_time.h"

using namespace ostrel::framework;

namespace {

// Each call makes a new node whose id is the decimal rid, so two calls with the same rid still
// give distinct nodes; the contains check near the end relies on this.
MenuEntry node(std::uint32_t rid, MenuKind kind) {
    auto made = std::make_shared<MenuNode>();
    made->kind = kind;
    made->id = std::to_string(rid);
    return {rid, made};
}

// `levels` submenus, each holding the next one twice, built top-down as a page can: each
// insert sees an empty submenu. The first shows 2^levels - 2 items.
std::vector<MenuEntry> doubling_chain(int levels) {
    std::vector<MenuEntry> chain;
    for (int level = 0; level < levels; ++level)
        chain.push_back(node(100 + static_cast<std::uint32_t>(level), MenuKind::Submenu));
    // Filling level 0 first means each submenu is still empty when it is inserted. With levels = 3
    // the bottom shows 0, the middle 2 and the top 2 * (1 + 2) = 6, that is 2^3 - 2.
    for (int level = 0; level + 1 < levels; ++level)
        chain[level].node->insert(0, {chain[level + 1], chain[level + 1]});
    return chain;
}

// A submenu of `count` items, twice: 2 * count + 2 items shown.
std::vector<MenuEntry> shared_twice(std::uint32_t count) {
    MenuEntry shared = node(2, MenuKind::Submenu);
    // Items take rids 3 to count + 2; with count = 250 the menu shows 2 * (1 + 250) = 502, and
    // with 249 exactly 500.
    for (std::uint32_t rid = 3; rid < count + 3; ++rid)
        shared.node->items.push_back(node(rid, MenuKind::MenuItem));
    return {shared, shared};
}

}  // namespace

TEST(MenuModelTest, AcceleratorsAreModifiersAndOneKey) {
    for (const char* good : {"", "Q", "CmdOrCtrl+O", "Ctrl+Shift+S", "alt+F4", "Super+Space",
                             "CommandOrControl+Plus", "Shift+F24", "Ctrl+/"})
        EXPECT_TRUE(is_valid_accelerator(good)) << good;
    // F0 and F25 fall outside the function keys accepted above, KeyQ is not a key name, a lone or
    // trailing + or a trailing space leaves no key, and Ctrl+Shift has modifiers but no key.
    for (const char* bad :
         {"Ctrl+", "Ctrl+Nope+S", "Ctrl+Shift", "F25", "F0", "Ctrl+KeyQ", "+", "Ctrl++", "Ctrl+ "})
        EXPECT_FALSE(is_valid_accelerator(bad)) << bad;
}

TEST(MenuModelTest, InsertPlacesItemsAndRefusesCycles) {
    MenuEntry menu = node(1, MenuKind::Menu);
    MenuEntry submenu = node(2, MenuKind::Submenu);
    MenuEntry a = node(3, MenuKind::MenuItem), b = node(4, MenuKind::Check);
    menu.node->insert(0, {a, submenu});
    menu.node->insert(99, {b});  // past the end: appended
    menu.node->insert(1, {b});   // one item may sit twice
    std::vector<std::uint32_t> rids;
    for (const MenuEntry& e : menu.node->items)
        rids.push_back(e.rid);
    // Trace: [3, 2], then 4 appended as [3, 2, 4], then 4 again at 1 as [3, 4, 2, 4].
    EXPECT_EQ(rids, (std::vector<std::uint32_t>{3, 4, 2, 4}));

    submenu.node->insert(0, {a});
    EXPECT_THROW(submenu.node->insert(0, {submenu}), std::invalid_argument);
    MenuEntry inner = node(5, MenuKind::Submenu);
    inner.node->insert(0, {submenu});
    EXPECT_THROW(submenu.node->insert(0, {inner}), std::invalid_argument);  // a loop via inner
    EXPECT_THROW(submenu.node->insert(0, {node(6, MenuKind::Menu)}), std::invalid_argument);

    EXPECT_TRUE(menu.node->remove(4));  // the first of the two
    EXPECT_FALSE(menu.node->remove(42));
    // Removing rid 4 took out only its first place, leaving [3, 2, 4].
    EXPECT_EQ(menu.node->items.size(), 3u);
    EXPECT_EQ(menu.node->items[1].rid, 2u);
}

TEST(MenuModelTest, KindsByName) {
    for (MenuKind kind : {MenuKind::Menu, MenuKind::MenuItem, MenuKind::Submenu,
                          MenuKind::Predefined, MenuKind::Check, MenuKind::Icon})
        EXPECT_EQ(menu_kind_from_name(menu_kind_name(kind)), kind);
    EXPECT_FALSE(menu_kind_from_name("menu"));
    EXPECT_TRUE(is_offered_predefined("Separator"));
    EXPECT_FALSE(is_offered_predefined("Services"));
}

TEST(MenuModelTest, SharedSubmenusAreCountedAsShownAndBoundedFast) {
    const std::string over_limit = "the menu would show more than 500 items";
    // [what, the insert to try, the start of its error ("" when accepted)]
    const std::vector<std::tuple<std::string, std::function<void()>, std::string>> cases = {
        {"a menu given a 35-level doubling submenu",
         [] { node(1, MenuKind::Menu).node->insert(0, {doubling_chain(35)[0]}); }, over_limit},
        {"a 35-level doubling submenu made to hold itself",
         [] {
             const std::vector<MenuEntry> chain = doubling_chain(35);
             // The chain alone shows far more than the cap, yet the expected error names the loop.
             chain[34].node->insert(0, {chain[0]});
         },
         "a menu cannot hold itself"},
        {"a submenu grown under a shown menu that shares it",
         [] {
             const std::vector<MenuEntry> chain = doubling_chain(8);  // 254 items
             MenuEntry bar = node(1, MenuKind::Menu);
             // The bar shows 1 + 254 = 255. Passing the bar as a shown holder makes the insert
             // count at the bar, where each of the 128 places of chain[7] gains two items: 255 +
             // 256 = 511.
             bar.node->insert(0, {chain[0]});
             // An item at the bottom shows 128 times in the bar: two take it to 511.
             chain[7].node->insert(0, {node(2, MenuKind::MenuItem), node(3, MenuKind::MenuItem)},
                                   {bar.node.get()});
         },
         over_limit},
        {"a menu sharing a submenu twice, just over the limit",
         [] { node(1, MenuKind::Menu).node->insert(0, shared_twice(250)); }, over_limit},
        {"a menu sharing a submenu twice, at the limit",
         [] { node(1, MenuKind::Menu).node->insert(0, shared_twice(249)); }, ""},
    };
    for (const auto& [what, insert, error] : cases) {
        std::string got;
        const auto& run = insert;  // a structured binding is not captured before C++20
        const auto took = ostrel::testing::cpu_time_of([&] {
            try {
                // Only invalid_argument is caught, so any other exception surfaces as a test
                // failure rather than as an accepted insert.
                run();
            } catch (const std::invalid_argument& e) {
                got = e.what();
            }
        });
        EXPECT_EQ(got.substr(0, error.size()), error) << what << ": " << got;
        EXPECT_EQ(error.empty(), got.empty()) << what << ": " << got;
        // The 35-level chain stands for 2^35 - 2 shown items, so this bound rules out counting
        // them one by one.
        EXPECT_LT(took, std::chrono::seconds(2)) << what;
    }

    const std::vector<MenuEntry> chain = doubling_chain(35);
    // The count stops at one past kMaxShownMenuItems instead of reaching 2^35 - 2, and that value
    // already makes the check throw.
    EXPECT_EQ(chain[0].node->shown_item_count(), kMaxShownMenuItems + 1);
    EXPECT_THROW(check_shown_item_count(*chain[0].node), std::invalid_argument);
    // A newly made node is held by no chain, so the answer must be false even though the bottom
    // level is reached by 2^34 paths.
    EXPECT_FALSE(chain[0].node->contains(node(1, MenuKind::MenuItem).node.get()));
    EXPECT_EQ(chain[27].node->shown_item_count(), 254u);  // the last 8 levels
    EXPECT_NO_THROW(check_shown_item_count(*chain[27].node));

    // A refused insert leaves the items as they were.
    MenuEntry bar = node(1, MenuKind::Menu);
    bar.node->insert(0, {chain[27]});
    EXPECT_THROW(
        chain[34].node->insert(0, {node(2, MenuKind::MenuItem), node(3, MenuKind::MenuItem)},
                               {bar.node.get()}),
        std::invalid_argument);
    // The bar shows 255 and chain[34] sits in it 2^7 = 128 times, so two items would make 511;
    // after the refusal they must not remain.
    EXPECT_TRUE(chain[34].node->items.empty());
}
