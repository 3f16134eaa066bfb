// Menu widgets kept in step with their model: a change builds, destroys or moves only the
// widgets of what changed, the result always shows what a fresh build shows, and a popup of a
// menu shown before builds nothing. Needs a display (run under e2e/support/with-display).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "framework/plugins/menu_tree.h"
#include "framework/plugins/popup_menus.h"

using namespace ostrel::framework;

namespace {

// An activation that does nothing, shared because MenuTree and PopupMenus take it as a shared
// pointer.
std::shared_ptr<const MenuActivate> no_activation() {
    return std::make_shared<const MenuActivate>([](MenuNode&) {});
}

MenuEntry node(MenuKind kind, const std::string& text) {
    // One counter for the whole file, so every node made here has its own rid and id, even across
    // separate Bars.
    static std::uint32_t rid = 0;
    auto made = std::make_shared<MenuNode>();
    made->kind = kind;
    made->text = text;
    made->id = std::to_string(++rid);
    return {rid, made};
}

std::shared_ptr<const RgbaImage> square(std::uint8_t red) {
    // 4 x 4 pixels at 4 bytes each is 64 bytes, every byte set to red, alpha included.
    return std::make_shared<const RgbaImage>(RgbaImage{4, 4, std::vector<std::uint8_t>(64, red)});
}

// A bar of 40 icon items sharing one image, a check item, a separator and a submenu of 10.
struct Bar {
    MenuEntry root = node(MenuKind::Menu, "");
    MenuEntry submenu = node(MenuKind::Submenu, "More");
    std::shared_ptr<const RgbaImage> image = square(0x40);

    Bar() {
        for (int i = 0; i < 40; ++i) {
            MenuEntry item = node(MenuKind::Icon, "Item " + std::to_string(i));
            item.node->icon = image;
            // All 40 items hold the same image pointer.
            root.node->items.push_back(item);
        }
        MenuEntry check = node(MenuKind::Check, "Check");
        check.node->checked = true;
        MenuEntry separator = node(MenuKind::Predefined, "");
        separator.node->predefined = "Separator";
        // The items end up as 0 to 39 icon items, 40 the check item, 41 the separator and 42 the
        // submenu; the cases below index by these places.
        root.node->items.push_back(check);
        root.node->items.push_back(separator);
        for (int i = 0; i < 10; ++i)
            submenu.node->items.push_back(node(MenuKind::MenuItem, "Sub " + std::to_string(i)));
        root.node->items.push_back(submenu);
    }
    std::vector<MenuEntry>& items() { return root.node->items; }
};

// Every item widget of `shell` and of its submenus, in order.
std::vector<GtkWidget*> item_widgets(GtkWidget* shell) {
    std::vector<GtkWidget*> out;
    // The list is newly allocated here and freed below; the widgets in it are not given extra
    // references.
    GList* children = gtk_container_get_children(GTK_CONTAINER(shell));
    for (GList* child = children; child; child = child->next) {
        auto* item = GTK_WIDGET(child->data);
        out.push_back(item);
        // Items of a submenu follow the item that opens it, depth first.
        if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(item))) {
            const std::vector<GtkWidget*> below = item_widgets(submenu);
            out.insert(out.end(), below.begin(), below.end());
        }
    }
    g_list_free(children);
    return out;
}

