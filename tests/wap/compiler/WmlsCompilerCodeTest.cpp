// Code generation: instruction forms by index and distance, jump forms at their limits,
// loop jumps, and what statements leave on the stack.
#include "WmlsCompileSupport.h"
#include "wap/wmlscr/WmlsUtils.h"

#include <gtest/gtest.h>

using namespace wmlstest;

namespace {

// The code of extern function f of a source.
Bytes codeOf(const std::string& source)
{
    int rc = 0;
    Bytes unit = compileSource(source, &rc);
    // ASSERT cannot be used here because it needs a function that returns void, so a failed
    // compile is recorded and the function still returns whatever code was loaded.
    EXPECT_EQ(rc, 0) << source;
    LoadedUnit loaded = loadUnit(unit);
    EXPECT_TRUE(loaded.ok) << source;
    return loaded.code["f"];
}

// A statement list of exactly `size` bytes: "a;" is two bytes, "a++;" one.
std::string bodyOf(int size)
{
    std::string body;
    // A size of 31 gives fifteen "a;" and one "a++;", so 30 + 1 bytes. The sum holds only while
    // `a` is a variable with a low index, whose load and increment take one byte each. The callers
    // make it the first parameter, index 0.
    for (int i = 0; i < size / 2; ++i)
        body += "a;";
    if (size % 2)
        body += "a++;";
    return body;
}

// Checks every instruction of the code decodes and every jump lands on an instruction.
void expectWellFormed(const Bytes& code)
{
    // The extra slot lets a target equal to the code size be looked up. No instruction starts
    // there, so it stays false and a jump past the last instruction fails the check.
    std::vector<bool> starts(code.size() + 1, false);
    std::vector<std::pair<size_t, long>> jumps;
    size_t at = 0;
    while (at < code.size()) {
        starts[at] = true;
        uint8_t op = code[at];
        uint32_t size = WmlsOpSize(op);
        // A zero size has to end the walk, since `at` would otherwise never advance.
        ASSERT_NE(size, 0u) << "opcode " << int(op) << " at " << at;
        long target = -1;
        // The short jumps keep a distance of 0 to 31 in the low five bits. Forward distances count
        // from the byte after the jump, backward ones from the jump's own first byte. So 0xC8 at
        // offset 1 goes to 1 + 1 + 8 = 10, and 0xA9 at offset 9 goes back to 0. The longer forms
        // follow the same rule with one or two operand bytes, the high byte first.
        if ((op & 0xE0) == 0x80 || (op & 0xE0) == 0xC0)
            target = long(at + 1 + (op & 0x1F));
        else if ((op & 0xE0) == 0xA0)
            target = long(at) - (op & 0x1F);
        else if (op == WMLS_OP_JUMP_FW || op == WMLS_OP_TJUMP_FW)
            target = long(at + 2 + code[at + 1]);
        else if (op == WMLS_OP_JUMP_BW)
            target = long(at) - code[at + 1];
        else if (op == WMLS_OP_JUMP_FW_W || op == WMLS_OP_TJUMP_FW_W)
            target = long(at + 3 + (code[at + 1] << 8 | code[at + 2]));
        else if (op == WMLS_OP_JUMP_BW_W)
            target = long(at) - (code[at + 1] << 8 | code[at + 2]);
        if (target >= 0)
            jumps.push_back({ at, target });
        at += size;
    }
    // The last instruction must end exactly at the end of the code, with none of its operands cut
    // off.
    ASSERT_EQ(at, code.size());
    // Targets are checked after the walk, because a forward jump points at an instruction whose
    // start is not yet marked when the jump is read.
    for (auto& j : jumps)
        EXPECT_TRUE(j.second >= 0 && size_t(j.second) <= code.size() && starts[j.second]) << "jump at " << j.first;
}

} // namespace

