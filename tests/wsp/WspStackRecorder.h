// Callbacks for a test that talks to the simulated WSP stack itself: they record what the stack
// hands back for one method (status, header lines and body) and acknowledge the result.
#pragma once

#include "sim/SimWspStack.h"

#include <string>

namespace wsptest {

struct StackResult {
    bool done = false;
    int32_t status = 0;
    std::string header;
    std::string body;
};

// What the last method brought; a test resets it before each method.
inline StackResult& stackResult()
{
    static StackResult s_result;
    return s_result;
}

inline KrtWspCallbacks recordingCallbacks()
{
    KrtWspCallbacks callbacks {
        [](int32_t, const char*, int32_t, void*) {},
        [](int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, void*) {},
        [](int32_t, int32_t, void*) {},
        [](int32_t session, int32_t transaction, int32_t status, const char* header, const uint8_t* body, int32_t length, void*) {
            StackResult& result = stackResult();
            result.done = true;
            result.status = status;
            result.header = header ? header : "";
            result.body.assign(reinterpret_cast<const char*>(body), body ? length : 0);
            krtsim::SimWspStack::current()->methodResultRes(session, transaction, 0);
        },
        [](int32_t, int32_t, int32_t, void*) { stackResult().done = true; },
        [](int32_t, int32_t, void*) {},
    };
    return callbacks;
}

} // namespace wsptest
