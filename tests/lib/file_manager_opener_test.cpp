// The headless dispatcher's file-manager opener, end to end through ostrel-invoke: the
// desktop's default handler for folders is a recording fake found through a private XDG
// configuration, and ShowItems is answered by a fake FileManager1 on a private session bus.
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/spawn.h"
#include "support/file_manager_interface.h"
#include "support/launch_fakes.h"

namespace fs = std::filesystem;
using ostrel::platform::run_captured;
using ostrel::testing::LaunchFakes;
using ostrel::testing::TempDir;
using ostrel::testing::write_file;

namespace {

std::string file_uri(const fs::path& path) {
    gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    std::string text = uri;
    g_free(uri);
    return text;
}

// A session bus of our own, stopped with the object.
class PrivateBus {
  public:
    // dbus-daemon forks and prints the address on the first line and the pid on the next; the pid
    // is what the destructor stops.
    explicit PrivateBus(const TempDir& scratch) {
        auto run = run_captured("dbus-daemon",
                                {"--session", "--fork", "--print-address=1", "--print-pid=1",
                                 "--address=unix:path=" + scratch.str() + "/bus"});
        EXPECT_TRUE(run.succeeded()) << run.stderr_bytes;
        const auto line_end = run.stdout_bytes.find('\n');
        address_ = run.stdout_bytes.substr(0, line_end);
        pid_ = std::atoi(run.stdout_bytes.c_str() + line_end + 1);
    }
    ~PrivateBus() {
        // Skipped when no pid was parsed, e.g. if the daemon failed to start.
        if (pid_ > 0)
            kill(pid_, SIGTERM);
    }
    const std::string& address() const { return address_; }

  private:
    std::string address_;
    int pid_ = 0;
};

// org.freedesktop.FileManager1 on the bus, recording the items it is asked to show; it
// serves calls on a thread of its own while the test waits for ostrel-invoke. One that does
// not `answer` takes each call and never replies, as a hung file manager does.
class FakeFileManager {
  public:
    // Blocks until the serving thread reports Serving or Failed, so serving() is settled by the
    // time the constructor returns.
    explicit FakeFileManager(const std::string& address, bool answer = true) : answer_(answer) {
        thread_ = std::thread([this, address] { serve(address); });
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [this] { return state_ != State::Starting; });
    }
    // Quits the loop, then joins; the calls kept unanswered are released only after the thread is
    // gone.
    ~FakeFileManager() {
        if (loop_)
            g_main_loop_quit(loop_);
        thread_.join();
        for (GDBusMethodInvocation* invocation : unanswered_)
            g_object_unref(invocation);
    }
    bool serving() const { return state_ == State::Serving; }
    std::vector<std::string> shown() {
        std::lock_guard lock(mutex_);
        return shown_;
    }
    // What was shown once a request came: the opener does not wait for the file manager.
    std::vector<std::string> shown_eventually() {
        // Polls every 20 ms for up to 10 s and returns what was recorded, which is empty if
        // nothing came.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (shown().empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return shown();
    }

  private:
    enum class State { Starting, Serving, Failed };