TEST(WmlsCodeGeneration, StatementsAndEpilogue)
{
    struct Case {
        const char* body;
        Bytes code;
    };
    // Parameter `a` is variable 0 and `x` is variable 1, so 0xE0 and 0xE1 load them, 0x40 and 0x41
    // store them. A store takes its value off the stack, which is why `x = a = 0` loads `a` again.
    // In `a && x` the jump 0xC2 at offset 2 lands on the POP at offset 5, so both paths leave one
    // value to drop. A break or continue keeps the three-byte form even for distance 0, as in the
    // for loop with only a continue.
    const Case cases[] = {
        { "", { WMLS_OP_RETURN_ES } },
        { "return a;", { 0xE0, WMLS_OP_RETURN, WMLS_OP_RETURN_ES } },
        { "return;", { WMLS_OP_RETURN_ES, WMLS_OP_RETURN_ES } },
        { "x = 5;", { 0x50, 0x41, WMLS_OP_RETURN_ES } },
        { "x = a = 0;", { WMLS_OP_CONST_0, 0x40, 0xE0, 0x41, WMLS_OP_RETURN_ES } },
        { "x += 1;", { WMLS_OP_CONST_1, WMLS_OP_ADD_ASG, 1, WMLS_OP_RETURN_ES } },
        { "x -= -1;", { WMLS_OP_CONST_M1, WMLS_OP_SUB_ASG, 1, WMLS_OP_RETURN_ES } },
        { "x *= a;", { 0xE1, 0xE0, WMLS_OP_MUL, 0x41, WMLS_OP_RETURN_ES } },
        { "x++;", { 0x71, WMLS_OP_RETURN_ES } },
        { "++x;", { 0x71, WMLS_OP_RETURN_ES } },
        { "x--;", { WMLS_OP_DECR_VAR, 1, WMLS_OP_RETURN_ES } },
        { "a;", { 0xE0, WMLS_OP_POP, WMLS_OP_RETURN_ES } },
        { "x = a++;", { 0xE0, 0x70, 0x41, WMLS_OP_RETURN_ES } },
        { "x = ++a;", { 0x70, 0xE0, 0x41, WMLS_OP_RETURN_ES } },
        { "a && x;", { 0xE0, WMLS_OP_SCAND, 0xC2, 0xE1, WMLS_OP_TOBOOL, WMLS_OP_POP, WMLS_OP_RETURN_ES } },
        { "a || x;", { 0xE0, WMLS_OP_SCOR, 0xC2, 0xE1, WMLS_OP_TOBOOL, WMLS_OP_POP, WMLS_OP_RETURN_ES } },
        { "x = a ? 1 : 0;", { 0xE0, 0xC2, WMLS_OP_CONST_1, 0x81, WMLS_OP_CONST_0, 0x41, WMLS_OP_RETURN_ES } },
        { "if (a) x; else a;", { 0xE0, 0xC3, 0xE1, WMLS_OP_POP, 0x82, 0xE0, WMLS_OP_POP, WMLS_OP_RETURN_ES } },
        { "x = typeof a + isvalid -a;", { 0xE0, WMLS_OP_TYPEOF, 0xE0, WMLS_OP_UMINUS, WMLS_OP_ISVALID, WMLS_OP_ADD, 0x41, WMLS_OP_RETURN_ES } },
        { "x = !~+a;", { 0xE0, WMLS_OP_CONST_0, WMLS_OP_SUB, WMLS_OP_B_NOT, WMLS_OP_NOT, 0x41, WMLS_OP_RETURN_ES } },
        { "x = true; x = false; x = invalid;", { WMLS_OP_CONST_TRUE, 0x41, WMLS_OP_CONST_FALSE, 0x41, WMLS_OP_CONST_INVALID, 0x41, WMLS_OP_RETURN_ES } },
        { "String.elementAt(a, 0, x);", { 0xE0, WMLS_OP_CONST_0, 0xE1, 0x6F, 2, WMLS_OP_POP, WMLS_OP_RETURN_ES } },
        { "String.removeAt(a, 0, x);", { 0xE0, WMLS_OP_CONST_0, 0xE1, WMLS_OP_CALL_LIB, 8, 2, WMLS_OP_POP, WMLS_OP_RETURN_ES } },
        { "Dialogs.alert(a);", { 0xE0, 0x6A, 5, WMLS_OP_POP, WMLS_OP_RETURN_ES } },
        // The while loop: condition, TJUMP over body and back jump, body, back jump to the condition.
        { "while (a) { if (x) break; a; }", { 0xE0, 0xC8, 0xE1, 0xC3, WMLS_OP_JUMP_FW_W, 0, 3, 0xE0, WMLS_OP_POP, 0xA9, WMLS_OP_RETURN_ES } },
        { "while (a) { if (x) continue; a; }", { 0xE0, 0xC8, 0xE1, 0xC3, WMLS_OP_JUMP_BW_W, 0, 4, 0xE0, WMLS_OP_POP, 0xA9, WMLS_OP_RETURN_ES } },
        // The for loop: a continue goes forward to the increment.
        { "for (x = 0; x < a; x++) continue;", { WMLS_OP_CONST_0, 0x41, 0xE1, 0xE0, WMLS_OP_LT, 0xC5, WMLS_OP_JUMP_FW_W, 0, 0, 0x71, 0xA8, WMLS_OP_RETURN_ES } },
        { "for (;;) break;", { WMLS_OP_JUMP_FW_W, 0, 1, 0xA3, WMLS_OP_RETURN_ES } },
    };
    for (const Case& c : cases) {
        Bytes code = codeOf(std::string("extern function f(a) { var x; ") + c.body + " }");
        EXPECT_EQ(code, c.code) << c.body;
        expectWellFormed(code);
    }
}

