#include "framework/single_instance_plugin.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>

#include "framework/app.h"
#include "framework/relaunch.h"
#include "framework/single_instance.h"
#include "platform/private_dir.h"

namespace ostrel::framework {

namespace {

SecondStart this_process_start() {
    SecondStart start;
    if (char* folder = getcwd(nullptr, 0)) {
        start.folder = folder;
        std::free(folder);
    }
    start.arguments = process_image().arguments;
    return start;
}

class SingleInstancePlugin final : public Plugin {
  public:
    explicit SingleInstancePlugin(SecondInstanceCallback callback)
        : callback_(std::move(callback)) {}

    std::string name() const override { return "single-instance"; }

    std::optional<std::string> start(App& app, const nlohmann::ordered_json&) override {
        // A folder others can reach could hold their lock or socket: a second start would
        // then hand its arguments to them, or never find us. Refuse rather than run unguarded.
        const std::string dir = platform::user_private_dir("", "ostrel");
        if (auto unfit = platform::ensure_private_dir(dir, geteuid())) {
            return "no private folder for the single-instance name: " + *unfit;
        }
        guard_.emplace(instance_paths(dir, app.context().identifier),
                       [this, &app](const SecondStart& second) { callback_(app, second); });
        if (guard_->start(this_process_start()) == SingleInstanceGuard::Outcome::HandedOver) {
            if (const auto& why = guard_->unanswered()) {
                std::fprintf(stderr, "ostrel: %s; this start ends without it\n", why->c_str());
            }
            // Nothing to clean up yet: no window, tray icon or thread of ours exists.
            std::fflush(nullptr);
            _exit(0);
        }
        return std::nullopt;
    }

    void on_exit(App&) override {
        if (guard_) {
            guard_->release();
        }
    }

  private:
    SecondInstanceCallback callback_;
    std::optional<SingleInstanceGuard> guard_;
};

}  // namespace

std::unique_ptr<Plugin> make_single_instance_plugin(SecondInstanceCallback on_second_instance) {
    return std::make_unique<SingleInstancePlugin>(std::move(on_second_instance));
}

}  // namespace ostrel::framework