// What a person sees of `widget`: labels, accelerators, images, check marks, sensitivity.
std::string describe(GtkWidget* widget) {
    std::string out;
    // Tested before the other kinds, since a separator item is also a menu item and a container.
    if (GTK_IS_SEPARATOR_MENU_ITEM(widget))
        return "---";
    if (GTK_IS_LABEL(widget)) {
        out = std::string("'") + gtk_label_get_text(GTK_LABEL(widget)) + "'";
        if (GTK_IS_ACCEL_LABEL(widget)) {
            guint key = 0;
            GdkModifierType mods{};
            gtk_accel_label_get_accel(GTK_ACCEL_LABEL(widget), &key, &mods);
            // A key of 0 means no accelerator; otherwise the key value and modifier mask are
            // written as numbers.
            out += key ? " accel " + std::to_string(key) + "/" + std::to_string(mods) : "";
        }
        return out;
    }
    // Images are told apart by pixbuf address, so a match with a fresh build needs both trees to
    // show the same pixbuf object for one image.
    if (GTK_IS_IMAGE(widget))
        return gtk_widget_get_visible(widget)
                   ? "image " + std::to_string(reinterpret_cast<std::uintptr_t>(
                                    gtk_image_get_pixbuf(GTK_IMAGE(widget))))
                   : "no image";
    if (GTK_IS_CHECK_MENU_ITEM(widget))
        out += gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(widget)) ? "[x] " : "[ ] ";
    if (GTK_IS_WIDGET(widget) && !gtk_widget_get_sensitive(widget))
        out += "(disabled) ";
    // Containers list their children, such as an item's label, so changes of text and accelerator
    // show up in the item's line.
    if (GTK_IS_CONTAINER(widget)) {
        out += "{";
        GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList* child = children; child; child = child->next)
            out += describe(GTK_WIDGET(child->data)) + "; ";
        g_list_free(children);
        out += "}";
    }
    if (GTK_IS_MENU_ITEM(widget))
        if (GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(widget)))
            out += " > " + describe(submenu);
    return out;
}

std::string fresh_build(const std::shared_ptr<MenuNode>& root) {
    // A tree built from scratch on the same model; its description is what every synced tree must
    // match.
    const MenuTree fresh(root, gtk_menu_bar_new(), no_activation());
    return describe(fresh.widget());
}

// The item widgets a step made and destroyed, told apart by identity: those before it are
// held meanwhile, so that no new widget can take a destroyed one's address.
struct Turnover {
    std::size_t made = 0;
    std::size_t destroyed = 0;
};

Turnover turnover_of(GtkWidget* shell, const std::function<void()>& step) {
    const std::vector<GtkWidget*> before = item_widgets(shell);
    for (GtkWidget* widget : before)
        g_object_ref(widget);
    step();
    const std::vector<GtkWidget*> after = item_widgets(shell);
    // Made counts widgets present only after the step; destroyed counts those present only before
    // it.
    const std::set<GtkWidget*> old(before.begin(), before.end()), now(after.begin(), after.end());
    Turnover turnover;
    for (GtkWidget* widget : after)
        turnover.made += old.contains(widget) ? 0 : 1;
    for (GtkWidget* widget : before) {
        turnover.destroyed += now.contains(widget) ? 0 : 1;
        // Drops the reference taken above, so the widgets the step let go can now be freed.
        g_object_unref(widget);
    }
    return turnover;
}

class MenuTreeTest : public ::testing::Test {
  protected:
    // gtk_init_check is false without a display, and the assertion reports that as a failure.
    static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "no display"; }
};

