// The compilation-unit loader: every load error code from a crafted unit, the accepted forms of
// the format, and the access check.
#include "WmlsTestSupport.h"

#include "wap/wmlsip/QvbWmlsLoadWmlsc.h"

#include <functional>
#include <gtest/gtest.h>

using namespace wmlstest;

namespace {

// A unit with one function "f" returning constant 0 (an integer 7 unless the builder adds others).
UnitBuilder simpleUnit()
{
    UnitBuilder b;
    b.integer(7).function("f", 0, 0, { 0x50, 0x3A });
    return b;
}

// Loads bytes on an engine of the given host; returns the error word (0 when the load worked).
uint16_t loadError(const Bytes& bytes, FakeHost* host = nullptr, const char* url = "http://example.com/cards/u.wmlsc")
{
    // Stands in when the caller gives no host. The callbacks carry a pointer to the host, so it
    // has to live until the engine is released.
    FakeHost fallback;
    WMLSE_CALLBACKS callbacks = (host ? host : &fallback)->callbacks();
    QvbWmlsEngine* engine = QvbWmlsEngineCreate(&callbacks);
    QvbWmlsUnit* unit = QvbWmlsLoadWmlsc(engine, bytes.data(), int32_t(bytes.size()), url);
    // The error word is copied out before the engine that holds it is released.
    uint16_t error = unit ? 0 : engine->error;
    if (unit) {
        // A load that returns a unit must also leave the error word clear.
        EXPECT_EQ(engine->error, 0);
    }
    // After a failed load this passes null. A loaded unit is freed before its engine.
    QvbWmlsFreeUnit(unit);
    QvbWmlsEngineRelease(engine);
    return error;
}

// Replaces the CodeSize field with the real body length plus delta and leaves the body as it is.
// The 18-byte body of simpleUnit() with delta 1 declares 19 bytes; delta 0 makes the field right
// again after bytes were appended.
Bytes withCodeSize(Bytes unit, int delta)
{
    // The builder's units have a CodeSize of one or two bytes; rewrite it.
    UnitBuilder b;
    Bytes out { unit[0] };
    size_t fieldEnd = 1;
    // Bytes with the high bit set continue the number, so the loop stops on its last byte and the
    // step after it moves to the first body byte.
    while (unit[fieldEnd] & 0x80)
        ++fieldEnd;
    ++fieldEnd;
    Bytes body(unit.begin() + fieldEnd, unit.end());
    appendMultiByte(out, uint32_t(int(body.size()) + delta));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// One row of the error table. The unit is built when the row runs, and error 0 means that the
// loader must accept it.
struct LoadCase {
    const char* name;
    std::function<Bytes()> make;
    uint16_t error;
};

} // namespace

TEST(WmlsLoader, ErrorCodes)
{
    // Apart from the rows that rewrite bytes, build() computes a matching CodeSize, so a row
    // reaches the check it is meant for and does not stop at error 5. The two rows with 200
    // arguments fix the variable limit: 200 + 56 = 256 loads, 200 + 57 = 257 gives 14.
    std::vector<LoadCase> cases = {
        { "version 1.1", [] { return simpleUnit().build(); }, 0 },
        { "version 1.0", [] { UnitBuilder b = simpleUnit(); b.version = 0x00; return b.build(); }, 0 },
        { "major version 2", [] { UnitBuilder b = simpleUnit(); b.version = 0x11; return b.build(); }, 3 },
        { "negative version byte", [] { UnitBuilder b = simpleUnit(); b.version = 0x81; return b.build(); }, 3 },
        { "minor version 2", [] { UnitBuilder b = simpleUnit(); b.version = 0x02; return b.build(); }, 4 },
        { "code size one too large", [] { return withCodeSize(simpleUnit().build(), 1); }, 5 },
        { "code size one too small", [] { return withCodeSize(simpleUnit().build(), -1); }, 5 },
        { "empty data", [] { return Bytes(); }, 7 },
        { "trailing bytes inside the code size", [] {
             // The extra byte follows the last function's code. With the size recomputed it counts
             // as part of the body, and the loader must tolerate it.
             Bytes u = simpleUnit().build();
             u.push_back(0xEE);
             return withCodeSize(u, 0);
         },
            0 },
        { "reserved constant type 7", [] { UnitBuilder b = simpleUnit(); b.entry({ 7 }); return b.build(); }, 6 },
        { "reserved constant type 8 in 1.0", [] { UnitBuilder b = simpleUnit(); b.version = 0; b.entry({ 8 }); return b.build(); }, 6 },
        { "no functions", [] { UnitBuilder b; b.integer(1); Bytes u = b.build(); return u; }, 7 },
        { "128 functions", [] {
             // 128 is the first count with the high bit of the count byte set (0x80). Just the
             // first function is named, so the name table stays valid.
             UnitBuilder b;
             for (int i = 0; i < 128; ++i)
                 b.function(i ? "" : "f", 0, 0, { 0x3B });
             return b.build();
         },
            7 },
        { "no function names", [] { UnitBuilder b; b.function("", 0, 0, { 0x3B }); return b.build(); }, 7 },
        { "string longer than the unit", [] {
             // A UTF-8 entry that claims 100000 bytes but brings one. The unit's own CodeSize is
             // still right, so the string length alone is at fault.
             UnitBuilder b = simpleUnit();
             Bytes entry { 4 };
             appendMultiByte(entry, 100000);
             entry.push_back('a');
             b.entry(entry);
             return b.build();
         },
            7 },
        { "more constants than bytes", [] {
             // Written by hand because the builder counts constants as it adds them. The body is
             // four bytes: two for the count 16000, one for character set 106 and a final zero,
             // far too few for that many constants.
             Bytes u { 0x01 };
             Bytes body;
             appendMultiByte(body, 16000);
             appendMultiByte(body, 106);
             body.push_back(0);
             appendMultiByte(u, uint32_t(body.size()));
             u.insert(u.end(), body.begin(), body.end());
             return u;
         },
            7 },
        { "second access domain", [] {
             UnitBuilder b = simpleUnit();
             b.string("example.com").pragma(0, { 1 }).pragma(0, { 1 });
             return b.build();
         },
            8 },
        { "second access path", [] {
             UnitBuilder b = simpleUnit();
             b.string("/cards").pragma(1, { 1 }).pragma(1, { 1 });
             return b.build();
         },
            9 },
        { "unknown pragma type", [] { UnitBuilder b = simpleUnit(); b.pragma(4, {}); return b.build(); }, 10 },
        { "pragma naming an integer", [] { UnitBuilder b = simpleUnit(); b.pragma(0, { 0 }); return b.build(); }, 11 },
        { "pragma index beyond the pool", [] { UnitBuilder b = simpleUnit(); b.pragma(2, { 5, 6 }); return b.build(); }, 11 },
        { "user agent property with scheme", [] {
             // Type 3 takes three indexes. The third is 0, the integer constant, where a string is
             // required.
             UnitBuilder b = simpleUnit();
             b.string("n").string("v").pragma(3, { 1, 2, 0 });
             return b.build();
         },
            11 },
        { "user agent properties", [] {
             // The accepted counterpart: type 2 with two string indexes and type 3 with three, all
             // naming strings.
             UnitBuilder b = simpleUnit();
             b.string("n").string("v").string("s").pragma(2, { 1, 2 }).pragma(3, { 1, 2, 3 });
             return b.build();
         },
            0 },
        { "name index beyond the functions", [] {
             // The unit has one function, index 0, so 1 is the first index out of range.
             UnitBuilder b = simpleUnit();
             b.names[0].second = 1;
             return b.build();
         },
            12 },
        { "name not an identifier", [] {
             UnitBuilder b = simpleUnit();
             b.names[0].first = "1f";
             return b.build();
         },
            13 },
        { "name longer than the unit", [] {
             UnitBuilder b = simpleUnit();
             Bytes u = b.build();
             // Counted from the end: five bytes of function (arguments, locals, size, two code
             // bytes), then the letter f, then its length byte, which is the one overwritten.
             u[u.size() - 7] = 200;
             return u;
         },
            13 },
        { "200 arguments and 57 locals", [] { UnitBuilder b; b.function("f", 200, 57, { 0x3B }); return b.build(); }, 14 },
        { "200 arguments and 56 locals", [] { UnitBuilder b; b.function("f", 200, 56, { 0x3B }); return b.build(); }, 0 },
        { "function code past the end", [] {
             UnitBuilder b;
             b.function("f", 0, 0, { 0x3B });
             Bytes u = b.build();
             // The last byte is the single code byte and the one before it is the code size, which
             // now claims 9.
             u[u.size() - 2] = 9;
             return u;
         },
            15 },
        { "unsupported character set", [] { UnitBuilder b = simpleUnit(); b.characterSet = 4000; b.raw(6, "ab"); return b.build(); }, 16 },
        { "invalid UTF-8", [] { UnitBuilder b = simpleUnit(); b.string("a\xC3"); return b.build(); }, 17 },
        { "four-byte UTF-8", [] { UnitBuilder b = simpleUnit(); b.string("\xF0\x9F\x98\x80"); return b.build(); }, 17 },
        { "overlong UTF-8", [] { UnitBuilder b = simpleUnit(); b.string("\xC0\xAF"); return b.build(); }, 17 },
        { "access domain of another site", [] {
             // The default card is on example.com, so a domain of other.org refuses it.
             UnitBuilder b = simpleUnit();
             b.string("other.org").pragma(0, { 1 });
             return b.build();
         },
            26 },
    };
    for (const LoadCase& c : cases)
        EXPECT_EQ(loadError(c.make()), c.error) << c.name;
}

TEST(WmlsLoader, OutOfMemoryAtEveryAllocation)
{
    UnitBuilder b = simpleUnit();
    b.string("text").string("example.com").pragma(0, { 2 });
    Bytes unit = b.build();
    FakeHost fallback;
    WMLSE_CALLBACKS callbacks = fallback.callbacks();
    QvbWmlsEngine* engine = QvbWmlsEngineCreate(&callbacks);
    int failures = 0;
    for (int32_t n = 0; n < 40; ++n) {
        // The engine is reused, so a 30 left by the previous round must not satisfy this round's
        // check.
        engine->error = 0;
        WmlsMemFailAfter(n);
        QvbWmlsUnit* loaded = QvbWmlsLoadWmlsc(engine, unit.data(), int32_t(unit.size()), "http://example.com/u.wmlsc");
        // The failure is switched off before anything else runs, so it touches the load alone.
        WmlsMemFailAfter(-1);
        if (loaded) {
            QvbWmlsFreeUnit(loaded);
            continue;
        }
        // A failed load must return null and report 30, whichever allocation was refused.
        ++failures;
        EXPECT_EQ(engine->error, 30) << "allocation " << n;
    }
    // Guards against a test that passes because nothing failed: at least eight rounds must have
    // hit an allocation.
    EXPECT_GE(failures, 8);
    QvbWmlsEngineRelease(engine);
}

TEST(WmlsLoader, StringConstantForms)
{
    struct StringCase {
        const char* name;
        std::function<UnitBuilder()> make;
        const char* expected;
    };
    // Adds the function that loads constant 1 and returns it. That is why each case first puts an
    // integer at index 0.
    auto returning = [](UnitBuilder b) {
        b.function("f", 0, 0, { 0x51, 0x3A });
        return b;
    };
    std::vector<StringCase> cases = {
        { "UTF-8", [&] { UnitBuilder b; b.integer(0).string("h\xC3\xA9"); return returning(b); }, "s:h\xC3\xA9" },
        { "external Latin-1", [&] { UnitBuilder b; b.characterSet = 4; b.integer(0).raw(6, "h\xE9"); return returning(b); }, "s:h\xC3\xA9" },
        { "external UTF-8", [&] { UnitBuilder b; b.characterSet = 106; b.integer(0).raw(6, "h\xC3\xA9"); return returning(b); }, "s:h\xC3\xA9" },
        { "external UCS-2 ends at a zero unit", [&] {
             // Units are read low byte first: a, b, zero, c. The text ends at the zero unit, so c
             // is dropped. The explicit length 8 keeps the embedded zeros in the std::string.
             UnitBuilder b;
             b.characterSet = 1000;
             b.integer(0).raw(6, std::string("a\0b\0\0\0c\0", 8));
             return returning(b);
         },
            "s:ab" },
        { "external UCS-2 stops at its length", [&] {
             // Three bytes hold one whole unit and a half. The half is dropped and must not be
             // completed with the first byte of the integer entry that follows.
             UnitBuilder b;
             b.characterSet = 1000;
             b.integer(0).raw(6, std::string("a\0b", 3)).integer(5);
             return returning(b);
         },
            "s:a" },
        { "1.0 16-bit string", [&] {
             // Here the high byte comes first: 0x0068 is h and 0x20AC is the euro sign.
             UnitBuilder b;
             b.version = 0x00;
             b.integer(0).raw(5, std::string("\0h\x20\xAC", 4));
             return returning(b);
         },
            "s:h\xE2\x82\xAC" },
        { "1.0 32-bit string", [&] {
             // A single big-endian value, 0x00010068. The expected h is its low 16 bits; the upper
             // half is discarded.
             UnitBuilder b;
             b.version = 0x00;
             b.integer(0).raw(6, std::string("\0\x01\0h", 4));
             return returning(b);
         },
            "s:h" },
        { "1.0 empty string", [&] {
             // Type 7 is the empty string in 1.0, while a 1.1 unit with that type is refused with
             // error 6. In 1.1 the empty string is type 5.
             UnitBuilder b;
             b.version = 0x00;
             b.integer(0).entry({ 7 });
             return returning(b);
         },
            "s:" },
        { "1.1 empty string", [&] { UnitBuilder b; b.integer(0).entry({ 5 }); return returning(b); }, "s:" },
    };
    Engine engine;
    for (const StringCase& c : cases)
        EXPECT_EQ(engine.call(c.make().build(), "f()"), c.expected) << c.name;
}

TEST(WmlsLoader, AccessDomainAndPath)
{
    struct AccessCase {
        const char* cardUrl;
        bool allowed;
    };
    // access.wmlsc: access domain "example.com" path "/cards".
    Bytes unit = readFixture("access.wmlsc");
    std::vector<AccessCase> cases = {
        { "http://example.com/cards/deck.wml", true },
        { "http://www.example.com/cards", true },
        { "http://a.b.example.com/cards/x/y.wml#c", true },
        { "http://badexample.com/cards/deck.wml", false },
        { "http://.example.com/cards/deck.wml", false },
        { "http://example.org/cards/deck.wml", false },
        { "http://example.com/cardsx/deck.wml", false },
        { "http://example.com/other/deck.wml", false },
    };
    for (const AccessCase& c : cases) {
        Engine engine;
        // The callback reads this field when the engine asks for the card, so it has to be set
        // before the call.
        engine.host.cardUrl = c.cardUrl;
        EXPECT_EQ(engine.call(unit, "hello()"), c.allowed ? "s:hello" : "error 26") << c.cardUrl;
    }
}

TEST(WmlsLoader, AccessPathWithoutDomainUsesTheUnitsHost)
{
    UnitBuilder b = simpleUnit();
    // The path "/" admits any card path, which leaves the host comparison to decide the outcome.
    b.string("/").pragma(1, { 1 });
    FakeHost host;
    host.cardUrl = "http://example.com/any/deck.wml";
    EXPECT_EQ(loadError(b.build(), &host, "http://example.com/lib/u.wmlsc"), 0);
    host.cardUrl = "http://elsewhere.com/any/deck.wml";
    EXPECT_EQ(loadError(b.build(), &host, "http://example.com/lib/u.wmlsc"), 26);
    // Without a card the callback returns null, and the access check must then refuse the unit.
    host.haveCard = false;
    EXPECT_EQ(loadError(b.build(), &host, "http://example.com/lib/u.wmlsc"), 26);
}