    void serve(const std::string& address) {
        // A context of its own, pushed as the thread default, so the connection's callbacks
        // dispatch on this thread's loop and not the test's.
        GMainContext* context = g_main_context_new();
        g_main_context_push_thread_default(context);
        // Connects as a client of the private bus; a failed connection leaves bus null and ends in
        // Failed.
        GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
            address.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node =
            g_dbus_node_info_new_for_xml(ostrel::testing::kFileManagerInterface, nullptr);
        // Static, because the registration keeps pointing at the vtable; only method calls are
        // handled.
        static const GDBusInterfaceVTable vtable{&FakeFileManager::on_call, nullptr, nullptr, {}};
        const bool registered =
            bus && g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1",
                                                     node->interfaces[0], &vtable, this, nullptr,
                                                     nullptr) != 0;
        // Claims the well-known name so the opener can find the service; state becomes Serving
        // when this call returns a reply.
        GVariant* owned =
            registered
                ? g_dbus_connection_call_sync(
                      bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 0u),
                      nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr, nullptr)
                : nullptr;
        loop_ = g_main_loop_new(context, FALSE);
        {
            std::lock_guard lock(mutex_);
            state_ = owned ? State::Serving : State::Failed;
        }
        ready_.notify_all();
        if (owned) {
            g_variant_unref(owned);
            // Runs until the destructor quits the loop.
            g_main_loop_run(loop_);
        }
        g_main_loop_unref(loop_);
        g_dbus_node_info_unref(node);
        if (bus)
            g_object_unref(bus);
        g_main_context_pop_thread_default(context);
        g_main_context_unref(context);
    }

    static void on_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                        const gchar* method, GVariant* parameters,
                        GDBusMethodInvocation* invocation, gpointer self) {
        auto* manager = static_cast<FakeFileManager*>(self);
        GVariantIter* uris = nullptr;
        const gchar* startup_id = nullptr;
        // Every call to the interface is read as a list of URIs plus a startup id; "&s" borrows
        // the strings from parameters without copying them.
        g_variant_get(parameters, "(as&s)", &uris, &startup_id);
        const gchar* uri = nullptr;
        // Taken before recording because the test thread reads shown_ through shown().
        std::lock_guard lock(manager->mutex_);
        while (g_variant_iter_next(uris, "&s", &uri))
            manager->shown_.push_back(std::string(method) + " " + uri);
        g_variant_iter_free(uris);
        // Either replies with no value, or keeps a reference so that the call stays pending until
        // the destructor.
        if (manager->answer_)
            g_dbus_method_invocation_return_value(invocation, nullptr);
        else
            manager->unanswered_.push_back(G_DBUS_METHOD_INVOCATION(g_object_ref(invocation)));
    }

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable ready_;
    State state_ = State::Starting;
    GMainLoop* loop_ = nullptr;
    bool answer_;
    // Invocations held without a reply; each holds a reference the destructor drops.
    std::vector<GDBusMethodInvocation*> unanswered_;
    std::vector<std::string> shown_;
};

// A desktop whose default handler for folders is the recording fake "file-manager".
class HeadlessDesktop {
  public:
    explicit HeadlessDesktop(const TempDir& scratch)
        : scratch_(scratch), fakes_(scratch, {"file-manager"}) {
        const fs::path share = scratch.path() / "share";
        // The desktop entry's Exec is the fake with %U, and mimeapps.list makes it the default for
        // inode/directory.
        write_file(share / "applications" / "recording-file-manager.desktop",
                   "[Desktop Entry]\nType=Application\nName=Recording file manager\nExec=" +
                       (fakes_.bin_dir() / "file-manager").string() +
                       " %U\nMimeType=inode/directory;\n");
        write_file(scratch.path() / "config" / "mimeapps.list",
                   "[Default Applications]\ninode/directory=recording-file-manager.desktop\n");
    }

    // Runs open_in_file_manager through ostrel-invoke on this desktop and the given bus.
    ostrel::platform::CapturedRun open(const fs::path& path, const std::string& bus) const {
        const std::string share = (scratch_.path() / "share").string();
        const std::string config = (scratch_.path() / "config").string();
        ostrel::platform::SpawnOptions options;
        // Both the user and the system XDG folders point into scratch, so only the fake handler is
        // visible, and the bus address decides whether FileManager1 is reachable.
        options.extra_env = {{"XDG_DATA_HOME", share},          {"XDG_DATA_DIRS", share},
                             {"XDG_CONFIG_HOME", config},       {"XDG_CONFIG_DIRS", config},
                             {"DBUS_SESSION_BUS_ADDRESS", bus}, {"DISPLAY", ""}};
        const std::string args = nlohmann::json{{"path", path.string()}}.dump();
        // The command name and its JSON arguments go to ostrel-invoke, which prints the reply on
        // stdout.
        return run_captured(OSTREL_INVOKE_PATH, {"open_in_file_manager", args}, options);
    }

