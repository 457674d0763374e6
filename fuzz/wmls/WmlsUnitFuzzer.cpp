// Fuzz target for the WMLScript unit loader and interpreter: the input is a compilation unit;
// every named function is run with sample arguments under a small budget, and each suspension
// is answered the way a host would (dialog answers, a loaded text, the unit itself).
#include "fuzz/FuzzHeap.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalService.h"
#include "sim/Platform.h"
#include "wap/wmlsec/WmlsController.h"
#include "wap/wmlsip/QvbWmlsInterpret.h"
#include "wap/wmlsip/QvbWmlsLoadWmlsc.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Passed as userData to the callbacks. The context pointer is still null when the callbacks are
// built and is filled in by WMLSE_Init, so they look it up at call time. The unit bytes are
// borrowed from the input.
struct FuzzHost {
    WMLSEC* context = nullptr;
    const uint8_t* unit = nullptr;
    int32_t length = 0;
    bool deliverAtOnce = false;
};

// Copies the terminator too and returns null when the allocation fails. The memory comes from the
// platform allocator, so ensurePlatform has to run first.
char* copyText(const char* text)
{
    size_t n = strlen(text) + 1;
    char* p = static_cast<char*>(QVBalMemAlloc(n));
    if (p)
        memcpy(p, text, n);
    return p;
}

WMLSE_CALLBACKS callbacksFor(FuzzHost* host)
{
    WMLSE_CALLBACKS c {};
    c.userData = host;
    // The name decides whether a variable exists: "abc" yields "value", while "x" or an empty name
    // yields null, so scripts can meet both cases.
    c.getVar = [](void*, const char* name) -> char* { return name[0] == 'a' ? copyText("value") : nullptr; };
    c.setVar = [](void*, const char*, const char*) -> int { return 1; };
    c.newContext = [](void*) {};
    c.currentCardURL = [](void*) -> char* { return copyText("http://example.com/cards/deck.wml#main"); };
    c.currentCardName = [](void*) -> char* { return copyText("main"); };
    c.refresh = [](void*) {};
    c.go = [](void*, const char*) {};
    c.prev = [](void*, const char*) {};
    // Either hands over the unit inside the callback or leaves the context untouched; a run that
    // then stops with WMLSE_ERR_WAIT_UNIT gets its unit from the resume loop.
    c.loadCompilationUnit = [](void* user, const char*) {
        FuzzHost* h = static_cast<FuzzHost*>(user);
        if (h->deliverAtOnce) {
            h->context->pDeliveredData = h->unit;
            h->context->nDeliveredLength = h->length;
        }
    };
    c.loadString = [](void* user, const char*, const char*) {
        // Static because the context keeps the pointer after the callback returns.
        static char type[] = "text/plain";
        static_cast<FuzzHost*>(user)->context->pExpectedContentType = type;
    };
    c.alert = [](void*, const char*) -> int { return 1; };
    c.confirm = [](void*, const char*, const char*, const char*) -> int { return 1; };
    c.prompt = [](void*, const char*, const char*) -> int { return 1; };
    return c;
}

// Script literals pasted into the call text, so the inner quotes belong to the script.
const char* const kArguments[] = { "1", "'a b'", "2.5", "true", "invalid", "-2147483648", "'%5.2f'", "\"http://h/p?q#f\"" };

// The simulated platform the engine's memory and traces go through, made once.
void ensurePlatform()
{
    // Never deleted, so the installed service table stays valid for the life of the process.
    static krtsim::Platform* platform = [] {
        krtsim::PlatformSettings settings;
        settings.traceEnabled = false;
        auto* made = new krtsim::Platform(settings);
        QVBalSetServiceTable(made->table(), 7);
        return made;
    }();
    (void)platform;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The cap also keeps the int32_t casts of size lossless.
    if (size > 65536)
        return 0;
    ensurePlatform();
    qvbfuzz::HeapBalance balance;
    FuzzHost host;
    host.unit = data;
    host.length = int32_t(size);
    // The last byte stays part of the unit: 0x03 delivers at once, 0x02 does not, and neither does
    // empty input.
    host.deliverAtOnce = size && (data[size - 1] & 1);
    WMLSE_CALLBACKS callbacks = callbacksFor(&host);

    std::vector<std::pair<std::string, int>> functions;
    QvbWmlsEngine* probe = QvbWmlsEngineCreate(&callbacks);
    // Loaded here only to learn names and argument counts. The names are copied into strings
    // because this unit is freed before the runs.
    QvbWmlsUnit* unit = probe ? QvbWmlsLoadWmlsc(probe, data, int32_t(size), "http://example.com/cards/u.wmlsc") : nullptr;
    // Takes at most the first six names; a unit that failed to load leaves the list empty.
    for (int32_t i = 0; unit && i < unit->nameCount && i < 6; ++i)
        functions.push_back({ unit->names[i].name, unit->functions[unit->names[i].functionIndex].argumentCount });
    QvbWmlsFreeUnit(unit);
    QvbWmlsEngineRelease(probe);

    if (WMLSE_Init(&callbacks, &host.context))
        return 0;
    WMLSE_LIMITS limits {};
    limits.maxInstructions = 20000;
    limits.maxFrames = 4;
    limits.maxOperands = 256;
    WMLSE_SetLimits(host.context, &limits);
    // Runs on across functions, varying their arguments. With size 10, a two-argument f becomes
    // f(2.5,true), and the next function starts at "invalid".
    size_t pick = size;
    for (auto& function : functions) {
        std::string call = function.first + "(";
        for (int a = 0; a < function.second; ++a) {
            call += (a ? "," : "");
            call += kArguments[(pick++) % (sizeof kArguments / sizeof kArguments[0])];
        }
        call += ")";
        WMLSE_REQUEST request {};
        request.pData = data;
        request.nLength = int32_t(size);
        request.pszText = call.c_str();
        request.pszBaseUrl = "http://example.com/cards/u.wmlsc";
        int result = WMLSE_Run(host.context, &request);
        // Suspension codes lie between WMLSE_ERR_WAIT_STRING and WMLSE_ERR_ALERT; any other result
        // ends the loop. Four answers at most keep a script that suspends repeatedly from holding
        // up the input.
        for (int round = 0; round < 4 && result <= WMLSE_ERR_ALERT && result >= WMLSE_ERR_WAIT_STRING; ++round) {
            WMLSE_REQUEST answer {};
            if (result == WMLSE_ERR_WAIT_UNIT) {
                answer.pData = data;
                answer.nLength = int32_t(size);
            } else if (result == WMLSE_ERR_WAIT_STRING) {
                answer.pData = reinterpret_cast<const unsigned char*>("loaded text");
                answer.nLength = 11;
                // Even rounds match the type loadString expects, odd rounds contradict it.
                answer.pszContentType = (round & 1) ? "text/html" : "text/plain";
            } else
                answer.pszText = (round & 1) ? "false" : "true";
            result = WMLSE_Resume(host.context, &answer);
        }
    }
    WMLSE_Exit(host.context);
    return 0;
}
