#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "framework/plugins/menu_model.h"

using namespace ostrel::framework;

namespace {

MenuEntry node(std::uint32_t rid, MenuKind kind) {
    auto made = std::make_shared<MenuNode>();
    made->kind = kind;
    made->id = std::to_string(rid);
    return {rid, made};
}

}  // namespace

TEST(MenuModelTest, AcceleratorsAreModifiersAndOneKey) {
    for (const char* good : {"", "Q", "CmdOrCtrl+O", "Ctrl+Shift+S", "alt+F4", "Super+Space",
                             "CommandOrControl+Plus", "Shift+F24", "Ctrl+/"})
        EXPECT_TRUE(is_valid_accelerator(good)) << good;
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
    EXPECT_EQ(rids, (std::vector<std::uint32_t>{3, 4, 2, 4}));

    submenu.node->insert(0, {a});
    EXPECT_THROW(submenu.node->insert(0, {submenu}), std::invalid_argument);
    MenuEntry inner = node(5, MenuKind::Submenu);
    inner.node->insert(0, {submenu});
    EXPECT_THROW(submenu.node->insert(0, {inner}), std::invalid_argument);  // a loop via inner
    EXPECT_THROW(submenu.node->insert(0, {node(6, MenuKind::Menu)}), std::invalid_argument);

    EXPECT_TRUE(menu.node->remove(4));  // the first of the two
    EXPECT_FALSE(menu.node->remove(42));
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
