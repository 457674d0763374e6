// Helpers of the WMLScript engine tests: fixtures, a builder for hand-made compilation units,
// a fake host behind the callback table, and a runner that shows results as short texts.
#pragma once

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"
#include "wap/wmlsec/WmlsController.h"
#include "wap/wmlsip/QvbWmlsConvert.h"
#include "wap/wmlsip/QvbWmlsInterpret.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace wmlstest {

using Bytes = std::vector<uint8_t>;

// A file that cannot be opened gives an empty vector and no message, so a missing fixture shows up
// later as a load failure.
inline Bytes readFixture(const std::string& name)
{
    std::ifstream in(std::string(QVB_FIXTURES_DIR) + "/wmls/" + name, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Writes a number in 7-bit groups, highest group first, with the high bit set on each byte but the
// last. 300 is 2 * 128 + 44 and becomes 0x82 0x2C.
inline void appendMultiByte(Bytes& out, uint32_t value)
{
    // Five groups of 7 bits cover the 32 bits of the value.
    uint8_t chunks[5];
    int n = 0;
    // The body runs once before the test, so zero still produces one byte.
    do {
        chunks[n++] = value & 0x7F;
        value >>= 7;
    } while (value);
    // Groups were collected lowest first and are written backwards. Inside the loop n is already
    // decremented, so it is 0 exactly for the final byte.
    while (n-- > 0)
        out.push_back(chunks[n] | (n ? 0x80 : 0));
}

// Builds a compilation unit field by field; each add returns the builder.
struct UnitBuilder {
    // The high four bits hold the major version minus one, the low four the minor version: 0x01 is
    // 1.1, 0x00 is 1.0 and 0x11 has major version 2.
    uint8_t version = 0x01;
    // 106 is UTF-8. The field is written for minor version 1 and up.
    int32_t characterSet = 106;
    // Kept apart from the bytes below, because the entries differ in length and the count cannot
    // be had from the byte size.
    uint32_t constantCount = 0;
    Bytes constants;
    uint32_t pragmaCount = 0;
    Bytes pragmas;
    // Name and function index. Tests change these pairs directly to make bad name tables.
    std::vector<std::pair<std::string, uint8_t>> names;
    std::vector<Bytes> functions;

    // Type byte 2 and four bytes, highest first. The cast to unsigned makes the shifts of a
    // negative number well defined: -2 gives FF FF FF FE.
    UnitBuilder& integer(int32_t v)
    {
        ++constantCount;
        constants.push_back(2);
        for (int s = 24; s >= 0; s -= 8)
            constants.push_back(uint8_t(uint32_t(v) >> s));
        return *this;
    }
    // Takes the bit pattern instead of a float, so that NaN and infinity reach the unit unchanged.
    UnitBuilder& floatBits(uint32_t bits)
    {
        ++constantCount;
        constants.push_back(3);
        for (int s = 24; s >= 0; s -= 8)
            constants.push_back(uint8_t(bits >> s));
        return *this;
    }
    // Nothing is validated here, which lets tests pass malformed UTF-8 on to the loader.
    UnitBuilder& string(const std::string& utf8)
    {
        return raw(4, utf8);
    }
    // A constant entry of any type with a length-prefixed body.
    UnitBuilder& raw(uint8_t type, const std::string& body)
    {
        ++constantCount;
        constants.push_back(type);
        // The length counts bytes, not characters.
        appendMultiByte(constants, uint32_t(body.size()));
        constants.insert(constants.end(), body.begin(), body.end());
        return *this;
    }
    // Appends bytes as they are; count says how many constants they stand for and must be given
    // when it is not 1.
    UnitBuilder& entry(const Bytes& bytes, uint32_t count = 1)
    {
        constantCount += count;
        constants.insert(constants.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // The number of indexes is not stored. A reader has to know it from the type, so a wrong
    // number shifts whatever follows.
    UnitBuilder& pragma(uint8_t type, std::vector<uint32_t> indexes)
    {
        ++pragmaCount;
        pragmas.push_back(type);
        for (uint32_t i : indexes)
            appendMultiByte(pragmas, i);
        return *this;
    }
    UnitBuilder& function(const std::string& name, uint8_t arguments, uint8_t locals, const Bytes& code)
    {
        Bytes f { arguments, locals };
        appendMultiByte(f, uint32_t(code.size()));
        f.insert(f.end(), code.begin(), code.end());
        // An empty name makes a function without a name entry. The index is taken before the
        // function is added, so it is the position the function is about to get.
        if (!name.empty())
            names.push_back({ name, uint8_t(functions.size()) });
        functions.push_back(f);
        return *this;
    }
    // The bytes after the CodeSize field.
    Bytes body() const
    {
        Bytes out;
        appendMultiByte(out, constantCount);
        if ((version & 0x0F) >= 1)
            appendMultiByte(out, uint32_t(characterSet));
        out.insert(out.end(), constants.begin(), constants.end());
        appendMultiByte(out, pragmaCount);
        out.insert(out.end(), pragmas.begin(), pragmas.end());
        // Both counts are single bytes, so more than 255 functions or names would wrap.
        out.push_back(uint8_t(functions.size()));
        out.push_back(uint8_t(names.size()));
        for (auto& n : names) {
            out.push_back(n.second);
            out.push_back(uint8_t(n.first.size()));
            out.insert(out.end(), n.first.begin(), n.first.end());
        }
        for (auto& f : functions)
            out.insert(out.end(), f.begin(), f.end());
        return out;
    }
    Bytes build() const
    {
        // The body is assembled first because its length is written in front of it. The builder
        // itself is not changed and can build again.
        Bytes b = body();
        Bytes out { version };
        appendMultiByte(out, uint32_t(b.size()));
        out.insert(out.end(), b.begin(), b.end());
        return out;
    }
};

// Copies the text with its terminator to the platform heap. The host keeps no pointer to the
// block, so releasing it falls to whoever receives it; the test environment compares heap use at
// the end.
inline char* hostCopy(const std::string& s)
{
    char* p = static_cast<char*>(QVBalMemAlloc(s.size() + 1));
    std::memcpy(p, s.c_str(), s.size() + 1);
    return p;
}

// A host that records every callback and answers from its fields.
struct FakeHost {
    std::map<std::string, std::string> vars;
    // The default card lies on example.com under /cards, the domain and path the access tests use.
    std::string cardUrl = "http://example.com/cards/deck.wml#main";
    std::string cardName = "main";
    // When false, both card callbacks return null.
    bool haveCard = true;
    // What alert, confirm and prompt return to the engine.
    bool dialogsStarted = true;
    std::vector<std::string> log;
    std::vector<std::string> loadRequests;
    // Points at the owner's context pointer and is set once the context exists. While it is null,
    // as in loader tests without a context, the load callbacks just record the request.
    WMLSEC** context = nullptr;
    // Units delivered at once from loadCompilationUnit, by URL.
    std::map<std::string, Bytes> immediateUnits;

    static FakeHost* self(void* user) { return static_cast<FakeHost*>(user); }

    WMLSE_CALLBACKS callbacks()
    {
        WMLSE_CALLBACKS c {};
        // The lambdas capture nothing, so that they convert to plain function pointers; the host
        // reaches them through this pointer. It must stay at the same address while the table is
        // in use.
        c.userData = this;
        c.getVar = [](void* u, const char* name) -> char* {
            auto it = self(u)->vars.find(name);
            self(u)->log.push_back(std::string("getVar ") + name);
            return it == self(u)->vars.end() ? nullptr : hostCopy(it->second);
        };
        c.setVar = [](void* u, const char* name, const char* value) -> int {
            self(u)->vars[name] = value;
            self(u)->log.push_back(std::string("setVar ") + name + "=" + value);
            return 1;
        };
        c.newContext = [](void* u) { self(u)->log.push_back("newContext"); };
        c.currentCardURL = [](void* u) -> char* { return self(u)->haveCard ? hostCopy(self(u)->cardUrl) : nullptr; };
        c.currentCardName = [](void* u) -> char* { return self(u)->haveCard ? hostCopy(self(u)->cardName) : nullptr; };
        c.refresh = [](void* u) { self(u)->log.push_back("refresh"); };
        c.go = [](void* u, const char* url) { self(u)->log.push_back(std::string("go ") + url); };
        c.prev = [](void* u, const char* text) { self(u)->log.push_back(std::string("prev ") + text); };
        c.loadCompilationUnit = [](void* u, const char* url) {
            FakeHost* h = self(u);
            h->loadRequests.push_back(url);
            auto it = h->immediateUnits.find(url);
            // Delivery hands over a pointer into immediateUnits without copying, so the map entry
            // must stay unchanged while the engine reads it. A URL not in the map is just
            // recorded.
            if (it != h->immediateUnits.end() && h->context) {
                (*h->context)->pDeliveredData = it->second.data();
                (*h->context)->nDeliveredLength = int32_t(it->second.size());
            }
        };
        c.loadString = [](void* u, const char* url, const char* type) {
            FakeHost* h = self(u);
            h->loadRequests.push_back(std::string(url) + " " + type);
            if (h->context)
                (*h->context)->pExpectedContentType = const_cast<char*>("text/plain");
        };
        c.alert = [](void* u, const char* m) -> int {
            self(u)->log.push_back(std::string("alert ") + m);
            return self(u)->dialogsStarted;
        };
        c.confirm = [](void* u, const char* m, const char* ok, const char* cancel) -> int {
            self(u)->log.push_back(std::string("confirm ") + m + "|" + ok + "|" + cancel);
            return self(u)->dialogsStarted;
        };
        c.prompt = [](void* u, const char* m, const char* d) -> int {
            self(u)->log.push_back(std::string("prompt ") + m + "|" + d);
            return self(u)->dialogsStarted;
        };
        return c;
    }
};

// A value as a short text: "i:3", "f:2.500000", "s:abc", "b:true", "invalid".
inline std::string describe(const QvbWmlsValue& v)
{
    char buffer[80];
    switch (v.type) {
    case WMLS_TYPE_INTEGER:
        return "i:" + std::to_string(v.v.i);
    case WMLS_TYPE_FLOAT:
        // Six decimals are asked for, so 2.5 reads as "f:2.500000".
        QvbWmlsFormatFloat(QvbWmlsFloatOf(&v), 6, buffer, sizeof buffer);
        return std::string("f:") + buffer;
    case WMLS_TYPE_STRING: {
        // The converted text is a separate allocation, freed after it has been copied into the
        // result.
        char* text = QvbWmlsStrToUtf8(v.v.s);
        std::string out = std::string("s:") + text;
        WmlsMemFree(text);
        return out;
    }
    case WMLS_TYPE_BOOLEAN:
        return v.v.b ? "b:true" : "b:false";
    default:
        return "invalid";
    }
}

// One engine context over a fake host.
struct Engine {
    FakeHost host;
    WMLSEC* context = nullptr;
    std::string baseUrl = "http://example.com/cards/lib.wmlsc";

    Engine()
    {
        WMLSE_CALLBACKS c = host.callbacks();
        WMLSE_Init(&c, &context);
        // Set after WMLSE_Init so that the load callbacks can reach the new context. Both this
        // pointer and userData refer to members of this object, so an Engine must not be copied or
        // moved.
        host.context = &context;
    }
    ~Engine() { WMLSE_Exit(context); }

    int run(const Bytes& unit, const std::string& call)
    {
        WMLSE_REQUEST r {};
        r.pData = unit.data();
        r.nLength = int32_t(unit.size());
        r.pszText = call.c_str();
        r.pszBaseUrl = baseUrl.c_str();
        return WMLSE_Run(context, &r);
    }
    // Continues a suspended run. Arguments left out stay null or zero in the request, which is all
    // that resuming after a debug stop needs.
    int resume(const char* text = nullptr, const Bytes* data = nullptr, const char* contentType = nullptr)
    {
        WMLSE_REQUEST r {};
        r.pszText = text;
        if (data) {
            r.pData = data->data();
            r.nLength = int32_t(data->size());
        }
        r.pszContentType = contentType;
        return WMLSE_Resume(context, &r);
    }
    std::string result() const { return describe(context->pEngine->result); }
    uint16_t error() const { return WMLSE_GetLastError(context); }

    // Runs a call and returns the result text, or "error N" / "result R" when it does not complete.
    std::string call(const Bytes& unit, const std::string& text)
    {
        // The script error is separated from the other return codes: "error 26" is the engine's
        // error word, "result N" a return code such as that of a suspended run.
        int r = run(unit, text);
        if (r == WMLSE_ERR_SCRIPT)
            return "error " + std::to_string(error());
        if (r != WMLSE_OK)
            return "result " + std::to_string(r);
        return result();
    }
};

inline Bytes bytesOf(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

} // namespace wmlstest
