// Hand-assembled functions for what a compiler does not emit: undefined opcodes, jumps at the
// edges of the code, operands past the end, bad indexes, non-finite constants, stack caps.
#include "WmlsTestSupport.h"

#include <gtest/gtest.h>

using namespace wmlstest;

namespace {

// A unit whose function "f" (one argument, two locals) runs `code`. Constants: 0 the integer 7,
// 1 a NaN float, 2 an infinite float, 3 the string "s".
Bytes unitWith(const Bytes& code, int functions = 1)
{
    UnitBuilder b;
    // The order of these calls fixes the constant indexes used in the tables: opcode 0x51 loads
    // the NaN and 0x53 the string.
    b.integer(7).floatBits(0x7FC00000u).floatBits(0x7F800000u).string("s");
    b.function("f", 1, 2, code);
    // The extra functions return 1 and have no name, so they can be reached by index alone. f is
    // function 0, and 0x61 calls the first extra one.
    for (int i = 1; i < functions; ++i)
        b.function("", 0, 0, { 0x15, 0x3A });
    return b.build();
}

// The defaults let most rows give just a name, the code and the expected text.
struct OpCase {
    const char* name;
    Bytes code;
    const char* expected;
    const char* call = "f(5)";
    int functions = 1;
};

} // namespace

TEST(WmlsOpcodes, HandAssembled)
{
    // Forward jumps count from the next instruction, backward jumps from the jump's own opcode. In
    // 81 3A 15 A2 the first byte skips the return at offset 1, 15 pushes 1, and A2 at offset 3
    // goes back 2 to that return, giving 1. f has variables 0 to 2, so 3 is the first bad index.
    // The stack cap row, 14 A1, pushes and jumps back 1 until the stack is full.
    std::vector<OpCase> cases = {
        { "undefined 0x00", { 0x00 }, "error 1024" },
        { "undefined 0x3D", { 0x3D }, "error 1024" },
        { "undefined 0x3F", { 0x3F }, "error 1024" },
        { "undefined 0x78", { 0x78 }, "error 1024" },
        { "undefined 0x7F", { 0x7F }, "error 1024" },
        { "falls off the end", { 0x14, 0x37 }, "s:" },
        { "empty function", {}, "s:" },
        { "argument comes back", { 0xE0, 0x3A }, "i:5" },
        { "locals start empty", { 0xE1, 0x3A }, "s:" },
        { "store and load a local", { 0x15, 0x42, 0xE2, 0x3A }, "i:1" },
        { "forward jump to the end returns", { 0x81, 0x14 }, "s:" },
        { "forward jump past the end", { 0x01, 0x05, 0x3A }, "error 21" },
        { "backward jump before the start", { 0x14, 0xA5 }, "error 21" },
        { "backward short jump", { 0x81, 0x3A, 0x15, 0xA2 }, "i:1" },
        { "backward jump", { 0x81, 0x3A, 0x15, 0x03, 0x02 }, "i:1" },
        { "wide backward jump", { 0x81, 0x3A, 0x15, 0x04, 0x00, 0x02 }, "i:1" },
        { "conditional backward jump", { 0x81, 0x3A, 0x16, 0x1A, 0x07, 0x03 }, "i:-1" },
        { "conditional jump on invalid", { 0x18, 0xC2, 0x15, 0x3A, 0x16, 0x3A }, "i:-1" },
        { "conditional jump on true", { 0x19, 0xC2, 0x15, 0x3A, 0x16, 0x3A }, "i:1" },
        { "wide forward jump", { 0x02, 0x00, 0x02, 0x15, 0x3A, 0x16, 0x3A }, "i:-1" },
        { "missing operand byte", { 0x0E }, "error 21" },
        { "half a wide operand", { 0x13, 0x00 }, "error 21" },
        { "CALL_LIB_W cut short", { 0x0B, 0x00, 0x00 }, "error 21" },
        { "CALL_URL cut short", { 0x0C, 0x03, 0x03 }, "error 21" },
        { "variable out of range", { 0x0E, 0x03, 0x3A }, "error 18" },
        { "store out of range", { 0x14, 0x0F, 0x09 }, "error 18" },
        { "constant out of range", { 0x12, 0x09, 0x3A }, "error 19" },
        { "wide constant out of range", { 0x13, 0x01, 0x00, 0x3A }, "error 19" },
        { "NaN constant is invalid", { 0x51, 0x3A }, "invalid" },
        { "infinite constant is invalid", { 0x52, 0x3A }, "invalid" },
        { "call of a missing function", { 0x61, 0x3A }, "error 1" },
        { "local call", { 0x61, 0x3A }, "i:1", "f(5)", 2 },
        { "library 7", { 0x0A, 0x00, 0x07, 0x3A }, "error 20" },
        { "function index beyond the library", { 0x0A, 0x0F, 0x00, 0x3A }, "error 20" },
        { "undefined crypto function", { 0x0A, 0x00, 0x06, 0x3A }, "error 1024" },
        { "library 512 is crypto", { 0x53, 0x14, 0x14, 0x53, 0x0B, 0x10, 0x02, 0x00, 0x3A }, "s:error:internalError" },
        { "library call without arguments", { 0x68, 0x00, 0x3A }, "error 27" },
        { "pop of an empty stack", { 0x37 }, "error 27" },
        { "return without a value", { 0x3A }, "error 27" },
        { "URL constant not a string", { 0x14, 0x0C, 0x00, 0x03, 0x00 }, "error 1" },
        { "function name not a string", { 0x0C, 0x03, 0x00, 0x00 }, "error 1" },
        { "CALL_URL arguments missing", { 0x0C, 0x03, 0x03, 0x05 }, "error 27" },
        { "operand stack cap", { 0x14, 0xA1 }, "error 29" },
        { "UMINUS of a float flips the sign", { 0xE0, 0x1F, 0x3A }, "f:-2.500000", "f(2.5)" },
        { "TYPEOF of a string constant", { 0x53, 0x38, 0x3A }, "i:2" },
        { "INCR_VAR_S of a string argument", { 0x70, 0xE0, 0x3A }, "i:6", "f('5')" },
        { "DECR_VAR", { 0x11, 0x00, 0xE0, 0x3A }, "i:4" },
    };
    for (OpCase& c : cases) {
        Engine engine;
        WMLSE_LIMITS limits {};
        // Some rows loop. If the expected error did not stop them, this limit would end the run
        // with a different error instead of letting the test hang.
        limits.maxInstructions = 100000;
        WMLSE_SetLimits(engine.context, &limits);
        EXPECT_EQ(engine.call(unitWith(c.code, c.functions), c.call), c.expected) << c.name;
    }
}

