// The tray icon on a private session bus, seen from a panel: registration with the watcher,
// the host's presence, properties, clicks and the menu.
#include "framework/tray_icon.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <functional>

#include "framework/dbusmenu_bounds.h"
#include "support/fake_tray_host.h"

namespace ostrel::framework {
namespace {

using ostrel::testing::FakeTrayHost;

// One private bus for the whole binary: GLib's shared session connection outlives a test.
class PrivateBus : public ::testing::Environment {
  public:
    void SetUp() override {
        bus_ = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(bus_);
    }
    // Stops the daemon now: left to run, it would keep the test's output open.
    void TearDown() override {
        g_test_dbus_stop(bus_);
        g_object_unref(bus_);
    }
    static GTestDBus* bus_;
};
GTestDBus* PrivateBus::bus_ = nullptr;
const auto* const kBus = ::testing::AddGlobalTestEnvironment(new PrivateBus);

bool spin_until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        g_main_context_iteration(nullptr, FALSE);
    }
    return true;
}

void settle(class Panel& panel);

// The panel's own connection, as a separate peer on the bus.
class Panel {
  public:
    Panel() {
        bus_ = g_dbus_connection_new_for_address_sync(
            g_test_dbus_get_bus_address(PrivateBus::bus_),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
    }
    ~Panel() { g_object_unref(bus_); }
    GDBusConnection* bus() const { return bus_; }

    // Calls and waits while the main loop keeps the item answering; null on an error.
    GVariant* call(const std::string& dest, const char* path, const char* interface,
                   const char* method, GVariant* parameters) {
        GVariant* reply = nullptr;
        bool done = false;
        struct Pending {
            GVariant** reply;
            bool* done;
        } pending{&reply, &done};
        g_dbus_connection_call(
            bus_, dest.c_str(), path, interface, method, parameters, nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                auto* p = static_cast<Pending*>(data);
                *p->reply =
                    g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr);
                *p->done = true;
            },
            &pending);
        spin_until([&] { return done; });
        return reply;
    }

    GVariant* item_property(const std::string& dest, const char* name) {
        GVariant* reply = call(dest, "/StatusNotifierItem", "org.freedesktop.DBus.Properties",
                               "Get", g_variant_new("(ss)", "org.kde.StatusNotifierItem", name));
        if (reply == nullptr) {
            return nullptr;
        }
        GVariant* value = nullptr;
        g_variant_get(reply, "(v)", &value);
        g_variant_unref(reply);
        return value;
    }

    bool has_owner(const std::string& name) {
        GVariant* reply =
            call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                 "NameHasOwner", g_variant_new("(s)", name.c_str()));
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        return owned;
    }

  private:
    GDBusConnection* bus_;
};

// The text form of a value, which is taken and freed; "(null)" for none.
std::string printed(GVariant* value) {
    if (value == nullptr) {
        return "(null)";
    }
    gchar* text = g_variant_print(value, FALSE);
    std::string out = text;
    g_free(text);
    g_variant_unref(value);
    return out;
}

// Lets the item's outstanding calls to the watcher come back.
void settle(Panel& panel) {
    for (int round = 0; round < 3; ++round) {
        panel.has_owner("org.kde.StatusNotifierWatcher");
        while (g_main_context_iteration(nullptr, FALSE)) {
        }
    }
}

struct Recorded {
    std::vector<std::string> menu_ids;
    std::vector<TrayIconEvent> icon_events;
};

std::unique_ptr<TrayIcon> make_icon(Recorded& recorded, std::optional<RgbaImage> image) {
    TrayIconSettings settings;
    settings.image = std::move(image);
    settings.tooltip = "Ostrel";
    settings.menu = {{"show", "Open Ostrel"}, {"quit", "Quit Ostrel"}};
    settings.on_menu_event = [&](const std::string& id) { recorded.menu_ids.push_back(id); };
    settings.on_icon_event = [&](const TrayIconEvent& e) { recorded.icon_events.push_back(e); };
    std::string error;
    auto icon = TrayIcon::create(std::move(settings), error);
    EXPECT_NE(icon, nullptr) << error;
    return icon;
}

RgbaImage two_pixels() {
    // One opaque red pixel, one half-transparent blue one.
    return {2, 1, {0xff, 0x00, 0x00, 0xff, 0x00, 0x00, 0xff, 0x80}};
}

