/*
 * Plug-in registry wrapper over group 239.
 */
#include "platform/QVBalPlugin.h"

#include "platform/QVBalService.h"

/* Returns the registry's list of plug-ins, or null. */
const KrtPluginList* QVBalGetPluginList(void)
{
    const KrtPluginRegistryService* registry = QVBAL_GROUP(KrtPluginRegistryService, KRT_GROUP_PLUGIN_REGISTRY);
    return registry && registry->PluginGetList ? registry->PluginGetList() : 0;
}
