// The setup hook over a fake application: the diff folder left over, the tray icon's
// settings and handlers, the title, and what an error or a missing image does.
#include "lib/setup_app.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "support/fake_shell.h"
#include "support/test_env.h"

namespace ostrel::lib {
namespace {

namespace fs = std::filesystem;
using framework::RgbaImage;
using framework::TrayIconSettings;
using testing::FakeShellOf;
using testing::RecordingWindow;
using testing::State;
using testing::TempDir;

// Shell fake for the setup hook: it reports a fixed version and a settable default icon, and
// add_tray_icon records the settings and whether the diff folder still existed, then returns
// tray_error as the hook's failure.
class FakeSetupHost : public FakeShellOf<SetupHost> {
  public:
    std::string package_version() override { return "0.7.1"; }
    std::optional<RgbaImage> default_window_icon() override { return default_icon; }
    std::optional<std::string> add_tray_icon(TrayIconSettings settings) override {
        // Sampled at tray time, so a test can tell the folder was gone before the tray was built,
        // not merely by the end.
        diff_dir_present_at_tray = fs::exists(diff_dir);
        tray = std::move(settings);
        return tray_error;
    }

    // A one-pixel image; reset() it to make the image fallback fail.
    std::optional<RgbaImage> default_icon = RgbaImage{1, 1, {9, 9, 9, 9}};
    std::optional<std::string> tray_error;
    std::optional<TrayIconSettings> tray;
    fs::path diff_dir;
    // Starts true so a tray that is never built cannot pass for a removed folder.
    bool diff_dir_present_at_tray = true;
};

class SetupAppTest : public ::testing::Test {
  protected:
    // Points XDG_RUNTIME_DIR at a fresh temporary folder so the hook's diff folder lands there,
    // and gives the fake the path expected inside it.
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
            saved_runtime_dir_ = old;
        }
        setenv("XDG_RUNTIME_DIR", runtime.str().c_str(), 1);
        host.diff_dir = runtime.path() / "ostrel_diff";
    }
    // Puts the variable back, or unsets it if it was absent, so later tests see the environment
    // unchanged.
    void TearDown() override {
        saved_runtime_dir_ ? setenv("XDG_RUNTIME_DIR", saved_runtime_dir_->c_str(), 1)
                           : unsetenv("XDG_RUNTIME_DIR");
    }

    TempDir runtime;
    FakeSetupHost host;

  private:
    std::optional<std::string> saved_runtime_dir_;
};

TEST_F(SetupAppTest, RemovesTheLeftoverDiffFolderBuildsTheTrayThenSetsTheTitle) {
    testing::write_file(host.diff_dir / "HEAD_a.txt", "old");
    testing::write_file(host.diff_dir / "deep" / "er" / "abc1234_b.txt", "old");
    RecordingWindow window(State::Shown);
    host.window = &window;

    EXPECT_EQ(setup_app(host), std::nullopt);

    EXPECT_FALSE(host.diff_dir_present_at_tray);
    EXPECT_FALSE(fs::exists(host.diff_dir));
    ASSERT_TRUE(host.tray.has_value());
    ASSERT_EQ(host.tray->menu.size(), 2u);
    EXPECT_EQ(host.tray->menu[0].id, "show");
    EXPECT_EQ(host.tray->menu[0].text, "Open Ostrel");
    EXPECT_EQ(host.tray->menu[1].id, "quit");
    EXPECT_EQ(host.tray->menu[1].text, "Quit Ostrel");
    EXPECT_EQ(host.tray->tooltip, "Ostrel");
    ASSERT_TRUE(host.tray->image.has_value());
    // 44 wide while the default icon is 1x1, so without an image argument the tray does not use
    // the default window icon.
    EXPECT_EQ(host.tray->image->width, 44);
    // Exactly one window operation: the title joins the product name, "v" and the host's version.
    EXPECT_EQ(window.ops, std::vector<std::string>{"set_title Ostrel v0.7.1"});
}

TEST_F(SetupAppTest, TrayEventsReachTheHandlers) {
    RecordingWindow window(State::Shown);
    host.window = &window;
    ASSERT_EQ(setup_app(host), std::nullopt);
    // Drops the set_title from setup so only handler operations are compared.
    window.ops.clear();

    host.tray->on_icon_event({framework::TrayEventKind::Click, framework::MouseButton::Left,
                              framework::ButtonState::Up});
    host.tray->on_menu_event("show");
    host.tray->on_menu_event("quit");
    // The left release finds the window shown and hides it, "show" brings it forward, and "quit"
    // touches no window but asks to exit with code 0.
    EXPECT_EQ(window.ops,
              (std::vector<std::string>{"is_visible", "hide", "show", "unminimize", "set_focus"}));
    EXPECT_EQ(host.exit_requests, std::vector<int>{0});
}

TEST_F(SetupAppTest, WithoutAMainWindowOrADiffFolderItStillSucceeds) {
    EXPECT_EQ(setup_app(host), std::nullopt);
    EXPECT_TRUE(host.tray.has_value());
    // With no window the hook still looks up "main" once and succeeds.
    EXPECT_EQ(host.lookups, std::vector<std::string>{"main"});
}

TEST_F(SetupAppTest, APlainFileAtTheDiffFolderNameIsLeftAndStartUpGoesOn) {
    testing::write_file(host.diff_dir, "not a folder");
    EXPECT_EQ(setup_app(host), std::nullopt);
    EXPECT_TRUE(fs::is_regular_file(host.diff_dir));
    EXPECT_TRUE(host.tray.has_value());
}

TEST_F(SetupAppTest, TrayErrorEndsTheHookBeforeTheTitle) {
    RecordingWindow window(State::Shown);
    host.window = &window;
    host.tray_error = "no bus";
    EXPECT_EQ(setup_app(host), "no bus");
    // The title comes only after the tray succeeds, so a tray error leaves the window untouched.
    EXPECT_TRUE(window.ops.empty());
}

TEST_F(SetupAppTest, UndecodableImageTakesTheDefaultWindowIconOrEndsFatally) {
    // Image text that does not decode falls back to the host's default window icon.
    ASSERT_EQ(setup_app(host, "not a png"), std::nullopt);
    EXPECT_EQ(host.tray->image->rgba, host.default_icon->rgba);

    host.default_icon.reset();
    EXPECT_DEATH(setup_app(host, "not a png"), "デフォルトウィンドウアイコンの取得に失敗しました");
}

}  // namespace
}  // namespace ostrel::lib
