/*
 * The one registry through which every instance takes its chunks from the platform heap and
 * gives them back. It keeps the total held and tells when the platform is running low.
 */
#ifndef WMM_PLATFORM_CHUNK_REGISTRY_H
#define WMM_PLATFORM_CHUNK_REGISTRY_H

#include "memory/PlatformAllocator.h"
#include "memory/WMMTypes.h"

namespace WMM {

class PlatformChunkRegistry : public PlatformAllocator {
public:
    // Fixed budget: more than this at once is refused, and holding this much is low memory.
    static constexpr size_t s_fixedBudgetMaxChunk = 0x200000;
    static constexpr size_t s_fixedBudgetLimit = 0x600000;

    static bool create(int32_t mode);
    static void destroy();
    static PlatformChunkRegistry* instance() { return m_instance; }

    // A new platform block of `bytes`, or null.
    void* take(size_t bytes);
    // Fills the block with 0xFF and gives it back to the platform.
    void giveBack(void* memory);
    bool isLowOnMemory() const;
    size_t totalBytes() const { return m_totalBytes; }

private:
    struct Entry : PlatformAllocator {
        void* memory;
        size_t size;
        Entry* next;
    };

    static PlatformChunkRegistry* m_instance;

    Entry* m_entries { nullptr };
    int8_t m_mode { 0 };
    uint32_t m_totalBytes { 0 };
};

} // namespace WMM

#endif
