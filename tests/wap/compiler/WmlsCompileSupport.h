// Helpers of the WMLScript compiler tests: compiling source texts and reading back the code
// of a compiled function.
#pragma once

#include "tests/wap/WmlsTestSupport.h"
#include "wap/wmlsec/WmlsCompileEntry.h"
#include "wap/wmlsip/QvbWmlsLoadWmlsc.h"

#include <string>

namespace wmlstest {

// A source, a call and the result it must give once compiled.
struct RunCase {
    const char* source;
    const char* call;
    const char* expected;
};

// The table of compile-and-run cases; the differential test also compiles them with wmlsc.
const std::vector<RunCase>& runCases();

// Compiles source; the bytecode, with the compile result in `rc`.
inline Bytes compileSource(const std::string& source, int* rc = nullptr, const char* charset = nullptr)
{
    WMLSE_COMPILE_RESULT out { nullptr, -1 };
    int result = WMLSE_CompileCharset(nullptr, reinterpret_cast<const unsigned char*>(source.data()), int32_t(source.size()), charset, &out);
    if (rc)
        *rc = result;
    Bytes unit;
    if (!result && out.pBytecode)
        unit.assign(out.pBytecode, out.pBytecode + out.nLength);
    WmlsMemFree(out.pBytecode);
    return unit;
}

inline int compileResult(const std::string& source)
{
    int rc = 0;
    compileSource(source, &rc);
    return rc;
}

// What the loader reads from a unit: constants, and each function's code by name.
struct LoadedUnit {
    bool ok = false;
    int constants = 0;
    std::vector<std::string> constantTexts;
    std::map<std::string, Bytes> code;
    std::map<std::string, std::pair<int, int>> counts; // arguments, locals
};

inline LoadedUnit loadUnit(const Bytes& bytes)
{
    LoadedUnit out;
    FakeHost host; // answers the access check of units with access pragmas
    WMLSE_CALLBACKS callbacks = host.callbacks();
    QvbWmlsEngine* engine = QvbWmlsEngineCreate(&callbacks);
    QvbWmlsUnit* unit = engine ? QvbWmlsLoadWmlsc(engine, bytes.data(), int32_t(bytes.size()), nullptr) : nullptr;
    if (unit) {
        out.ok = true;
        out.constants = unit->constantCount;
        for (int i = 0; i < unit->constantCount; ++i)
            out.constantTexts.push_back(describe(unit->constants[i]));
        for (int i = 0; i < unit->nameCount; ++i) {
            const QvbWmlsFunction& f = unit->functions[unit->names[i].functionIndex];
            out.code[unit->names[i].name] = Bytes(f.code, f.code + f.codeSize);
            out.counts[unit->names[i].name] = { f.argumentCount, f.localCount };
        }
    }
    QvbWmlsFreeUnit(unit);
    QvbWmlsEngineRelease(engine);
    return out;
}

} // namespace wmlstest
