#pragma once

#include <cstdint>
#include <string>

#include "framework/plugins/menu_model.h"

namespace ostrel::framework {

class App;

// The menu node under `rid`, checked to be of the kind the page names; throws a
// CommandFailure otherwise.
MenuEntry menu_entry(App& app, std::uint32_t rid, const std::string& kind);

// `menu`, when building it makes no more than kMaxShownMenuItems items; throws a
// CommandFailure otherwise.
const MenuNode& buildable(const MenuNode& menu);

}  // namespace ostrel::framework