    const LaunchFakes& fakes() const { return fakes_; }

  private:
    // A reference, so the TempDir must outlive the desktop.
    const TempDir& scratch_;
    LaunchFakes fakes_;
};

}  // namespace

TEST(FileManagerOpenerTest, FoldersOpenWithTheDefaultHandlerAndItemsFallBackToTheirFolder) {
    TempDir scratch;
    HeadlessDesktop desktop(scratch);
    const fs::path folder = scratch.path() / "my folder";
    write_file(folder / "a b.txt", "a");
    // A socket path with nothing listening behind it, so no FileManager1 can answer.
    const std::string no_bus = "unix:path=" + scratch.str() + "/no-bus";

    auto opened = desktop.open(folder, no_bus);
    // "null\n" is the reply printed for success.
    EXPECT_EQ(opened.stdout_bytes, "null\n") << opened.stderr_bytes;
    auto launches = desktop.fakes().wait_for(1);
    ASSERT_EQ(launches.size(), 1u);
    // The handler receives the folder as a plain path, not a URI.
    EXPECT_EQ(launches[0].args, std::vector<std::string>{folder.string()});

    // Without a FileManager1 service, a file's folder opens instead.
    desktop.fakes().clear();
    auto revealed = desktop.open(folder / "a b.txt", no_bus);
    EXPECT_EQ(revealed.stdout_bytes, "null\n") << revealed.stderr_bytes;
    launches = desktop.fakes().wait_for(1);
    ASSERT_EQ(launches.size(), 1u);
    EXPECT_EQ(launches[0].args, std::vector<std::string>{folder.string()});

    // A path that does not exist fails with exit code 1 and an error object on stdout.
    auto missing = desktop.open(folder / "missing", no_bus);
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_EQ(nlohmann::json::parse(missing.stdout_bytes),
              (nlohmann::json{{"code", "ExecError"},
                              {"details",
                               {{"message", "Failed to open file manager"},
                                {"stderr", "No such file or directory (os error 2)"}}}}));
}

TEST(FileManagerOpenerTest, AFileIsShownSelectedThroughFileManager1) {
    TempDir scratch;
    HeadlessDesktop desktop(scratch);
    // A name starting with '-' and holding '&' and a space-free path must still arrive as one
    // escaped URI.
    const fs::path file = scratch.path() / "dir" / "-a&b.txt";
    write_file(file, "a");
    PrivateBus bus(scratch);
    FakeFileManager file_manager(bus.address());
    ASSERT_TRUE(file_manager.serving());

    auto revealed = desktop.open(file, bus.address());
    EXPECT_EQ(revealed.stdout_bytes, "null\n") << revealed.stderr_bytes;
    EXPECT_EQ(file_manager.shown_eventually(),
              std::vector<std::string>{"ShowItems " + file_uri(file)});
    // When FileManager1 answers, no fallback folder is launched.
    EXPECT_TRUE(desktop.fakes().wait_for(0).empty());
}

// Asking the file manager holds nothing: one that never answers ShowItems gets the request,
// and the command replies at once (it used to wait out D-Bus's 25 s).
TEST(FileManagerOpenerTest, AFileManagerThatNeverAnswersDoesNotHoldTheCommand) {
    TempDir scratch;
    HeadlessDesktop desktop(scratch);
    const fs::path file = scratch.path() / "dir" / "hung.txt";
    write_file(file, "a");
    PrivateBus bus(scratch);
    FakeFileManager file_manager(bus.address(), /*answer=*/false);
    ASSERT_TRUE(file_manager.serving());

    // Times the whole tool run, including its start.
    const auto start = std::chrono::steady_clock::now();
    auto revealed = desktop.open(file, bus.address());
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(revealed.stdout_bytes, "null\n") << revealed.stderr_bytes;
    // Far under the 25 s the call used to wait, far over a start of the tool.
    EXPECT_LT(took, std::chrono::seconds(10));
    EXPECT_EQ(file_manager.shown_eventually(),
              std::vector<std::string>{"ShowItems " + file_uri(file)});
}
