// The WMLScript compiler end to end: sources compiled and run through the controller, the
// compile errors, the lexer's literal and sign rules, source character sets.
#include "WmlsCompileSupport.h"

#include <gtest/gtest.h>

using namespace wmlstest;

namespace {

std::string compileAndCall(const std::string& source, const std::string& call)
{
    int rc = 0;
    Bytes unit = compileSource(source, &rc);
    // A compile failure comes back as text that matches no expected result, so it shows its code
    // in the failed comparison.
    if (rc)
        return "compile " + std::to_string(rc);
    Engine engine;
    return engine.call(unit, call);
}

} // namespace

TEST(WmlsCompiler, CompiledSourcesRun)
{
    for (const RunCase& c : runCases())
        EXPECT_EQ(compileAndCall(c.source, c.call), c.expected) << c.source << " / " << c.call;
}

TEST(WmlsCompiler, ErrorCodes)
{
    struct ErrorCase {
        const char* source;
        int expected;
    };
    const ErrorCase cases[] = {
        { "extern function f() { return String.length(1, 2); }", -100 },
        { "function g(a) { return a; } extern function f() { return g(1, 2); }", -100 },
        { "extern function f() { return g(1) + g(1, 2); } function g(a) { return a; }", -100 },
        { "extern function f() { return g(1); } function g(a, b) { return a; }", -100 },
        { "extern function f() { return Crypto.signText('a', 1, 2, 'b'); }", -101 },
        { "extern function f() { return Lang.nothing(); }", -101 },
        { "extern function f() { return (1 + 2; }", -102 },
        { "extern function f() { if (1 { return 2; } }", -102 },
        { "extern function f( { }", -105 },
        { "extern function f(a, a) { }", -103 },
        { "extern function f(a) { var a; }", -103 },
        { "extern function f() { var x, x; }", -103 },
        { "function f() { return 1; }", -104 },
        { "", -104 },
        { "use url u \"http://h/u.wmlsc\";", -104 },
        { "extern function () { }", -105 },
        { "extern function f() { var ; }", -105 },
        { "extern function f() { return Lang.(1); }", -105 },
        { "extern function f() { return other#g(); }", -106 },
        { "extern function f() { return g(); }", -106 },
        { "use access domain \"a.com\"; use access path \"/p\"; extern function f() { }", -107 },
        { "extern function f() { break; }", -108 },
        { "extern function f() { if (true) continue; }", -109 },
        { "extern function f() { return 1;", -110 },
        { "extern function f() { return 1; } }", -110 },
        { "extern function f() return 1;", -110 },
        { "extern function f() { return 1 + ; }", -1 },
        { "extern function f() { return 'open; }", -1 },
        { "extern function f() { var lib; }", -1 },
        { "extern function f() { var class; }", -1 },
        { "extern function f() { return 0x10; }", -1 },
        { "extern function f() { return 1e; }", -1 },
        { "extern function f() { return 3.5e38; }", -1 },
        { "extern function f() { return 2147483648; }", -1 },
        { "extern function f() { 1 = 2; }", -1 },
        { "extern function f() { /* open", -1 },
        { "extern function f() { return x; }", -3 },
        { "extern function f() { x = 1; var x; }", -3 },
        { "extern function f() { } extern function f() { }", -5 },
    };
    for (const ErrorCase& c : cases)
        EXPECT_EQ(compileResult(c.source), c.expected) << c.source;
    // The value 2147483648 alone is out of range in the table above, yet the smallest integer
    // compiles, so the sign has to belong to the literal when its range is checked.
    EXPECT_EQ(compileResult("extern function f() { return -2147483648; }"), 0);
}