TEST_F(MenuTreeTest, AChangeTouchesOnlyItsItemsAndLeavesWhatAFreshBuildShows) {
    struct Case {
        const char* what;
        std::function<void(Bar&, MenuTree&)> change;
        std::size_t made;
        std::size_t destroyed;
    };
    // Made and destroyed count item widgets at every depth: removing the submenu destroys its item
    // and its 10 items, 11 in all, and showing it a second time builds those 11 again.
    const Case cases[] = {
        {"insert one in the middle",
         [](Bar& bar, MenuTree& tree) {
             bar.root.node->insert(20, {node(MenuKind::MenuItem, "new")});
             tree.sync();
         },
         1, 0},
        {"remove one",
         [](Bar& bar, MenuTree& tree) {
             bar.root.node->remove(bar.items()[7].rid);
             tree.sync();
         },
         0, 1},
        {"move the first to the end",
         [](Bar& bar, MenuTree& tree) {
             // Moving items must reorder existing widgets, since both counts are expected to be
             // zero.
             std::rotate(bar.items().begin(), bar.items().begin() + 1, bar.items().end());
             tree.sync();
         },
         0, 0},
        {"swap two",
         [](Bar& bar, MenuTree& tree) {
             std::swap(bar.items()[3], bar.items()[30]);
             tree.sync();
         },
         0, 0},
        {"relabel, disable and give an accelerator",
         [](Bar& bar, MenuTree& tree) {
             MenuNode& item = *bar.items()[5].node;
             item.text = "renamed";
             item.enabled = false;
             item.accelerator = "Ctrl+K";
             // A change to one node's properties goes through update rather than sync.
             tree.update(item);
         },
         0, 0},
        {"uncheck",
         [](Bar& bar, MenuTree& tree) {
             MenuNode& check = *bar.items()[40].node;
             check.checked = false;
             tree.update(check);
         },
         0, 0},
        {"another icon, and none",
         [](Bar& bar, MenuTree& tree) {
             bar.items()[0].node->icon = square(0x80);
             bar.items()[1].node->icon = nullptr;
             // One image is swapped for another and one removed; each goes through update on its
             // own node.
             tree.update(*bar.items()[0].node);
             tree.update(*bar.items()[1].node);
         },
         0, 0},
        {"insert into the submenu",
         [](Bar& bar, MenuTree& tree) {
             bar.submenu.node->insert(4, {node(MenuKind::MenuItem, "deep")});
             tree.sync();
         },
         1, 0},
        {"remove the submenu with its items",
         [](Bar& bar, MenuTree& tree) {
             bar.root.node->remove(bar.submenu.rid);
             tree.sync();
         },
         0, 11},
        {"the submenu shown a second time",
         [](Bar& bar, MenuTree& tree) {
             // The same submenu entry now sits at 0 and at the end.
             bar.root.node->insert(0, {bar.submenu});
             tree.sync();
         },
         11, 0},
    };
    for (const Case& c : cases) {
        // Each case starts from a new Bar and tree, so no case sees another's changes.
        Bar bar;
        MenuTree tree(bar.root.node, gtk_menu_bar_new(), no_activation());
        const Turnover turnover = turnover_of(tree.widget(), [&] { c.change(bar, tree); });
        EXPECT_EQ(turnover.made, c.made) << c.what;
        EXPECT_EQ(turnover.destroyed, c.destroyed) << c.what;
        EXPECT_EQ(describe(tree.widget()), fresh_build(bar.root.node)) << c.what;
    }
}

TEST_F(MenuTreeTest, RandomChangesLeaveWhatAFreshBuildShowsAndMakeOnlyTheNewItems) {
    // Twenty fixed seeds make each run repeatable, and the failure messages name the seed and
    // step.
    for (unsigned seed = 1; seed <= 20; ++seed) {
        std::mt19937 random(seed);
        // Draws a number from 0 to size - 1, so size must not be 0.
        const auto pick = [&](std::size_t size) {
            return std::uniform_int_distribution<std::size_t>(0, size - 1)(random);
        };
        Bar bar;
        MenuTree tree(bar.root.node, gtk_menu_bar_new(), no_activation());
        for (int step = 0; step < 30; ++step) {
            std::vector<MenuEntry>& items = bar.items();
            std::size_t added = 0;
            for (int edit = 0, edits = 1 + static_cast<int>(pick(4)); edit < edits; ++edit) {
                // With no items left only case 0, an insert, can be drawn, so the draws below
                // never take a size of 0.
                switch (pick(items.empty() ? 1 : 4)) {
                    case 0:
                        // Edits go to the items vector directly, skipping insert and its checks,
                        // so sync alone must find what changed.
                        items.insert(
                            items.begin() + static_cast<std::ptrdiff_t>(pick(items.size() + 1)),
                            node(MenuKind::MenuItem, "new"));
                        ++added;
                        break;
                    case 1:
                        items.erase(items.begin() +
                                    static_cast<std::ptrdiff_t>(pick(items.size())));
                        break;
                    case 2: {  // a move
                        const MenuEntry moved = items[pick(items.size())];
                        // Every place of the drawn rid is removed before one is put back, so a
                        // twice-shown item ends up shown once.
                        std::erase_if(items,
                                      [&](const MenuEntry& e) { return e.rid == moved.rid; });
                        items.insert(
                            items.begin() + static_cast<std::ptrdiff_t>(pick(items.size() + 1)),
                            moved);
                        break;
                    }
                    default:  // the same item shown twice
                        // Submenus are not doubled, because showing one again builds its item and
                        // all its children, more than the one counted in added.
                        if (MenuEntry again = items[pick(items.size())];
                            again.node->kind != MenuKind::Submenu) {
                            items.push_back(again);
                            ++added;
                        }
                }
            }
            const Turnover turnover = turnover_of(tree.widget(), [&] { tree.sync(); });
            // Made is at most added: only entries new to the list need widgets, and an added entry
            // may be removed again by a later edit in the same step.
            ASSERT_LE(turnover.made, added) << "seed " << seed << " step " << step;
            ASSERT_EQ(describe(tree.widget()), fresh_build(bar.root.node))
                << "seed " << seed << " step " << step;
        }
    }
}