TEST(TrayIconTest, RegistersWhenAWatcherAppearsAndKnowsWhetherAHostShowsIt) {
    Panel panel;
    Recorded recorded;
    auto icon = make_icon(recorded, two_pixels());
    EXPECT_TRUE(spin_until([&] { return panel.has_owner(icon->bus_name()); }));
    EXPECT_FALSE(icon->host_present());

    {
        FakeTrayHost watcher_only(panel.bus(), /*with_host=*/false);
        ASSERT_TRUE(spin_until([&] { return watcher_only.registrations().size() == 1; }));
        EXPECT_EQ(watcher_only.registrations()[0].substr(0, icon->bus_name().size()),
                  icon->bus_name());
        settle(panel);
    }
    EXPECT_FALSE(icon->host_present());

    FakeTrayHost host(panel.bus(), /*with_host=*/true);
    EXPECT_TRUE(spin_until([&] { return icon->host_present(); }));
    EXPECT_EQ(host.registrations().size(), 1u);
}

// A panel that announces its host over and over gets one question per icon at a time, not
// one per announcement: each would be a call queued on the main loop.
TEST(TrayIconTest, HostAnnouncementsCoalesceIntoOneQuestionPerIcon) {
    Panel panel;
    Recorded recorded;
    std::vector<std::unique_ptr<TrayIcon>> icons;
    for (int i = 0; i < 3; ++i)
        icons.push_back(make_icon(recorded, two_pixels()));
    FakeTrayHost host(panel.bus(), /*with_host=*/true);
    ASSERT_TRUE(spin_until([&] {
        return std::all_of(icons.begin(), icons.end(),
                           [](auto& icon) { return icon->host_present(); });
    }));
    settle(panel);
    const std::size_t before = host.host_queries();

    constexpr std::size_t kAnnouncements = 5'000;
    host.announce_host(kAnnouncements);
    // Every announcement has been handled once no question comes for a while.
    ASSERT_TRUE(spin_until([&] { return host.host_queries() > before; }));
    for (std::size_t seen = 0; seen != host.host_queries();) {
        seen = host.host_queries();
        const auto quiet_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        spin_until([&] { return std::chrono::steady_clock::now() > quiet_until; });
    }
    const std::size_t asked = host.host_queries() - before;
    EXPECT_GE(asked, icons.size());  // each learnt of the announcements
    EXPECT_LE(asked, 10 * icons.size()) << "for " << kAnnouncements << " announcements";
    for (auto& icon : icons)
        EXPECT_TRUE(icon->host_present());
}