TEST(WmlsCodeGeneration, IndexForms)
{
    // Variable v (the last of count) read, stored and incremented: the short forms end at
    // 31, 15 and 7.
    struct Case {
        int index;
        Bytes code;
    };
    // The short forms add the index to a base: 0xE0 for loads, 0x40 for stores, 0x70 for
    // increments. Index 16 still loads as 0xF0, but its store already needs an operand byte.
    const Case cases[] = {
        { 7, { 0xE7, 0x47, 0x77 } },
        { 8, { 0xE8, 0x48, WMLS_OP_INCR_VAR, 8 } },
        { 15, { 0xEF, 0x4F, WMLS_OP_INCR_VAR, 15 } },
        { 16, { 0xF0, WMLS_OP_STORE_VAR, 16, WMLS_OP_INCR_VAR, 16 } },
        { 31, { 0xFF, WMLS_OP_STORE_VAR, 31, WMLS_OP_INCR_VAR, 31 } },
        { 32, { WMLS_OP_LOAD_VAR, 32, WMLS_OP_STORE_VAR, 32, WMLS_OP_INCR_VAR, 32 } },
        { 255, { WMLS_OP_LOAD_VAR, 255, WMLS_OP_STORE_VAR, 255, WMLS_OP_INCR_VAR, 255 } },
    };
    for (const Case& c : cases) {
        std::string source = "extern function f() {";
        // Variables are numbered in the order declared, so the last one gets c.index. A
        // declaration without a value emits no code, so the expected bytes hold only the two
        // statements and the epilogue.
        for (int i = 0; i <= c.index; ++i)
            source += " var v" + std::to_string(i) + ";";
        std::string v = "v" + std::to_string(c.index);
        Bytes code = codeOf(source + " " + v + " = " + v + "; " + v + "++; }");
        Bytes expected = c.code;
        expected.push_back(WMLS_OP_RETURN_ES);
        EXPECT_EQ(code, expected) << c.index;
    }

    // Constants 15 and 16 and local functions 7 and 8 switch to the long forms.
    std::string source = "extern function f() { var x;";
    // The values 100 to 116 are all different and none is 0, 1 or -1, which have opcodes of their
    // own, so they fill pool entries 0 to 16.
    for (int i = 0; i < 17; ++i)
        source += " x = " + std::to_string(100 + i) + ";";
    Bytes code = codeOf(source + " }");
    // Sixteen assignments take two bytes each, the seventeenth takes three because its load has an
    // operand, and the epilogue takes one: 36 bytes. The size is asserted first so that the
    // indexing below stays in range.
    ASSERT_EQ(code.size(), 2u * 16 + 3 + 1);
    EXPECT_EQ(code[30], 0x5F);
    EXPECT_EQ(code[32], WMLS_OP_LOAD_CONST);
    EXPECT_EQ(code[33], 16);

    std::string calls;
    // The nine functions come before f in the source, so g0 to g8 have the indexes 0 to 8. Even an
    // empty function leaves a result, which the caller has to pop.
    for (int i = 0; i < 9; ++i)
        calls += " function g" + std::to_string(i) + "() { }";
    code = codeOf(calls + " extern function f() { g0(); g7(); g8(); }");
    EXPECT_EQ(code, (Bytes { 0x60, WMLS_OP_POP, 0x67, WMLS_OP_POP, WMLS_OP_CALL, 8, WMLS_OP_POP, WMLS_OP_RETURN_ES }));

    code = codeOf("use url ext \"http://h/lib.wmlsc\"; extern function f() { return ext#g(1, 2); }");
    // The argument 1 has its own opcode, while 2 is a pool constant, index 3, loaded as 0x53.
    // CALL_URL then takes the constant index of the address, that of the function name, and the
    // argument count.
    EXPECT_EQ(code, (Bytes { WMLS_OP_CONST_1, 0x53, WMLS_OP_CALL_URL, 1, 2, 2, WMLS_OP_RETURN, WMLS_OP_RETURN_ES }));
}

