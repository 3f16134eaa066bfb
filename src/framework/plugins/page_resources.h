#pragma once

#include "framework/resources/resource_table.h"

namespace ostrel::framework {

class App;

// The table of the objects the page holds; a CommandFailure when the application has none.
ResourceTable& page_resources(App& app);

}  // namespace ostrel::framework
