// Compilation units made by the wmlsc compiler, run through the controller: each call text
// with the result it must give.
#include "WmlsTestSupport.h"

#include <gtest/gtest.h>

using namespace wmlstest;

namespace {

// The expected text starts with the type: i, f, s or b and a colon. A bare "invalid" is a script
// value, so the run itself succeeded. "error N" is a run ended by a script error, and "result N"
// one that ended with another code, as exit and abort do.
struct Case {
    // In these literals a \x escape takes in every hex digit that follows it, so a letter from a
    // to f straight after one would need a split literal.
    const char* call;
    const char* expected;
};

// All rows share one engine and run in order. A row therefore sees what earlier rows left behind,
// such as a variable set before it is read, and a good result after an error row shows that the
// context recovered.
void runTable(const char* fixture, const std::vector<Case>& cases)
{
    Bytes unit = readFixture(fixture);
    // ASSERT returns from this helper only, not from the calling test, and it works here because
    // the function returns void. The rows use EXPECT so that one wrong result does not hide the
    // rest.
    ASSERT_FALSE(unit.empty()) << fixture;
    Engine engine;
    for (const Case& c : cases)
        EXPECT_EQ(engine.call(unit, c.call), c.expected) << fixture << ": " << c.call;
}

} // namespace

// Integer results that do not fit 32 bits become invalid instead of wrapping: 65536 * 65536 is
// 2^32, and -2147483648 divided by -1 would be 2147483648. Floats are bounded too, as 3e38 * 10
// passes the single-precision top of about 3.4e38. Integer division cuts toward zero and the
// remainder takes the sign of the left side, so -7 by 2 gives -3 and -1.
TEST(WmlsFixtures, Operators)
{
    // Shift counts of 32 and more are valid and push every bit out: shl(1, 32) is 0, while shr(-8,
    // 40) keeps the sign and gives -1. shrz(-8, 1) fills with zero, so FFFFFFF8 becomes 7FFFFFFC,
    // or 2147483644. One string operand makes a comparison textual: 2 is not less than '10'
    // because "2" sorts after "1". The logical operators stop at a deciding left side, so
    // land(false, invalid) is false but land(invalid, true) is invalid.
    runTable("ops.wmlsc",
        {
            { "add(1, 2)", "i:3" },
            { "add('a', 1)", "s:a1" },
            { "add(1, 1.5)", "f:2.500000" },
            { "add(2147483647, 1)", "invalid" },
            { "add(invalid, 1)", "invalid" },
            { "add(true, 1)", "i:2" },
            { "sub(5, 7)", "i:-2" },
            { "sub('5', 2)", "i:3" },
            { "sub(-2147483648, 1)", "invalid" },
            { "mul('2', 3)", "i:6" },
            { "mul(65536, 65536)", "invalid" },
            { "mul(1.5, 2)", "f:3.000000" },
            { "mul(3e38, 10)", "invalid" },
            { "fdiv(1, 0)", "invalid" },
            { "fdiv(1.0, 0.0)", "invalid" },
            { "fdiv(1, 1e-40)", "invalid" },
            { "fdiv(7, 2)", "f:3.500000" },
            { "idiv(7, 2)", "i:3" },
            { "idiv(-7, 2)", "i:-3" },
            { "idiv(7, 0)", "invalid" },
            { "idiv(-2147483648, -1)", "invalid" },
            { "rem(7, -2)", "i:1" },
            { "rem(-7, 2)", "i:-1" },
            { "rem(-2147483648, -1)", "invalid" },
            { "rem(5, 0)", "invalid" },
            { "band(12, 10)", "i:8" },
            { "bor(12, 10)", "i:14" },
            { "bxor(12, 10)", "i:6" },
            { "bnot(0)", "i:-1" },
            { "band(1.5, 1)", "i:1" },
            { "band(1e10, 1)", "invalid" },
            { "shl(1, 32)", "i:0" },
            { "shl(1, 31)", "i:-2147483648" },
            { "shr(-8, 40)", "i:-1" },
            { "shrz(-8, 40)", "i:0" },
            { "shrz(-8, 1)", "i:2147483644" },
            { "shrz(-8, 0)", "i:-8" },
            { "shl(1, -1)", "invalid" },
            { "shl(1, 1.5)", "invalid" },
            { "eq(1, 1.0)", "b:true" },
            { "eq('a', 'a')", "b:true" },
            { "lt('a', 'b')", "b:true" },
            { "lt(2, '10')", "b:false" },
            { "le(3, 3)", "b:true" },
            { "gt(invalid, 1)", "invalid" },
            { "ne(1, 2)", "b:true" },
            { "ge(2.5, 2)", "b:true" },
            { "neg(-2147483648)", "invalid" },
            { "neg(2.5)", "f:-2.500000" },
            { "neg('3')", "i:-3" },
            { "lnot(true)", "b:false" },
            { "lnot(0)", "b:true" },
            { "lnot(invalid)", "invalid" },
            { "land(true, false)", "b:false" },
            { "land(false, invalid)", "b:false" },
            { "land(invalid, true)", "invalid" },
            { "land(true, 3)", "b:true" },
            { "lor(false, 0)", "b:false" },
            { "lor(true, invalid)", "b:true" },
            { "lor(invalid, true)", "invalid" },
            { "type(1)", "i:0" },
            { "type(1.5)", "i:1" },
            { "type('a')", "i:2" },
            { "type(true)", "i:3" },
            { "type(invalid)", "i:4" },
            { "valid(invalid)", "b:false" },
            { "valid(0)", "b:true" },
            { "incr(2147483647)", "invalid" },
            { "incr(1.5)", "f:2.500000" },
            { "incr('x')", "invalid" },
            { "decr(0)", "i:-1" },
            { "addAssign('a', 1)", "s:a1" },
            { "subAssign(5, '2')", "i:3" },
            { "cond(0)", "s:no" },
            { "cond('x')", "s:yes" },
            { "nothing()", "s:" },
            { "constants()", "f:132639.500000" },
            { "invalidConstant()", "invalid" },
        });
}

