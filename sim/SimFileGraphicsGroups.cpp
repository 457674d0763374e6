/*
 * Wires simulated services into a Platform in two steps: stateful objects are placed in it, then
 * group ids are pointed at function tables. The file table looks its object up through the current
 * Platform on each call. The C-library group has to be set before installation starts, since it is
 * extended here but not created.
 */
#include "sim/SimFileGraphicsGroups.h"

#include "krt/KrtCLibService.h"

#include "sim/Platform.h"
#include "sim/SimFileSystem.h"
#include "sim/SimGraphics.h"
#include "sim/SimImageCodec.h"
#include "sim/SimPaths.h"
#include "sim/SimResources.h"
#include "sim/SimSystemServices.h"

#include <cctype>

namespace krtsim {

namespace {

    // The range test keeps std::isalnum within the values it is defined for, and its nonzero
    // result becomes exactly 1.
    int32_t clibIsAlnum(int32_t c)
    {
        return c >= 0 && c <= 255 && std::isalnum(c) ? 1 : 0;
    }

    // The C-library group with its character test (slot 328), which file-name scanning uses.
    void addCharacterTest(Platform& platform)
    {
        auto* clib = static_cast<const KrtCLibService*>(platform.group(KRT_GROUP_CLIB));
        if (!clib || clib->IsAlnum)
            return;
        // Static because setGroup is handed its address; copying first keeps the group's other
        // entries and leaves the const original unchanged.
        static KrtCLibService extended;
        extended = *clib;
        extended.IsAlnum = clibIsAlnum;
        platform.setGroup(KRT_GROUP_CLIB, &extended);
    }

} // namespace

void installFileGraphicsGroups(Platform& platform)
{
    addCharacterTest(platform);
    platform.emplace<SimFileSystem>(platform.root());
    platform.emplace<SimGraphics>();
    platform.emplace<SimResources>();
    platform.emplace<SimSystemServices>();
    platform.setGroup(KRT_GROUP_FILE, SimFileSystem::serviceTable());
    platform.setGroup(KRT_GROUP_GRAPHICS, SimGraphics::serviceTable());
    platform.setGroup(KRT_GROUP_IMAGE_CODEC, SimImageCodec::serviceTable());
    platform.setGroup(KRT_GROUP_RESOURCE, SimResources::serviceTable());
    platform.setGroup(KRT_GROUP_UTILITY, SimSystemServices::utilityTable());
    platform.setGroup(KRT_GROUP_LANGUAGE, SimSystemServices::languageTable());
    platform.setGroup(KRT_GROUP_INPUT, SimSystemServices::inputTable());
    platform.setGroup(KRT_GROUP_DEVICE_INFO, SimSystemServices::deviceInfoTable());
    platform.setGroup(KRT_GROUP_SYSTEM_MESSAGE, SimSystemServices::systemMessageTable());
}

std::string hostPathOf(const std::string& platformPath)
{
    // Without a current Platform, or with one that has no file system, the result is empty.
    Platform* platform = Platform::current();
    SimFileSystem* files = platform ? platform->find<SimFileSystem>() : nullptr;
    return files ? files->hostPath(platformPath) : std::string();
}

} // namespace krtsim
