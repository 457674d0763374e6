// Stand-in for the platform layer's memory, trace, assertion and event functions until the
// platform layer provides them: a bounded heap with exact figures, and recorders the tests read.
#include "tests/memory/PlatformShim.h"

#include "memory/WMMPlatform.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {
// The figure in used equals the sum of the sizes in blocks and stays at or below capacity, so
// capacity - used cannot wrap.
struct ShimState {
    size_t capacity = 64 << 20;
    size_t used = 0;
    std::map<void*, size_t> blocks;
    std::vector<std::string> assertions;
    std::vector<ShimEvent> events;
    std::vector<std::string> traces;
};
ShimState& shim()
{
    // Allocated once and not deleted, so code that runs during static destruction can still free
    // blocks and record traces.
    static ShimState* state = new ShimState;
    return *state;
}
}

void shimReset(size_t capacity)
{
    ShimState& s = shim();
    // Blocks still held are freed here, so pointers handed out before a reset are dead after it.
    for (auto& block : s.blocks)
        std::free(block.first);
    s.blocks.clear();
    s.used = 0;
    s.capacity = capacity;
    s.assertions.clear();
    s.events.clear();
    s.traces.clear();
}

std::vector<std::string>& shimAssertions() { return shim().assertions; }
std::vector<ShimEvent>& shimEvents() { return shim().events; }
std::vector<std::string>& shimTraces() { return shim().traces; }

extern "C" {
void* QVBalMemAlloc(size_t bytes)
{
    ShimState& s = shim();
    // Comparing with the remainder avoids used + bytes, which could wrap for a huge request. With
    // 100 of 128 bytes used, 28 succeeds and 29 fails.
    if (!bytes || bytes > s.capacity - s.used)
        return nullptr;
    void* p = std::malloc(bytes);
    s.blocks[p] = bytes;
    s.used += bytes;
    return p;
}
void* QVBalMemAllocIfAvailable(size_t bytes)
{
    return bytes && bytes <= QVBalMemGetLargestFreeBlock() ? QVBalMemAlloc(bytes) : nullptr;
}
void QVBalMemFree(void* block)
{
    ShimState& s = shim();
    auto it = s.blocks.find(block);
    // Null and addresses that are not in the table are ignored.
    if (it == s.blocks.end())
        return;
    s.used -= it->second;
    s.blocks.erase(it);
    std::free(block);
}
size_t QVBalMemGetLargestFreeBlock(void) { return shim().capacity - shim().used; }
size_t QVBalMemGetTotalSize(void) { return shim().capacity; }
size_t QVBalMemGetUsedSize(void) { return shim().used; }
void QVBalDebug(int, const char* format, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Output longer than 1023 characters is cut, and the terminator is still written.
    vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    shim().traces.push_back(buffer);
}
void QVBalAssert(int, const char*, const char* expression, const char*, int)
{
    // Recording returns to the caller, so execution continues past a failed assertion.
    shim().assertions.push_back(expression);
}
void QVBalSendEvent(uint8_t appId, uint8_t type, void* data, int32_t, int32_t, void*)
{
    // The instance is read before the payload is freed below; a missing payload records -1.
    ShimEvent e { appId, type, data ? *static_cast<int32_t*>(data) : -1 };
    shim().events.push_back(e);
    QVBalMemFree(data);
}
}