// Several rows sit on either side of a limit. 13 factorial is 6227020800, too large for 32 bits,
// so it is invalid and not an error. nest(124) passes and nest(125) meets the default frame limit
// with error 29. grow(20) gives 2^20, and one step more ends with error 32.
TEST(WmlsFixtures, Programs)
{
    // The call text is parsed as well: a comma inside quotes does not split arguments and spaces
    // around the brackets are ignored. A wrong argument count and an unclosed quote both give
    // error 23, an unknown function error 24.
    runTable("programs.wmlsc",
        {
            { "factorial(10)", "i:3628800" },
            { "factorial(13)", "invalid" },
            { "sumTo(100)", "i:5050" },
            { "repeat('ab', 3)", "s:ababab" },
            { "repeat(\"a,b\", 2)", "s:a,ba,b" },
            { "fib(20)", "i:6765" },
            { "firstOver(50)", "i:8" },
            { "nest(124)", "i:124" },
            { "nest(125)", "error 29" },
            { "grow(20)", "i:1048576" },
            { "grow(21)", "error 32" },
            { "unicode()", "s:caf\xc3\xa9 \xe2\x82\xac" },
            { "missing()", "error 24" },
            { "fib(1, 2)", "error 23" },
            { "fib('1)", "error 23" },
            { "fib  (  3  )", "i:2" },
        });
}

