// The tray icon on a private session bus, seen from a panel: registration with the watcher,
// the host's presence, properties, clicks and the menu.
#include "framework/tray_icon.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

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

}  // namespace
}  // namespace ostrel::framework