TEST(WmlsCompiler, PoolLimits)
{
    // Identifiers and numbers are limited to 256 units; string literals are not.
    std::string longName(256, 'v');
    EXPECT_EQ(compileResult("extern function f() { var " + longName + " = 1; return " + longName + "; }"), 0);
    EXPECT_EQ(compileResult("extern function f() { var " + longName + "w; }"), -1);
    std::string longText(5000, 'x');
    EXPECT_EQ(compileAndCall("extern function f() { return String.length(\"" + longText + "\"); }", "f()"), "i:5000");
    // A function name becomes a name-table entry of at most 255 bytes.
    EXPECT_EQ(compileResult("extern function " + longName + "() { }"), -4);

    std::string constants = "extern function f() { var x;";
    // The values 1000 to 1256 are all different, so each needs its own pool entry, 257 in all.
    for (int i = 0; i < 257; ++i)
        constants += " x = " + std::to_string(1000 + i) + ";";
    EXPECT_EQ(compileResult(constants + " }"), -4);

    std::string variables = "extern function f() {";
    // These take the indexes 0 to 256, and the last no longer fits in the one-byte operand of the
    // variable instructions.
    for (int i = 0; i < 257; ++i)
        variables += " var v" + std::to_string(i) + ";";
    EXPECT_EQ(compileResult(variables + " }"), -4);

    std::string functions;
    for (int i = 0; i < 128; ++i)
        functions += "extern function f" + std::to_string(i) + "() { }";
    EXPECT_EQ(compileResult(functions), -4);
    // Cutting the text at f1 drops only f0 and leaves 127 functions, which is accepted. The
    // brackets in the search text keep it from matching f10 or f100.
    EXPECT_EQ(compileResult(functions.substr(functions.find("extern function f1()"))), 0);

    // Deep nesting has to end in an ordinary error code and must not exhaust the stack of a
    // recursive parser.
    std::string nested = "extern function f() { return " + std::string(2000, '(') + "1" + std::string(2000, ')') + "; }";
    EXPECT_EQ(compileResult(nested), -1);
}

TEST(WmlsCompiler, ConstantPool)
{
    // 0, 1 and -1 take no entry; a repeated literal shares one; integers are typed by range.
    Bytes unit = compileSource("extern function f() { var a = 0; a = 1; a = -1; a = 127; a = 128; a = 40000;"
                               " a = 'same'; a = 'same'; a = ''; a = 2.5; a = 2.5; }");
    LoadedUnit loaded = loadUnit(unit);
    ASSERT_TRUE(loaded.ok);
    // Entries stand in the order of first use. The eleven assigned values leave six, since 0, 1
    // and -1 are skipped and the second 'same' and 2.5 find their earlier entries.
    EXPECT_EQ(loaded.constantTexts, (std::vector<std::string> { "i:127", "i:128", "i:40000", "s:same", "s:", "f:2.500000" }));
    // Types in the order written: int8, int16, int32, UTF-8 string, empty string, float.
    const uint8_t expected[] = { 0, 127, 1, 0, 128, 2, 0, 0, 0x9C, 0x40, 4, 4, 's', 'a', 'm', 'e', 5, 3, 0x40, 0x20, 0, 0 };
    // The ranges below start after the four header bytes and would run past the end of a shorter
    // unit.
    ASSERT_GT(unit.size(), 4 + sizeof expected);
    EXPECT_EQ(Bytes(unit.begin() + 4, unit.begin() + 4 + sizeof expected), Bytes(expected, expected + sizeof expected));
    EXPECT_EQ(unit[0], 0x01); // version 1.1
    EXPECT_EQ(unit[2], 6); // six constants
    EXPECT_EQ(unit[3], 106); // UTF-8
}

TEST(WmlsCompiler, SignsFoldOnlyWhereNoOperandEnds)
{
    // With f(5, 2): r = 5 - 1 = 4, s = 7 - 1 = 6, t = 5 - 1 = 4 while i becomes 6, u = 4, v = 5 +
    // 1 = 6 and w = -2. After a name, a closing bracket or ++ the minus must subtract; taken as
    // part of the literal, it would leave two operands with no operator between them. After
    // another operator it is a sign.
    const char* source = "function g(x) { return x; }"
                         "extern function f(a, b) { var i = a; var r = g(a)-1; var s = (a+b)-1; var t = i++ -1;"
                         " var u = a -1; var v = a - -1; var w = 2*-1; return r + ',' + s + ',' + t + ',' + u + ',' + v + ',' + w + ',' + i; }";
    EXPECT_EQ(compileAndCall(source, "f(5, 2)"), "s:4,6,4,4,6,-2,6");
    // A boolean operand converts to 1 in the subtraction, so the result is the integer 0.
    EXPECT_EQ(compileAndCall("extern function f() { var a = true; return a -1; }", "f()"), "i:0");
    EXPECT_EQ(compileAndCall("extern function f() { return -.5 + .25; }", "f()"), "f:-0.250000");
}