// Positions outside the text are mostly clamped: subString from -2 starts at 0, elementAt 9 gives
// the last element and insertAt 5 appends. charAt(-1) gives an empty string instead. An empty
// separator is invalid, but an empty source counts as one element. Lengths are in characters, so
// the two bytes C3 A9 count once. round takes halves upward, making -2.5 into -2, and max(3, 3.0)
// keeps the first argument and its type on a tie.
TEST(WmlsFixtures, Libraries)
{
    // escape writes the character code, not the UTF-8 bytes: U+00FC becomes %fc, and U+20AC is
    // invalid because it needs more than two hex digits. The %00 round trip shows that a zero
    // character does not cut a string short. In format, precision on %d is a minimum digit count,
    // so -7 gives -007 and a zero with %.0d gives no digits. resolve with '../g' drops "d;p" and
    // then "c/", leaving /b/g.
    runTable("lib.wmlsc",
        {
            { "abs(-5)", "i:5" },
            { "abs(-2147483648)", "i:-2147483648" },
            { "abs(-2.5)", "f:2.500000" },
            { "abs('x')", "invalid" },
            { "min(5, 2.5)", "f:2.500000" },
            { "max(3, 3.0)", "i:3" },
            { "min('1', '2')", "i:1" },
            { "parseInt(' 12abc')", "i:12" },
            { "parseInt('abc')", "invalid" },
            { "parseInt('-7')", "i:-7" },
            { "parseFloat(' 2.5e1x')", "f:25.000000" },
            { "parseFloat('x')", "invalid" },
            { "parseFloat('3')", "f:3.000000" },
            { "parseFloat('-.5')", "f:-0.500000" },
            { "parseFloat('1e39')", "invalid" },
            { "parseFloat('0000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001.5')", "f:1.500000" },
            { "isInt('12')", "b:true" },
            { "isInt('x')", "b:false" },
            { "isInt(invalid)", "invalid" },
            { "isFloat('1.5')", "b:true" },
            { "maxInt()", "i:2147483647" },
            { "minInt()", "i:-2147483648" },
            { "hasFloat()", "b:true" },
            { "characterSet()", "i:106" },
            { "random(0)", "i:0" },
            { "random(-1)", "invalid" },
            { "random(invalid)", "invalid" },
            { "seed(5)", "s:" },
            { "exitWith(1)", "result -21" },
            { "abortWith('x')", "result -22" },
            { "fint(-2.7)", "i:-2" },
            { "fint(7)", "i:7" },
            { "fint('3e9')", "invalid" },
            { "floor(-2.5)", "i:-3" },
            { "ceil(2.1)", "i:3" },
            { "round(2.5)", "i:3" },
            { "round(-2.5)", "i:-2" },
            { "pow(0, -1)", "invalid" },
            { "pow(-8, 0.5)", "invalid" },
            { "pow(-8, 2)", "f:64.000000" },
            { "pow(2, 200)", "invalid" },
            { "sqrt(4)", "f:2.000000" },
            { "sqrt(-1)", "invalid" },
            { "maxFloat()", "f:3.40282347E+38" },
            { "minFloat()", "f:1.17549435E-38" },
            { "length('h\xc3\xa9llo')", "i:5" },
            { "isEmpty('')", "b:true" },
            { "charAt('abc', 1)", "s:b" },
            { "charAt('abc', -1)", "s:" },
            { "charAt('abc', 1.7)", "s:b" },
            { "subString('hello', 1, 3)", "s:ell" },
            { "subString('hello', -2, 2)", "s:he" },
            { "subString('hello', 1, 0)", "s:" },
            { "subString('hello', 3, 10)", "s:lo" },
            { "find('hello', 'l')", "i:2" },
            { "find('hello', '')", "invalid" },
            { "find('hello', 'z')", "i:-1" },
            { "replace('aXbXc', 'X', '--')", "s:a--b--c" },
            { "replace('a', '', 'x')", "invalid" },
            { "elements('', ' ')", "i:1" },
            { "elements('a b c', ' ')", "i:3" },
            { "elements('a', '')", "invalid" },
            { "elementAt('a b c', 1, ' ')", "s:b" },
            { "elementAt('a b c', 9, ' ')", "s:c" },
            { "elementAt('a b c', -1, ' ')", "s:a" },
            { "removeAt('a b c', 1, ' ')", "s:a c" },
            { "removeAt('a b c', 2, ' ')", "s:a b" },
            { "replaceAt('a b c', 'X', 1, ' ')", "s:a X c" },
            { "insertAt('a b c', 'X', 1, ' ')", "s:a X b c" },
            { "insertAt('a b c', 'X', 5, ' ')", "s:a b c X" },
            { "insertAt('', 'X', 0, ' ')", "s:X" },
            { "squeeze('a\t  b  c')", "s:a\tb c" },
            { "trim('  x  ')", "s:x" },
            { "compare('a', 'b')", "i:-1" },
            { "compare('b', 'a')", "i:1" },
            { "compare('a', 'a')", "i:0" },
            { "toString(invalid)", "s:invalid" },
            { "toString(2.5)", "s:2.500000" },
            { "toString(12)", "s:12" },
            { "format('%5.2f', 3.14159)", "s: 3.14" },
            { "format('%d items', 7)", "s:7 items" },
            { "format('%.3d', -7)", "s:-007" },
            { "format('[%.0d]', 0)", "s:[]" },
            { "format('%s!', 'hi')", "s:hi!" },
            { "format('%.2s', 'hello')", "s:he" },
            { "format('100%% %d', 1)", "s:100% 1" },
            { "format('%x', 1)", "invalid" },
            { "format('%f', 0)", "s:0.000000" },
            { "format('%.1f', 9.96)", "s:10.0" },
            { "isValid('http://w.hst.com/script#func()')", "b:true" },
            { "isValid('experimental?://www.host.com/cont>')", "b:false" },
            { "isValid('../common#test()')", "b:true" },
            { "getScheme('http://www.host.com:8080/path/index.wml;3;2?x=1#fragment')", "s:http" },
            { "getHost('http://www.host.com:8080/path/index.wml;3;2?x=1#fragment')", "s:www.host.com" },
            { "getPort('http://www.host.com:8080/path/index.wml;3;2?x=1#fragment')", "s:8080" },
            { "getPath('http://www.host.com:8080/path/index.wml;3;2?x=1#fragment')", "s:/path/index.wml" },
            { "getParameters('http://www.host.com:8080/path/index.wml;3;2?x=1#fragment')", "s:3;2" },
            { "getQuery('http://www.host.com:8080/path/index.wml;3;2?x=1#fragment')", "s:x=1" },
            { "getFragment('http://www.host.com:8080/path/index.wml;3;2?x=1#fragment')", "s:fragment" },
            { "getPort('http://h/')", "s:" },
            { "getHost('http://bad host/')", "invalid" },
            { "getBase()", "s:http://example.com/cards/lib.wmlsc" },
            { "getReferer()", "s:deck.wml#main" },
            { "resolve('http://a/b/c/d;p?q', '../g')", "s:http://a/b/g" },
            { "resolve('http://a/b/c', 'http://x/y')", "s:http://x/y" },
            { "resolve('http://a/b/c/', './g/../h')", "s:http://a/b/c/h" },
            { "resolve('http://A.com:80/a', 'b')", "s:http://a.com/b" },
            { "resolve('http://a/b/c', '?y')", "s:http://a/b/c?y" },
            { "resolve('http://a/b', 'bad url')", "invalid" },
            { "escape('a b/\xc3\xbc')", "s:a%20b%2f%fc" },
            { "escape('\xe2\x82\xac')", "invalid" },
            { "unescape('a%20b')", "s:a b" },
            { "unescape('%41%62')", "s:Ab" },
            { "roundTrip('a%00b%FF')", "s:a%00b%ff" },
            { "unescape('abc%')", "invalid" },
            { "unescape('%4')", "invalid" },
            { "getVar('var')", "invalid" },
            { "getVar('unset')", "s:" },
            { "setVar('x', 'a\x01')", "invalid" },
            { "setVar('9x', 'a')", "invalid" },
            { "setVar('x', 'v')", "b:true" },
            { "getVar('x')", "s:v" },
            { "currentCard()", "s:deck.wml#main" },
            { "sign('text', 0, 1, 'key')", "s:error:internalError" },
            { "sign(1, 0, 1, 'key')", "invalid" },
        });
}

