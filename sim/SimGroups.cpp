// The list of service-group installers the Platform constructor runs. A sim file that adds
// groups adds one call here (see Platform.h).
#include "sim/Platform.h"
#include "sim/SimNetworkGroups.h"
#include "sim/SimFileGraphicsGroups.h"
#include "sim/SimNativeControls.h"
#include "sim/SimPluginRegistry.h"

namespace krtsim {

void installPlatformGroups(Platform& platform)
{
    installCoreGroups(platform);
    installNetworkGroups(platform);
    installFileGraphicsGroups(platform);
    installNativeControlGroups(platform);
    installPluginRegistryGroups(platform);
}

} // namespace krtsim
