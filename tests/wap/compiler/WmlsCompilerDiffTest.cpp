// This compiler against the wmlsc compiler: the same sources give the same results in the
// interpreter. The committed fixtures compiled by wmlsc are always compared; where kannel is
// installed, the run table is also compiled by wmlsc and wmlsdasm reads this compiler's units.
#include "WmlsCompileSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

using namespace wmlstest;

namespace {

// These are pasted as source text into a call such as "f(3, 'ab')", so strings carry their own
// quotes.
const char* const kSamples[] = { "3", "'ab'", "2.5", "true", "invalid", "-7", "0", "'12'" };

// Every named function of a unit with its argument count.
std::vector<std::pair<std::string, int>> functionsOf(const Bytes& unit)
{
    std::vector<std::pair<std::string, int>> out;
    for (auto& f : loadUnit(unit).counts)
        out.push_back({ f.first, f.second.first });
    return out;
}

// Runs a call on a fresh engine with a bounded budget and a fixed random seed.
std::string runBounded(const Bytes& unit, const std::string& call)
{
    Engine engine;
    WMLSE_LIMITS limits {};
    // The budget ends a call that would loop for long on some sample argument, so the test run
    // cannot hang on it.
    limits.maxInstructions = 200000;
    WMLSE_SetLimits(engine.context, &limits);
    // Seeding again for each call gives both units the same random sequence, whichever runs first.
    srand(1);
    std::string result = engine.call(unit, call);
    // The host's log is part of the result, so two units that return the same value but act
    // differently on the host still compare as different.
    for (const std::string& line : engine.host.log)
        result += "\n" + line;
    return result;
}

// Compares the results of every named function of two units over sample arguments.
void compareUnits(const Bytes& theirs, const Bytes& ours, const std::string& label, const std::vector<std::string>& left = {})
{
    auto theirFunctions = functionsOf(theirs);
    // Without this check an unreadable unit would give no functions, and the loops below would
    // pass without comparing anything.
    ASSERT_FALSE(theirFunctions.empty()) << label;
    // The named functions were cut from the source given to this compiler, so they must also leave
    // the other list before names and argument counts are compared.
    for (const std::string& name : left)
        theirFunctions.erase(std::remove_if(theirFunctions.begin(), theirFunctions.end(), [&](auto& f) { return f.first == name; }), theirFunctions.end());
    EXPECT_EQ(functionsOf(ours), theirFunctions) << label;
    for (auto& f : theirFunctions) {
        for (int variant = 0; variant < 4; ++variant) {
            std::string call = f.first + "(";
            // Each variant starts three samples further on and wraps at eight. With two arguments,
            // variant 0 passes 3 and 'ab', variant 2 passes 0 and '12', and variant 3 starts at
            // 'ab' again.
            for (int a = 0; a < f.second; ++a)
                call += std::string(a ? ", " : "") + kSamples[(variant * 3 + a) % (sizeof kSamples / sizeof kSamples[0])];
            call += ")";
            EXPECT_EQ(runBounded(ours, call), runBounded(theirs, call)) << label << ": " << call;
            // Without arguments the four variants would be the same call.
            if (!f.second)
                break;
        }
    }
}

std::string readText(const std::filesystem::path& path)
{
    // Binary mode keeps compiled units byte for byte. A file that cannot be opened reads as an
    // empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Random programs over three variables: expressions of every operator, assignments,
// increments, branches and bounded loops with break and continue.
struct ProgramGenerator {
    uint32_t state;

    // The state wraps at 32 bits, and the division keeps its upper half, since the low bits of
    // such a generator repeat quickly. n must not be 0. The state is separate from rand(), which
    // runBounded() reseeds for each call.
    uint32_t next(uint32_t n) { return (state = state * 1103515245u + 12345u) / 65536u % n; }

    // Only the three parameters of f are picked, so generated expressions never touch r, n or t.
    std::string variable() { return std::string(1, char('a' + next(3))); }

    std::string literal()
    {
        // The integers include both sides of 127 and 128, where the constant encoding changes, and
        // the largest 32-bit value.
        static const char* const literals[] = { "0", "1", "-1", "2", "7", "-3", "127", "128", "40000", "2147483647",
            "0.5", "2.5e1", "'x'", "'12'", "\"\"", "true", "false", "invalid", "-8", "3", "1.5" };
        return literals[next(sizeof literals / sizeof literals[0])];
    }

    std::string expression(int depth)
    {
        // Each nested call passes a smaller depth, so the recursion ends at depth 0 at the latest.
        // Above that, one time in four it stops early at a variable or a literal.
        if (depth <= 0 || next(4) == 0)
            return next(2) ? variable() : literal();
        static const char* const binary[] = { "+", "-", "*", "/", "div", "%", "<<", ">>", ">>>", "&", "|", "^", "==", "!=", "<",
            "<=", ">", ">=", "&&", "||" };
        static const char* const unary[] = { "-", "~", "!", "typeof ", "isvalid ", "+" };
        switch (next(9)) {
        case 7:
            return "g(" + expression(depth - 1) + ", " + expression(depth - 1) + ")";
        case 8: {
            // Each entry is open at its last argument, so one more expression and a closing
            // bracket complete the call.
            static const char* const calls[] = { "Lang.abs(", "Lang.max(1, ", "String.length(", "Float.int(", "Lang.isInt(" };
            return calls[next(5)] + expression(depth - 1) + ")";
        }
        case 0:
            // The brackets keep a sign apart from what follows: "-" directly before "-1" would
            // read as a decrement.
            return unary[next(6)] + std::string("(") + expression(depth - 1) + ")";
        case 1:
            return "(" + expression(depth - 1) + " ? " + expression(depth - 1) + " : " + expression(depth - 1) + ")";
        case 2: {
            static const char* const assign[] = { "=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", ">>>=", "&=", "|=", "^=", "div=" };
            // The outer brackets let an assignment stand as an operand anywhere. The count given
            // to next() must match the table, here thirteen operators.
            return "(" + variable() + " " + assign[next(13)] + " " + expression(depth - 1) + ")";
        }
        case 3: {
            std::string v = variable();
            static const char* const forms[] = { "++", "--" };
            return next(2) ? "(" + v + forms[next(2)] + ")" : "(" + std::string(forms[next(2)]) + v + ")";
        }
        case 4:
            // No blank before a sign after an operand: a subtraction, not a signed literal.
            return "(" + expression(depth - 1) + ")-" + std::to_string(next(3));
        default:
            return "(" + expression(depth - 1) + " " + binary[next(20)] + " " + expression(depth - 1) + ")";
        }
    }

    // Appends a value to the result text, invalid shown as "#" so that later values still count.
    static std::string observe(const std::string& e) { return "t = " + e + "; r += (isvalid t ? t : '#') + ';';"; }

    std::string statement(int depth, bool inLoop)
    {
        // At depth 0 the choice is 0, which has no case of its own and takes the default, so
        // nesting of statements ends there.
        switch (depth <= 0 ? 0 : next(8)) {
        case 1:
            return "if (" + expression(2) + ") { " + statement(depth - 1, inLoop) + " } else " + statement(depth - 1, inLoop);
        case 2:
            // The loop variable's name carries the depth and a random number, because declaring a
            // name twice in a function is a compile error. The shared counter n is never set back,
            // so the 40 passes are a budget for all loops of the program together, nested ones
            // included. A continue still reaches n++.
            return "for (var i" + std::to_string(depth) + std::to_string(next(1000)) + " = 0; n < 40 && " + expression(1) + "; n++) { "
                + statement(depth - 1, true) + " " + statement(depth - 1, true) + " }";
        case 3:
            // The count is in the condition, so a continue inside the body also uses up a pass.
            return "while (n++ < 40) { " + statement(depth - 1, true) + " if (" + expression(1) + ") break; }";
        case 4:
            // Outside a loop these two would be compile errors, so an observation takes their
            // place.
            return inLoop ? (next(2) ? "break;" : "continue;") : observe(expression(2));
        case 5:
            return "{ " + statement(depth - 1, inLoop) + " " + statement(depth - 1, inLoop) + " }";
        default:
            return observe(expression(3)) + " " + expression(2) + ";";
        }
    }

    std::string program()
    {
        std::string body = "var r = ''; var n = 0; var t; ";
        // After each statement an invalid parameter gets a valid value back; otherwise one bad
        // operation would make most later results invalid and hide differences.
        for (int i = 0; i < 6; ++i)
            body += statement(4, false) + " if (!isvalid a) a = 3; if (!isvalid b) b = -5; if (!isvalid c) c = 'k'; ";
        return "function g(x, y) { if (x > y) return x - y; return y * 2 + x; }\n"
               "extern function f(a, b, c) { "
            + body + "return r + '|' + a + '|' + b + '|' + c; }\n";
    }
};

// An empty folder of its own under the temporary directory.
std::filesystem::path scratchDir(const std::string& name)
{
    // The process id keeps two test runs at the same time out of each other's files.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("wmls-compiler-diff-" + std::to_string(getpid())) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

bool haveKannel()
{
    return std::system("command -v wmlsc >/dev/null 2>&1 && command -v wmlsdasm >/dev/null 2>&1") == 0;
}

} // namespace

TEST(WmlsCompilerDiff, FixturesCompiledByWmlsc)
{
    std::filesystem::path dir = std::filesystem::path(QVB_FIXTURES_DIR) / "wmls";
    int compared = 0;
    for (auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".wmls")
            continue;
        // This compiler has no Crypto library: one-line functions that call it are left out.
        std::istringstream lines(readText(entry.path()));
        std::string source, line;
        std::vector<std::string> left;
        while (std::getline(lines, line)) {
            size_t name = line.find("function ");
            if (line.find("Crypto.") != std::string::npos && name != std::string::npos) {
                // The name starts nine characters after the match, the length of "function ", and
                // ends before the bracket. In "extern function sign(a)" the match is at 7 and the
                // bracket at 20, so 20 - 7 - 9 = 4 characters are taken.
                left.push_back(line.substr(name + 9, line.find('(', name) - name - 9));
                continue;
            }
            // getline drops the line end, which is put back so that a line comment does not
            // swallow the next line.
            source += line + "\n";
        }
        int rc = 0;
        Bytes ours = compileSource(source, &rc);
        ASSERT_EQ(rc, 0) << entry.path();
        Bytes theirs = readFixture(entry.path().filename().replace_extension(".wmlsc").string());
        compareUnits(theirs, ours, entry.path().filename().string(), left);
        ++compared;
    }
    // A missing or emptied fixture folder must not count as a pass.
    EXPECT_GE(compared, 8);
}

TEST(WmlsCompilerDiff, RunTableThroughWmlsc)
{
    if (!haveKannel())
        GTEST_SKIP() << "kannel's wmlsc and wmlsdasm are not installed (apt-get install kannel): differential check skipped";
    std::filesystem::path dir = scratchDir("table");
    int index = 0;
    int compiledByBoth = 0;
    for (const RunCase& c : runCases()) {
        std::string base = (dir / ("case" + std::to_string(index++))).string();
        // The temporary stream closes at the end of the statement, so the file is complete on disk
        // before wmlsc reads it.
        std::ofstream(base + ".wmls", std::ios::binary) << c.source;
        int rc = 0;
        Bytes ours = compileSource(c.source, &rc);
        ASSERT_EQ(rc, 0) << c.source;
        // The extra ".ours" keeps this unit apart from the one wmlsc writes as base + ".wmlsc".
        std::ofstream(base + ".ours.wmlsc", std::ios::binary).write(reinterpret_cast<const char*>(ours.data()), std::streamsize(ours.size()));

        // wmlsdasm reads every section of this compiler's unit.
        std::string dasm = "wmlsdasm -c -f -n '" + base + ".ours.wmlsc' >'" + base + ".dasm' 2>&1";
        EXPECT_EQ(std::system(dasm.c_str()), 0) << c.source;
        std::string listing = readText(base + ".dasm");
        // The listing is searched as well as the exit status, so bad byte-code that is only
        // reported in the text also fails.
        EXPECT_EQ(listing.find("invalid byte-code"), std::string::npos) << c.source << "\n"
                                                                        << listing;
        EXPECT_NE(listing.find("Functions"), std::string::npos) << c.source << "\n"
                                                                << listing;

        std::string compile = "wmlsc '" + base + ".wmls' >/dev/null 2>&1";
        if (std::system(compile.c_str()))
            continue;
        std::string theirText = readText(base + ".wmlsc");
        Bytes theirs(theirText.begin(), theirText.end());
        EXPECT_EQ(runBounded(ours, c.call), runBounded(theirs, c.call)) << c.source << " / " << c.call;
        ++compiledByBoth;
    }
    // wmlsc accepts nearly all of the table; a few forms it refuses are still checked above.
    EXPECT_GE(compiledByBoth, int(runCases().size()) - 5);
    std::filesystem::remove_all(dir.parent_path());
}

// The variable is read once at program start. Text that is not a number gives 0, and then no
// program is generated and the final count of 0 is accepted.
static const int kRandomPrograms = getenv("WMLS_RANDOM_PROGRAMS") ? atoi(getenv("WMLS_RANDOM_PROGRAMS")) : 40;

TEST(WmlsCompilerDiff, RandomProgramsThroughWmlsc)
{
    if (!haveKannel())
        GTEST_SKIP() << "kannel's wmlsc is not installed (apt-get install kannel): differential check skipped";
    std::filesystem::path dir = scratchDir("random");
    // A fixed seed repeats the same programs on each run of a build, so a failure can be
    // reproduced.
    ProgramGenerator generator { 20261221u };
    int compared = 0;
    for (int i = 0; i < kRandomPrograms; ++i) {
        std::string source = generator.program();
        std::string base = (dir / ("p" + std::to_string(i))).string();
        std::ofstream(base + ".wmls", std::ios::binary) << source;
        std::string compile = "wmlsc '" + base + ".wmls' >/dev/null 2>&1";
        int theirResult = std::system(compile.c_str());
        int rc = 0;
        Bytes ours = compileSource(source, &rc);
        // Both compilers must agree on whether a program is valid at all; only programs accepted
        // by both are run.
        EXPECT_EQ(rc == 0, theirResult == 0) << source;
        if (rc || theirResult)
            continue;
        std::string theirText = readText(base + ".wmlsc");
        Bytes theirs(theirText.begin(), theirText.end());
        for (const char* call : { "f(1, 2, 3)", "f('5', 2.5, true)", "f(invalid, -7, 0)" })
            EXPECT_EQ(runBounded(ours, call), runBounded(theirs, call)) << source << call;
        ++compared;
    }
    // With the default of 40 programs at least 30 must have been run on both sides.
    EXPECT_GE(compared, kRandomPrograms * 3 / 4);
    std::filesystem::remove_all(dir.parent_path());
}