// The upper bound is part of the range, so random(10) may return 10 as well as 0.
TEST(WmlsFixtures, RandomStaysInRange)
{
    Bytes unit = readFixture("lib.wmlsc");
    Engine engine;
    for (int i = 0; i < 50; ++i) {
        ASSERT_EQ(engine.run(unit, "random(10)"), WMLSE_OK);
        // Read straight from the engine, and the type is asserted first because the integer member
        // means nothing for another type.
        const QvbWmlsValue& v = engine.context->pEngine->result;
        ASSERT_EQ(v.type, WMLS_TYPE_INTEGER);
        EXPECT_GE(v.v.i, 0);
        EXPECT_LE(v.v.i, 10);
    }
    // The largest argument is the edge case: 0 to 2147483647 is 2^31 values, one more than a
    // signed 32-bit count can hold. The value is unpredictable, so only the type prefix is
    // compared.
    EXPECT_EQ(engine.call(unit, "random(2147483647)").substr(0, 2), "i:");
}

TEST(WmlsFixtures, InstructionBudgetEndsAnEndlessLoop)
{
    Bytes unit = readFixture("programs.wmlsc");
    Engine engine;
    WMLSE_LIMITS limits {};
    limits.maxInstructions = 100000;
    ASSERT_EQ(WMLSE_SetLimits(engine.context, &limits), 0);
    EXPECT_EQ(engine.call(unit, "spin()"), "error 31");
    // The loop stops at exactly the budget, with no instruction beyond it.
    EXPECT_EQ(engine.context->pEngine->instructionsExecuted, 100000u);
    // The spent budget must not carry over: the next run in the same context, under the same
    // limit, finishes with 55.
    EXPECT_EQ(engine.call(unit, "sumTo(10)"), "i:55");
}
