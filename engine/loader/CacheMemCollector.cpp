/*
 * Passes collection requests on to the shared cache and turns its unsigned byte counts into ints.
 */
#include "engine/loader/CacheMemCollector.h"

#include "engine/loader/Cache.h"

#include <climits>

namespace WebCore {

// Larger counts would not fit an int: 3000000000 is answered as 2147483647.
static int clampToInt(unsigned bytes) { return bytes > unsigned(INT_MAX) ? INT_MAX : static_cast<int>(bytes); }

int CacheMemCollector::collectAll() { return clampToInt(cache()->evictAllUnused()); }

int CacheMemCollector::collect(int bytes)
{
    // Asking for UINT_MAX bytes keeps the walk going through the whole list.
    if (bytes < 0)
        return clampToInt(cache()->evictUnusedBytes(UINT_MAX, true));
    return clampToInt(cache()->evictUnusedBytes(static_cast<unsigned>(bytes), false));
}

bool CacheMemCollector::canCollect(int bytes)
{
    if (bytes <= 0)
        return true;
    return cache()->purgeableCount(static_cast<unsigned>(bytes)) >= static_cast<unsigned>(bytes);
}

void CacheMemCollector::collectInstance(WMM::InstanceId instance) { cache()->evictInstance(instance); }

} // namespace WebCore