TEST_F(MenuTreeTest, APopupOfAMenuShownBeforeBuildsOnlyWhatChanged) {
    Bar bar;
    PopupMenus popups;
    int activations = 0;
    // Counts how often PopupMenus asks for an activation; the expectations below tie each ask to
    // one menu being built.
    const auto activate = [&] {
        ++activations;
        return no_activation();
    };
    GtkWidget* first = popups.menu(bar.root.node, "main", activate).widget();
    // The same node under the same key gives back the same widget and changes nothing in it.
    Turnover again = turnover_of(
        first, [&] { EXPECT_EQ(popups.menu(bar.root.node, "main", activate).widget(), first); });
    EXPECT_EQ(again.made + again.destroyed, 0u);

    // Changed while closed: the next popup builds the new item alone, and shows the new text.
    bar.root.node->insert(0, {node(MenuKind::MenuItem, "added")});
    // The model is changed while the popup is closed: the insert goes to the node directly, and
    // the rename is passed on by update.
    bar.items()[3].node->text = "renamed";
    popups.update(*bar.items()[3].node);
    // The next popup of the same menu syncs the kept one: one widget for the added item, none
    // destroyed, and no new activation.
    again = turnover_of(first, [&] { popups.menu(bar.root.node, "main", activate); });
    EXPECT_EQ(again.made, 1u);
    EXPECT_EQ(again.destroyed, 0u);
    // The reference is built in a GtkMenu, the shell a popup uses, rather than in a menu bar.
    EXPECT_EQ(describe(first),
              describe(MenuTree(bar.root.node, gtk_menu_new(), no_activation()).widget()));
    EXPECT_EQ(activations, 1);

    // Another window has a menu of its own; the few shown last are kept, the others go.
    EXPECT_NE(popups.menu(bar.root.node, "other", activate).widget(), first);
    // With the other window's menu, these kKept - 1 menus of new Bars each build once, leaving the
    // first main menu the oldest of kKept + 1.
    for (std::size_t i = 1; i < PopupMenus::kKept; ++i)
        popups.menu(Bar().root.node, "main", activate);
    EXPECT_EQ(activations, 2 + static_cast<int>(PopupMenus::kKept) - 1);
    // It is built again, so it was not among the kept menus.
    popups.menu(bar.root.node, "main", activate);  // no longer kept
    EXPECT_EQ(activations, 2 + static_cast<int>(PopupMenus::kKept));
    popups.forget("main");
    // After forget of main, its menu is built again.
    popups.menu(bar.root.node, "main", activate);
    EXPECT_EQ(activations, 2 + static_cast<int>(PopupMenus::kKept) + 1);
}

}  // namespace