TEST(WmlsCompiler, StringLiteralsAndEscapes)
{
    // The escapes are hex, Unicode and octal, then the named ones; an unknown one such as \q gives
    // the character itself. The expected text is split after \xa9 because C++ would otherwise read
    // the following A as another hex digit.
    EXPECT_EQ(compileAndCall("extern function f() { return \"a\\x41\\u00e9\\101\\7\\n\\t\\\"\\'\\/\\q\"; }", "f()"),
        "s:aA\xc3\xa9"
        "A\x07\n\t\"'/q");
    // An escaped zero is a character like others and does not end the string, so the length is 3.
    EXPECT_EQ(compileAndCall("extern function f() { return String.length('a\\0b'); }", "f()"), "i:3");
    EXPECT_EQ(compileAndCall("extern function f() { return 'caf\xc3\xa9 \xe2\x82\xac'; }", "f()"), "s:caf\xc3\xa9 \xe2\x82\xac");
    // \x needs two hex digits; with one, the literal is refused.
    EXPECT_EQ(compileResult("extern function f() { return '\\x4'; }"), -1);
    // The \n here is a real line break in the source, which a literal may not contain.
    EXPECT_EQ(compileResult("extern function f() { return 'a\nb'; }"), -1);
}

TEST(WmlsCompiler, SourceCharsets)
{
    // Latin-1 bytes are not UTF-8, so they compile only when the charset is named.
    std::string latin1 = "extern function f() { return 'caf\xe9'; }";
    int rc = 0;
    // With no charset named the source is read as UTF-8, where 0xE9 must be followed by
    // continuation bytes and not by a quote. The result is an empty unit and code -6.
    EXPECT_TRUE(compileSource(latin1, &rc).empty());
    EXPECT_EQ(rc, -6);
    Bytes unit = compileSource(latin1, &rc, "ISO-8859-1");
    ASSERT_EQ(rc, 0);
    Engine engine;
    // The text is converted on the way in, so the one byte 0xE9 comes back as the two UTF-8 bytes
    // C3 A9.
    EXPECT_EQ(engine.call(unit, "f()"), "s:caf\xc3\xa9");
    // Byte 0x80 is the euro sign in windows-1252 but a control character in Latin-1, so this shows
    // that the named charset is really used.
    unit = compileSource("extern function f() { return '\x80'; }", &rc, "windows-1252");
    ASSERT_EQ(rc, 0);
    EXPECT_EQ(engine.call(unit, "f()"), "s:\xe2\x82\xac");
    EXPECT_EQ(compileSource(latin1, &rc, "UTF-8").size(), 0u);
    EXPECT_EQ(rc, -6);
    compileSource(latin1, &rc, "no-such-charset");
    EXPECT_EQ(rc, -6);
    // The source is 23 characters long, and the explicit length of 24 keeps the zero byte at its
    // end. A plain C string would drop it and compile; with it the source is refused with the same
    // code as a bad charset.
    compileSource(std::string("extern function f() { }\0", 24), &rc);
    EXPECT_EQ(rc, -6);
}

TEST(WmlsCompiler, ControllerEntries)
{
    const std::string source = "extern function f(a) { return a * 2; }";
    // The length starts at -1, so the check below shows that the call has set it.
    WMLSE_COMPILE_RESULT out { nullptr, -1 };
    ASSERT_EQ(WMLSE_Compile(nullptr, reinterpret_cast<const unsigned char*>(source.data()), int32_t(source.size()), &out), 0);
    EXPECT_GT(out.nLength, 0);
    // The caller owns the byte-code on success and frees it with the matching WmlsMemFree.
    WmlsMemFree(out.pBytecode);
    // The failed call has to clear both fields. Otherwise `out` would still hold the pointer freed
    // above, and a caller that frees it on every path would free it twice.
    EXPECT_EQ(WMLSE_Compile(nullptr, reinterpret_cast<const unsigned char*>("x"), 1, &out), -1);
    EXPECT_EQ(out.pBytecode, nullptr);
    EXPECT_EQ(out.nLength, -1);

    Engine engine;
    // The fields not set below stay zero. The pointers refer to `source` and `engine`, which both
    // outlive the calls.
    WMLSE_REQUEST request {};
    request.pData = reinterpret_cast<const unsigned char*>(source.data());
    request.nLength = int32_t(source.size());
    request.pszText = "f(21)";
    request.pszBaseUrl = engine.baseUrl.c_str();
    EXPECT_EQ(WMLSE_CompileAndRun(engine.context, &request), 0);
    EXPECT_EQ(engine.result(), "i:42");
    // After the run the context must no longer point at delivered data.
    EXPECT_EQ(engine.context->pDeliveredData, nullptr);
    // Only "ext" is left of the source, so the compile part fails and its code is what the
    // combined call returns.
    request.nLength = 3;
    EXPECT_EQ(WMLSE_CompileAndRun(engine.context, &request), -1);
}

