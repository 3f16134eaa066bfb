#pragma once

#include <gio/gio.h>

#include <functional>
#include <string>
#include <vector>

namespace ostrel::testing {

// The part of a desktop panel that tray icons meet first: a StatusNotifierWatcher that
// takes registrations and, when `with_host`, says that a host shows them.
class FakeTrayHost {
  public:
    FakeTrayHost(GDBusConnection* bus, bool with_host);
    ~FakeTrayHost();
    FakeTrayHost(const FakeTrayHost&) = delete;
    FakeTrayHost& operator=(const FakeTrayHost&) = delete;

    // Whether the watcher name is ours yet.
    bool owns_name() const { return owns_name_; }
    // The services registered so far, as "<service> <sender>".
    const std::vector<std::string>& registrations() const { return registrations_; }
    // Told of each registration as it arrives.
    std::function<void(const std::string&)> on_registration;
    // How often a peer asked whether a host is registered.
    std::size_t host_queries() const { return host_queries_; }
    // Says `times` times that a host registered, as a chatty panel does.
    void announce_host(std::size_t times);

  private:
    GDBusConnection* bus_;
    bool with_host_;
    bool owns_name_ = false;
    unsigned object_id_ = 0;
    unsigned name_id_ = 0;
    std::vector<std::string> registrations_;
    std::size_t host_queries_ = 0;
};

}  // namespace ostrel::testing