TEST(TrayIconTest, ShowsItsPixmapTooltipAndMenuToThePanel) {
    Panel panel;
    Recorded recorded;
    auto icon = make_icon(recorded, two_pixels());
    const std::string item = icon->bus_name();
    ASSERT_TRUE(spin_until([&] { return panel.has_owner(item); }));

    EXPECT_EQ(printed(panel.item_property(item, "IconPixmap")),
              "[(2, 1, [0xff, 0xff, 0x00, 0x00, 0x80, 0x00, 0x00, 0xff])]");
    EXPECT_EQ(printed(panel.item_property(item, "ToolTip")), "('', [], 'Ostrel', '')");
    EXPECT_EQ(printed(panel.item_property(item, "ItemIsMenu")), "false");
    EXPECT_EQ(printed(panel.item_property(item, "Menu")), "'/MenuBar'");
    EXPECT_EQ(printed(panel.item_property(item, "Id")), "'" + icon->id() + "'");
    EXPECT_EQ(icon->id().rfind(std::to_string(getpid()) + "-", 0), 0u) << icon->id();

    // The menu as the host reads it, top to bottom. The menu server exports it on its own
    // time after the item has its name: wait for the layout itself.
    std::vector<int> ids;
    std::vector<std::string> labels;
    const auto read_menu = [&] {
        ids.clear();
        labels.clear();
        GVariant* layout =
            panel.call(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                       g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
        if (layout == nullptr) {
            return false;
        }
        GVariant* root = g_variant_get_child_value(layout, 1);
        GVariant* children = g_variant_get_child_value(root, 2);
        for (gsize i = 0; i < g_variant_n_children(children); ++i) {
            GVariant* boxed = g_variant_get_child_value(children, i);
            GVariant* child = g_variant_get_variant(boxed);
            gint32 id = 0;
            GVariant* properties = nullptr;
            g_variant_get_child(child, 0, "i", &id);
            g_variant_get_child(child, 1, "@a{sv}", &properties);
            const gchar* label = nullptr;
            g_variant_lookup(properties, "label", "&s", &label);
            ids.push_back(id);
            labels.emplace_back(label ? label : "");
            g_variant_unref(properties);
            g_variant_unref(child);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        g_variant_unref(root);
        g_variant_unref(layout);
        return ids.size() == 2;
    };
    ASSERT_TRUE(spin_until(read_menu));
    EXPECT_EQ(labels, (std::vector<std::string>{"Open Ostrel", "Quit Ostrel"}));

    // A choice in the menu reaches the program with the item's id.
    for (int index : {1, 0}) {
        panel.call(item, "/MenuBar", "com.canonical.dbusmenu", "Event",
                   g_variant_new("(isvu)", ids[index], "clicked", g_variant_new_int32(0), 0u));
    }
    EXPECT_TRUE(spin_until([&] { return recorded.menu_ids.size() == 2; }));
    EXPECT_EQ(recorded.menu_ids, (std::vector<std::string>{"quit", "show"}));
}

TEST(TrayIconTest, ClicksArriveAsReleasedButtonClicks) {
    Panel panel;
    Recorded recorded;
    auto icon = make_icon(recorded, std::nullopt);
    ASSERT_TRUE(spin_until([&] { return panel.has_owner(icon->bus_name()); }));
    for (const char* method : {"Activate", "SecondaryActivate", "ContextMenu"}) {
        panel.call(icon->bus_name(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", method,
                   g_variant_new("(ii)", 10, 20));
    }
    panel.call(icon->bus_name(), "/StatusNotifierItem", "org.kde.StatusNotifierItem", "Scroll",
               g_variant_new("(is)", 1, "vertical"));
    ASSERT_EQ(recorded.icon_events.size(), 3u);
    const MouseButton buttons[] = {MouseButton::Left, MouseButton::Middle, MouseButton::Right};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(recorded.icon_events[i].kind, TrayEventKind::Click);
        EXPECT_EQ(recorded.icon_events[i].button, buttons[i]);
        EXPECT_EQ(recorded.icon_events[i].state, ButtonState::Up);
    }
    // Without an image the item shows none.
    EXPECT_EQ(printed(panel.item_property(icon->bus_name(), "IconPixmap")), "[]");
}

TEST(TrayIconTest, AnImageThatIsNotWellFormedIsLeftOut) {
    Panel panel;
    Recorded recorded;
    auto icon = make_icon(recorded, RgbaImage{44, 44, std::vector<std::uint8_t>(10)});
    ASSERT_TRUE(spin_until([&] { return panel.has_owner(icon->bus_name()); }));
    EXPECT_EQ(printed(panel.item_property(icon->bus_name(), "IconPixmap")), "[]");
}

TEST(TrayIconTest, LeavesTheBusWhenDestroyed) {
    Panel panel;
    Recorded recorded;
    auto icon = make_icon(recorded, std::nullopt);
    const std::string item = icon->bus_name();
    ASSERT_TRUE(spin_until([&] { return panel.has_owner(item); }));
    icon.reset();
    EXPECT_TRUE(spin_until([&] { return !panel.has_owner(item); }));
}

// Items nested `depth` submenus deep, a leaf at the bottom.
std::vector<TrayMenuItem> nested(std::size_t depth) {
    std::vector<TrayMenuItem> items{{"leaf", "Leaf"}};
    for (std::size_t level = depth; level > 0; --level) {
        TrayMenuItem submenu("sub" + std::to_string(level), "Level " + std::to_string(level));
        submenu.children = std::move(items);
        items = {std::move(submenu)};
    }
    return items;
}

// How many submenus deep the layout the panel reads goes, or -1 when it cannot be read.
int layout_depth(Panel& panel, const std::string& item) {
    GVariant* layout = panel.call(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                                  g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
    if (layout == nullptr)
        return -1;
    GVariant* node = g_variant_get_child_value(layout, 1);  // the root, (ia{sv}av)
    g_variant_unref(layout);
    int depth = 0;
    for (;;) {
        GVariant* children = g_variant_get_child_value(node, 2);
        g_variant_unref(node);
        const bool leaf = g_variant_n_children(children) == 0;
        if (!leaf) {
            GVariant* boxed = g_variant_get_child_value(children, 0);
            node = g_variant_get_variant(boxed);
            g_variant_unref(boxed);
        }
        g_variant_unref(children);
        if (leaf)
            break;
        ++depth;
    }
    return depth - 1;  // the root and the leaf are no submenus
}

// A menu the bus cannot carry is refused where it is given, so the panel never asks for a
// layout that would make the bus drop the process's connection.
TEST(TrayIconTest, AMenuTheBusCannotCarryIsRefusedWhereItIsGiven) {
    Panel panel;
    Recorded recorded;
    auto icon = make_icon(recorded, std::nullopt);
    const std::string item = icon->bus_name();
    ASSERT_TRUE(spin_until([&] { return layout_depth(panel, item) == 0; }));

    std::vector<TrayMenuItem> long_labels;
    for (int i = 0; i < 24; ++i)
        long_labels.emplace_back("big" + std::to_string(i), std::string(4 << 20, 'x'));
    const struct {
        const char* name;
        std::vector<TrayMenuItem> menu;
        const char* refusal;  // nullptr: taken, and read by the panel
    } cases[] = {
        {"19 nested submenus", nested(19), nullptr},
        {"20 nested submenus", nested(20), "at most 19 deep"},
        {"40 nested submenus", nested(40), "at most 19 deep"},
        {"24 labels of 4 MiB", long_labels, "at most 32 MiB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = layout_depth(panel, item);
        const auto refused = icon->set_menu(c.menu);
        TrayIconSettings settings;
        settings.menu = c.menu;
        std::string error;
        const bool created = TrayIcon::create(std::move(settings), error) != nullptr;
        if (c.refusal) {
            ASSERT_TRUE(refused.has_value());
            EXPECT_NE(refused->find(c.refusal), std::string::npos) << *refused;
            EXPECT_FALSE(created);
            EXPECT_EQ(error, *refused);
            EXPECT_EQ(layout_depth(panel, item), before);  // the menu before stays
        } else {
            EXPECT_FALSE(refused) << *refused;
            EXPECT_TRUE(created) << error;
            EXPECT_TRUE(spin_until([&] { return layout_depth(panel, item) == 19; }));
        }
        EXPECT_TRUE(panel.has_owner(item));
    }
}

// What one panel call may make the menu server do is bounded: past the documented counts a
// call is refused with its reason, by the connection's own thread (this test blocks the main
// loop while it waits, so only that thread can answer), and the menu still serves.
TEST(TrayIconTest, AMenuCallNamingTooManyEntriesIsRefused) {
    Panel panel;
    Recorded recorded;
    auto icon = make_icon(recorded, std::nullopt);
    const std::string item = icon->bus_name();
    ASSERT_TRUE(spin_until([&] { return layout_depth(panel, item) == 0; }));

    const auto events = [](std::size_t count) {
        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("a(isvu)"));
        for (std::size_t i = 0; i < count; ++i)
            g_variant_builder_add(&list, "(isvu)", 1, "clicked", g_variant_new_int32(0), 0u);
        return g_variant_new("(@a(isvu))", g_variant_builder_end(&list));
    };
    const auto ids = [](std::size_t count) {
        const std::vector<gint32> all(count, 0);  // the root
        return g_variant_new_fixed_array(G_VARIANT_TYPE_INT32, all.data(), all.size(),
                                         sizeof(gint32));
    };
    const auto names = [](std::size_t count) {
        GVariantBuilder list;
        g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
        for (std::size_t i = 0; i < count; ++i)
            g_variant_builder_add(&list, "s", "label");
        return g_variant_builder_end(&list);
    };
    const struct {
        const char* method;
        GVariant* arguments;
        const char* refusal;
    } cases[] = {
        {"EventGroup", events(100'000),
         "EventGroup names 100000 events; a menu call may name at most 1000"},
        {"EventGroup", events(kMaxMenuEventsPerCall + 1), "at most 1000"},
        {"AboutToShowGroup", g_variant_new("(@ai)", ids(100'000)), "at most 1000"},
        {"GetLayout", g_variant_new("(ii@as)", 0, -1, names(100'000)),
         "GetLayout names 100000 property names; a menu call may name at most 256"},
        {"GetGroupProperties", g_variant_new("(@ai@as)", ids(1), names(100'000)), "at most 256"},
    };
    for (const auto& c : cases) {
        GError* error = nullptr;
        // A generous wait: a refusal is what counts here, and a call the blocked main loop would
        // have to answer times out just the same, only later.
        GVariant* reply = g_dbus_connection_call_sync(
            panel.bus(), item.c_str(), "/MenuBar", "com.canonical.dbusmenu", c.method, c.arguments,
            nullptr, G_DBUS_CALL_FLAGS_NONE, 60000, nullptr, &error);
        ASSERT_EQ(reply, nullptr) << c.method;
        EXPECT_NE(std::string(error->message).find(c.refusal), std::string::npos)
            << c.method << ": " << error->message;
        g_error_free(error);
    }
    // Within the bounds, the server answers as before.
    GVariant* layout =
        panel.call(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                   g_variant_new("(ii@as)", 0, -1, names(kMaxMenuPropertyNamesPerCall)));
    EXPECT_NE(layout, nullptr);
    if (layout)
        g_variant_unref(layout);
    GVariant* handled = panel.call(item, "/MenuBar", "com.canonical.dbusmenu", "AboutToShowGroup",
                                   g_variant_new("(@ai)", ids(kMaxMenuEventsPerCall)));
    EXPECT_NE(handled, nullptr);
    if (handled)
        g_variant_unref(handled);
}

// A burst of new menus holding a long label, with no idle time between them (as page calls
// come), keeps one menu's worth: each one replaced is freed as it goes.
TEST(TrayIconTest, MenusSetInABurstAreFreedAsTheyAreReplaced) {
    Panel panel;
    Recorded recorded;
    auto icon = make_icon(recorded, std::nullopt);
    const std::string label(1 << 20, 'x');
    const std::vector<std::vector<TrayMenuItem>> menus = {
        {{"big", label}, {"quit", "Quit"}},    // a change of shape: a new menu
        {{"big", label}},                      // back again
        {{"big", std::string(1 << 20, 'y')}},  // the same shape, another label
    };
    const auto heap = [] {
        const struct mallinfo2 info = mallinfo2();
        return info.arena + info.hblkhd;
    };
    const std::size_t before = heap();
    for (int round = 0; round <= 300; ++round)
        ASSERT_FALSE(icon->set_menu(menus[round % menus.size()]));
    EXPECT_LT(heap() - before, std::size_t{64} << 20);  // 300 kept menus would be 300 MB

    const std::string item = icon->bus_name();
    const auto layout_text = [&] {
        GVariant* layout =
            panel.call(item, "/MenuBar", "com.canonical.dbusmenu", "GetLayout",
                       g_variant_new("(ii@as)", 0, -1, g_variant_new_strv(nullptr, 0)));
        if (!layout)
            return std::string();
        gchar* text = g_variant_print(layout, FALSE);
        const std::string printed = text;
        g_free(text);
        g_variant_unref(layout);
        return printed;
    };
    // The last one given (300 % 3 == 0) is what the panel reads.
    EXPECT_TRUE(spin_until([&] {
        const std::string layout = layout_text();
        return layout.find("'Quit'") != std::string::npos &&
               layout.find("xxxxxxxx") != std::string::npos;
    }));
}

// Last in this file: it leaves the process's shared connection closed.
TEST(TrayIconTest, ABusThatDropsTheConnectionLeavesTheProcessRunningWithoutTheTray) {
    Panel panel;
    Recorded recorded;
    auto icon = make_icon(recorded, std::nullopt);
    FakeTrayHost host(panel.bus(), /*with_host=*/true);
    ASSERT_TRUE(spin_until([&] { return icon->host_present(); }));

    // Something the bus refuses from us (containers nested past D-Bus's 64) makes it drop us.
    GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    GVariant* deep = g_variant_new_int32(0);
    for (int level = 0; level < 70; ++level)
        deep = g_variant_new_variant(deep);
    g_dbus_connection_emit_signal(shared, nullptr, "/probe", "org.example.Probe", "Deep",
                                  g_variant_new_tuple(&deep, 1), nullptr);
    EXPECT_TRUE(spin_until([&] { return g_dbus_connection_is_closed(shared) != FALSE; }));
    EXPECT_TRUE(spin_until([&] { return !panel.has_owner(icon->bus_name()); }));
    EXPECT_FALSE(icon->host_present());  // a close now minimizes: the window stays reachable
    EXPECT_FALSE(icon->set_menu(nested(2)));
    icon.reset();
    g_object_unref(shared);
}

}  // namespace
}  // namespace ostrel::framework