TEST(WmlsCompiler, MemoryFailuresLeaveNothingBehind)
{
    const std::string source = "use url u \"http://h/u.wmlsc\"; use meta name \"a\" \"b\";"
                               " extern function f(a) { var s = ''; for (var i = 0; i < a; i++) { if (i == 3) continue; s += i; }"
                               " return s + u#g(1) + Lang.abs(-1); }";
    // Every allocation in turn fails once; each compile fails cleanly or succeeds, and the
    // platform heap check at the end of the run finds nothing left over.
    for (int n = 0; n < 400; ++n) {
        WmlsMemFailAfter(n);
        int rc = 0;
        compileSource(source, &rc);
        // Failing is switched off before the check, so that the test framework and the next round
        // start with normal allocation.
        WmlsMemFailAfter(-1);
        // Only -1 is accepted for a failed allocation; any other code would mean it was mistaken
        // for an error in the source.
        EXPECT_TRUE(rc == 0 || rc == -1) << n << ": " << rc;
    }
}

namespace wmlstest {

// The table is outside the unnamed namespace because the comparison with wmlsc in another test
// file runs it too. A new case is therefore also compiled there, and wmlsdasm must be able to read
// its unit.
const std::vector<RunCase>& runCases()
{
    // Each case is a source, a call and the expected result, whose prefix gives the type: i, f, b
    // or s. In the increment case with a = 1, y is 1, z is 3 and x is 3, so 100 + 30 + 3 = 133. In
    // the loop case giving 202, i = 0 adds the digits 0 and 2, i = 1 breaks before adding, and i =
    // 2 adds 0 and 2 again: 0, 2, 20, 202. A variable without a value and a function without a
    // return value both give the empty string.
    static const std::vector<RunCase> cases = {
        { "extern function f(a, b) { return a + b * 2 - 1; }", "f(3, 4)", "i:10" },
        { "extern function f(a, b) { return (a + b) * 2; }", "f(3, 4)", "i:14" },
        { "extern function f(a, b) { return a / b; }", "f(7, 2)", "f:3.500000" },
        { "extern function f(a, b) { return a div b + a % b; }", "f(7, 2)", "i:4" },
        { "extern function f(a) { return a << 2 | 1; }", "f(3)", "i:13" },
        { "extern function f(a) { return (a >> 1) ^ (a >>> 30) & 7; }", "f(-8)", "i:-1" },
        { "extern function f(a) { return ~a + -a + +a; }", "f(5)", "i:-6" },
        // Unary plus converts to a number.
        { "extern function f(a, b) { return +a + +b; }", "f('5', true)", "i:6" },
        { "extern function f(a) { return +a; }", "f('x')", "invalid" },
        { "extern function f(a) { return !a; }", "f(false)", "b:true" },
        { "extern function f(a) { return typeof a + typeof 1.5 + typeof 's' + typeof true + typeof invalid; }", "f(1)", "i:10" },
        { "extern function f(a) { return isvalid a; }", "f(invalid)", "b:false" },
        { "extern function f(a, b) { return a == b; }", "f(2, 2.0)", "b:true" },
        { "extern function f(a, b) { return a != b && a < b && a <= b && b > a && b >= a; }", "f(1, 2)", "b:true" },
        { "extern function f(a, b) { return a || b; }", "f(false, 7)", "b:true" },
        { "extern function f(a, b) { return a && b; }", "f(0, 7)", "b:false" },
        { "extern function f(a, b) { return a && b; }", "f(invalid, 7)", "invalid" },
        { "extern function f(a, b) { return a || b; }", "f(invalid, 0)", "invalid" },
        { "extern function f(a) { return a ? 'yes' : 'no'; }", "f(1)", "s:yes" },
        { "extern function f(a) { return a ? 'yes' : 'no'; }", "f(invalid)", "s:no" },
        { "extern function f(a) { var x = 1; x += a; x -= 2; x *= 3; x /= 2; return x; }", "f(4)", "f:4.500000" },
        { "extern function f(a) { var x = 17; x %= 5; x <<= 3; x >>= 1; x |= 1; x &= 7; x ^= 2; x >>>= 1; return x; }", "f(0)", "i:1" },
        { "extern function f(a) { var x = 17; x div= a; return x; }", "f(5)", "i:3" },
        { "extern function f(a) { var s = 'ab'; s += a; return s; }", "f(1)", "s:ab1" },
        { "extern function f(a) { var x = a; var y = x++; var z = ++x; return y * 100 + z * 10 + x; }", "f(1)", "i:133" },
        { "extern function f(a) { var x = a; var y = x--; var z = --x; return y * 100 + z * 10 + x; }", "f(5)", "i:533" },
        { "extern function f(a) { var x; var y; x = y = a; return x + y; }", "f(4)", "i:8" },
        { "extern function f(a) { var x; return (x = a) + x; }", "f(4)", "i:8" },
        { "extern function f(a) { var x = 1, y = 2; x++, y++; return x + y; }", "f(0)", "i:5" },
        { "extern function f() { var x; return x; }", "f()", "s:" },
        { "extern function f(a) { if (a > 1) return 'big'; else if (a > 0) return 'one'; else return 'small'; }", "f(1)", "s:one" },
        { "extern function f(a) { if (a) { a = 2; } return a; }", "f(0)", "i:0" },
        { "extern function f(n) { var s = 0; while (n > 0) { s += n; n--; } return s; }", "f(10)", "i:55" },
        { "extern function f(n) { var s = 0; for (var i = 0; i < n; i++) s += i; return s; }", "f(10)", "i:45" },
        { "extern function f(n) { var s = 0; var i; for (i = 0; i < n; i += 2) { s += i; } return s + i; }", "f(10)", "i:30" },
        { "extern function f(n) { var i = 0; for (;;) { if (++i >= n) break; } return i; }", "f(7)", "i:7" },
        { "extern function f(n) { var s = 0; for (var i = 0; i < n; i++) { if (i % 2) continue; s += i; } return s; }", "f(10)", "i:20" },
        { "extern function f(n) { var s = 0; var i = 0; while (i < n) { i++; if (i % 3) continue; s += i; } return s; }", "f(10)", "i:18" },
        // Nested loops: each break and continue jumps within its own loop.
        { "extern function f(n) { var s = ''; for (var i = 0; i < n; i++) { var j = 0; while (true) { j++; if (j > i) break;"
          " if (j == 2) continue; s += j; } if (i == 3) continue; s += '|'; if (i == 4) break; } return s; }",
            "f(9)", "s:|1|1|13134|" },
        { "extern function f() { var s = 0; for (var i = 0; i < 3; i++) { for (var j = 0; j < 3; j++) { if (j == 1) continue;"
          " if (i == 1) break; s = s * 10 + j; } } return s; }",
            "f()", "i:202" },
        { "function fact(n) { if (n <= 1) return 1; return n * fact(n - 1); } extern function f(n) { return fact(n); }", "f(6)", "i:720" },
        { "extern function f(n) { return twice(n) + twice(1); } function twice(x) { return x * 2; }", "f(4)", "i:10" },
        { "function g() { } extern function f() { return g(); }", "f()", "s:" },
        { "function g() { return; } extern function f() { return g(); }", "f()", "s:" },
        { "extern function f() { return Lang.abs(-3) + Lang.max(2, 5) + String.length('abcd') + Float.int(2.7); }", "f()", "i:14" },
        { "extern function f() { return String.subString('abcdef', 1, 3) + String.replaceAt('a b', 'x', 1, ' '); }", "f()", "s:bcda x" },
        { "extern function f() { return String.format('%d', 3) + Lang.characterSet(); }", "f()", "s:3106" },
        { "extern function f() { return 1.5e1 + 2E-1; }", "f()", "f:15.200000" },
        { "extern function f() { return 0.000001e-50 + 0; }", "f()", "f:0.000000" },
        { "extern function f() { return 007 + 10; }", "f()", "i:17" },
        { "extern function f() { return 127 + 128 + 40000 - -1 + 0; }", "f()", "i:40256" },
        { "extern function f() { return 'a' + 1 + true + 2.5; }", "f()", "s:a1true2.500000" },
        { "extern function f() { // line comment\n return /* block */ 1; }", "f()", "i:1" },
        { "use access domain \"example.com\" path \"/cards\"; extern function f() { return 1; }", "f()", "i:1" },
        { "use access domain \"other.org\"; extern function f() { return 1; }", "f()", "error 26" },
        { "use meta name \"n\" \"v\"; use meta http equiv \"Keywords\" \"w\"; use meta user agent \"a\" \"b\" \"c\";"
          " extern function f() { return 2; };",
            "f()", "i:2" },
        { "extern function f() { WMLBrowser.setVar('x', 'y'); return WMLBrowser.getVar('x'); }", "f()", "s:y" },
        { "extern function f() { Dialogs.alert('hi'); return 'after'; }", "f()", "s:after" },
        { "use url ext \"callee.wmlsc\"; extern function f() { return ext#add(1, 2); }", "f()", "result -26" },
    };
    // The table is built on the first call and lives until the program ends, so callers may keep
    // references to its cases.
    return cases;
}

} // namespace wmlstest
