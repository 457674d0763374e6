// Fuzz target for the WMLScript compiler: the input is source text (UTF-8, or Latin-1 when
// it starts with the byte 0x01). A unit that compiles must load, and every function's code
// must decode instruction by instruction with each jump landing on an instruction.
#include "fuzz/FuzzHeap.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalService.h"
#include "sim/Platform.h"
#include "wap/wmlscr/WmlsUtils.h"
#include "wap/wmlsec/WmlsCompileEntry.h"
#include "wap/wmlsip/QvbWmlsInterpret.h"
#include "wap/wmlsip/QvbWmlsLoadWmlsc.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The simulated platform the engine's memory and traces go through, made once.
void ensurePlatform()
{
    static krtsim::Platform* platform = [] {
        krtsim::PlatformSettings settings;
        settings.traceEnabled = false;
        auto* made = new krtsim::Platform(settings);
        QVBalSetServiceTable(made->table(), 7);
        return made;
    }();
    (void)platform;
}

char* cardUrl(void*)
{
    static const char url[] = "http://example.com/cards/deck.wml";
    char* p = static_cast<char*>(QVBalMemAlloc(sizeof url));
    if (p)
        memcpy(p, url, sizeof url);
    return p;
}

// Aborts unless the code decodes and every jump lands on an instruction.
void checkCode(const uint8_t* code, uint32_t size)
{
    std::vector<bool> starts(size + 1, false);
    std::vector<long> targets;
    uint32_t at = 0;
    while (at < size) {
        starts[at] = true;
        uint8_t op = code[at];
        uint32_t length = WmlsOpSize(op);
        if (!length || at + length > size)
            abort();
        if ((op & 0xE0) == 0x80 || (op & 0xE0) == 0xC0)
            targets.push_back(long(at) + 1 + (op & 0x1F));
        else if ((op & 0xE0) == 0xA0)
            targets.push_back(long(at) - (op & 0x1F));
        else if (op == WMLS_OP_JUMP_FW || op == WMLS_OP_TJUMP_FW)
            targets.push_back(long(at) + 2 + code[at + 1]);
        else if (op == WMLS_OP_JUMP_BW)
            targets.push_back(long(at) - code[at + 1]);
        else if (op == WMLS_OP_JUMP_FW_W || op == WMLS_OP_TJUMP_FW_W)
            targets.push_back(long(at) + 3 + (code[at + 1] << 8 | code[at + 2]));
        else if (op == WMLS_OP_JUMP_BW_W)
            targets.push_back(long(at) - (code[at + 1] << 8 | code[at + 2]));
        at += length;
    }
    for (long target : targets) {
        if (target < 0 || target > long(size) || !starts[size_t(target)])
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    ensurePlatform();
    qvbfuzz::HeapBalance balance;
    const char* charset = size && data[0] == 0x01 ? "ISO-8859-1" : nullptr;
    if (charset)
        ++data, --size;
    WMLSE_COMPILE_RESULT out { nullptr, -1 };
    int rc = WMLSE_CompileCharset(nullptr, data, int32_t(size), charset, &out);
    if (rc) {
        if (out.pBytecode)
            abort();
        return 0;
    }
    WMLSE_CALLBACKS callbacks {};
    callbacks.currentCardURL = cardUrl;
    QvbWmlsEngine* engine = QvbWmlsEngineCreate(&callbacks);
    QvbWmlsUnit* unit = engine ? QvbWmlsLoadWmlsc(engine, out.pBytecode, out.nLength, "http://example.com/cards/u.wmlsc") : nullptr;
    // A unit is refused only by its own access pragmas: error 26, or 30 when the access path
    // holds characters beyond Latin-1 that the check cannot compare.
    if (engine && !unit && engine->error != 26 && engine->error != 30)
        abort();
    for (int32_t i = 0; unit && i < unit->functionCount; ++i)
        checkCode(unit->functions[i].code, unit->functions[i].codeSize);
    QvbWmlsFreeUnit(unit);
    QvbWmlsEngineRelease(engine);
    WmlsMemFree(out.pBytecode);
    return 0;
}
