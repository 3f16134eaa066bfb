#pragma once

#include <string>

#include "support/test_env.h"

namespace ostrel::testing {

// Makes the process, and so every child it starts, speak the locale `name` (such as
// "de_DE.UTF-8", or "C") for its lifetime: the locale is compiled with localedef into a private
// LOCPATH, so the test needs none installed on the machine. LC_ALL, LOCPATH and LANGUAGE come back
// after.
class ScopedLocale {
  public:
    explicit ScopedLocale(const std::string& name);
    ~ScopedLocale();
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

  private:
    TempDir folder_;
    struct Saved {
        std::string name;
        bool was_set = false;
        std::string value;
    };
    Saved saved_[3];
};

}  // namespace ostrel::testing
