/*
 * Returns the application's resource table, throwing a CommandFailure when resource_table yields
 * null.
 */
#include "framework/plugins/page_resources.h"

#include "framework/plugins/plugin_args.h"
#include "framework/resources/resources_plugin.h"

namespace ostrel::framework {

ResourceTable& page_resources(App& app) {
    ResourceTable* table = resource_table(app);
    if (!table)
        throw CommandFailure("the application keeps no page resources");
    return *table;
}

}  // namespace ostrel::framework