TEST(WmlsOpcodes, NonFiniteConstantSetsItsErrorAndContinues)
{
    Engine engine;
    EXPECT_EQ(engine.call(unitWith({ 0x51, 0x3A }), "f(1)"), "invalid");
    // The call completed, since call() gives a value text just for a finished run, yet the error
    // of the bad constant can still be read afterwards.
    EXPECT_EQ(engine.error(), 38);
}

TEST(WmlsOpcodes, BackwardJumpOfZeroRepeatsItself)
{
    Engine engine;
    WMLSE_LIMITS limits {};
    // A backward jump of 0 lands on its own opcode, so the loop has no other way out than the
    // instruction limit, reported as error 31.
    limits.maxInstructions = 5000;
    WMLSE_SetLimits(engine.context, &limits);
    EXPECT_EQ(engine.call(unitWith({ 0xA0 }), "f(1)"), "error 31");
}

TEST(WmlsOpcodes, DebugStopsAndResumesAfterTheInstruction)
{
    Engine engine;
    // 0x3C suspends the run. The two bytes after it return the argument, so the result 9 shows
    // that resuming goes on behind 0x3C with the variables intact; repeating the instruction would
    // suspend again.
    Bytes unit = unitWith({ 0x3C, 0xE0, 0x3A });
    EXPECT_EQ(engine.run(unit, "f(9)"), WMLSE_ERR_WAIT_UNIT);
    EXPECT_EQ(engine.context->cSEState, WMLSE_STATE_SUSPENDED);
    EXPECT_EQ(engine.resume(), WMLSE_OK);
    EXPECT_EQ(engine.result(), "i:9");
    EXPECT_EQ(engine.context->cSEState, WMLSE_STATE_IDLE);
}

TEST(WmlsOpcodes, NestedCallsStopAtTheCallStackLimit)
{
    // f(n): if n == 0 return 0 else return f(n - 1) + 1, all through CALL_S.
    Bytes code = { 0xE0, 0x14, 0x2D, 0xC2, 0x14, 0x3A, 0xE0, 0x1C, 0x60, 0x1B, 0x3A };
    UnitBuilder b;
    b.function("f", 1, 0, code);
    Bytes unit = b.build();
    Engine engine;
    // f(125) needs 126 nested frames, for n from 125 down to 0, and is the deepest call that fits.
    // f(126) needs one more and fails with 29, the code the full operand stack also gives.
    EXPECT_EQ(engine.call(unit, "f(125)"), "i:125");
    EXPECT_EQ(engine.call(unit, "f(126)"), "error 29");
}

TEST(WmlsOpcodes, VersionOneZeroLibraryCalls)
{
    // WMLBrowser.go takes a variable list first in 1.0 units; URL function 13 is escapeString.
    UnitBuilder b;
    // A version of 0 also makes the builder leave out the character set field.
    b.version = 0x00;
    b.string("a.wml").string("x=1&y=2").string("a b");
    // Loads constants 0 and 1, then calls a library function. The operand bytes after 0x0A are the
    // function index first and the library second: function 4 of library 2 here, function 13 of
    // library 3 below.
    b.function("go", 0, 0, { 0x50, 0x51, 0x0A, 0x02, 0x04, 0x3A });
    b.function("escape", 0, 0, { 0x52, 0x0A, 0x0D, 0x03, 0x3A });
    Bytes unit = b.build();
    Engine engine;
    EXPECT_EQ(engine.call(unit, "go()"), "s:");
    // Must be an ASSERT: back() on an empty vector is undefined, so the test has to stop here.
    ASSERT_FALSE(engine.host.log.empty());
    EXPECT_EQ(engine.host.log.back(), "go a.wml");
    EXPECT_EQ(engine.call(unit, "escape()"), "s:a%20b");
}
