#include "support/private_locale.h"

#include <stdlib.h>

namespace ostrel::testing {

namespace {

// "de_DE.UTF-8": the source locale "de_DE" in the character set "UTF-8", into `folder`.
void compile(const TempDir& folder, const std::string& name) {
    const auto dot = name.find('.');
    // localedef exits non-zero for mere warnings about the source; the compiled locale counts.
    const std::string target = "'" + (folder.path() / name).string() + "'";
    sh("localedef -i '" + name.substr(0, dot) + "' -f '" + name.substr(dot + 1) + "' " + target +
           " >/dev/null 2>&1 || test -d " + target,
       folder.path());
}

}  // namespace

ScopedLocale::ScopedLocale(const std::string& name) {
    if (name != "C")  // built into the C library
        compile(folder_, name);
    const char* names[] = {"LC_ALL", "LOCPATH", "LANGUAGE"};
    for (std::size_t i = 0; i < std::size(names); ++i) {
        const char* value = getenv(names[i]);
        saved_[i] = {names[i], value != nullptr, value ? value : ""};
    }
    setenv("LC_ALL", name.c_str(), 1);
    setenv("LOCPATH", folder_.str().c_str(), 1);
    unsetenv("LANGUAGE");  // it would choose git's messages over LC_ALL
}

ScopedLocale::~ScopedLocale() {
    for (const Saved& saved : saved_) {
        if (saved.was_set)
            setenv(saved.name.c_str(), saved.value.c_str(), 1);
        else
            unsetenv(saved.name.c_str());
    }
}

}  // namespace ostrel::testing