TEST(WmlsCodeGeneration, JumpFormsSwitchAtTheirDistances)
{
    // Forward: if (a) body; the TJUMP skips exactly the body.
    struct Forward {
        int body;
        Bytes jump;
    };
    const Forward forward[] = {
        { 31, { 0xDF } },
        { 32, { WMLS_OP_TJUMP_FW, 32 } },
        { 255, { WMLS_OP_TJUMP_FW, 255 } },
        { 256, { WMLS_OP_TJUMP_FW_W, 1, 0 } },
        { 300, { WMLS_OP_TJUMP_FW_W, 1, 44 } },
    };
    for (const Forward& f : forward) {
        Bytes code = codeOf("extern function f(a) { if (a) { " + bodyOf(f.body) + " } }");
        // One byte loads the condition and one is the epilogue. For a body of 31 the total is 1 +
        // 1 + 31 + 1 = 34.
        ASSERT_EQ(code.size(), 1 + f.jump.size() + f.body + 1) << f.body;
        EXPECT_EQ(Bytes(code.begin() + 1, code.begin() + 1 + f.jump.size()), f.jump) << f.body;
        expectWellFormed(code);
    }
    // Unconditional forward: the else branch skipped by the end of the then branch.
    for (const Forward& f : forward) {
        Bytes code = codeOf("extern function f(a) { if (a) a; else { " + bodyOf(f.body) + " } }");
        Bytes jump = f.jump;
        // The distance bytes are the same as for the conditional jump, so only the opcode is
        // replaced; for 31 it becomes 0x9F. The jump sits at offset 4, after the load, a one-byte
        // TJUMP and the two bytes of "a;".
        jump[0] = jump.size() == 1 ? uint8_t(0x80 | f.body) : jump.size() == 2 ? uint8_t(WMLS_OP_JUMP_FW)
                                                                               : uint8_t(WMLS_OP_JUMP_FW_W);
        EXPECT_EQ(Bytes(code.begin() + 4, code.begin() + 4 + jump.size()), jump) << f.body;
        expectWellFormed(code);
    }
    // Backward: for (;;) body; the back jump goes to the body's first byte.
    struct Backward {
        int body;
        Bytes jump;
    };
    const Backward backward[] = {
        { 31, { 0xBF } },
        { 32, { WMLS_OP_JUMP_BW, 32 } },
        { 255, { WMLS_OP_JUMP_BW, 255 } },
        { 256, { WMLS_OP_JUMP_BW_W, 1, 0 } },
    };
    for (const Backward& b : backward) {
        Bytes code = codeOf("extern function f(a) { for (;;) { " + bodyOf(b.body) + " } }");
        // With no condition the body starts at offset 0, so the back jump's own offset equals both
        // the body size and the distance.
        ASSERT_EQ(code.size(), b.body + b.jump.size() + 1) << b.body;
        EXPECT_EQ(Bytes(code.begin() + b.body, code.end() - 1), b.jump) << b.body;
    }
    // A loop whose condition jump and back jump grow together stays consistent at every size.
    for (int body = 20; body < 300; ++body) {
        Bytes code = codeOf("extern function f(a) { while (a) { " + bodyOf(body) + " } }");
        expectWellFormed(code);
    }
    // Beyond 16 bits a jump cannot be encoded.
    EXPECT_EQ(compileResult("extern function f(a) { if (a) { " + bodyOf(70000) + " } }"), -4);
}

TEST(WmlsCodeGeneration, LoopJumpsWithManyVariables)
{
    // Variables 16 and 17 load as the bytes 0xF0 and 0xF1; they stay loads inside loops.
    std::string source = "extern function f(n) {";
    for (int i = 0; i < 17; ++i)
        source += " var v" + std::to_string(i) + " = " + std::to_string(i) + ";";
    source += " var s = 0; while (n > 0) { n--; s += v15 + v16; if (s > 100) break; } return s; }";
    int rc = 0;
    Bytes unit = compileSource(source, &rc);
    ASSERT_EQ(rc, 0);
    Engine engine;
    // Each pass adds 15 + 16 = 31, so s goes 31, 62, 93, 124 and the fourth pass breaks, long
    // before n reaches 0. A load taken for something else would change the sum.
    EXPECT_EQ(engine.call(unit, "f(10)"), "i:124");
}
