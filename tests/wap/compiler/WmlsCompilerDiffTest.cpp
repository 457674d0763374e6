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

using namespace wmlstest;

namespace {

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
    limits.maxInstructions = 200000;
    WMLSE_SetLimits(engine.context, &limits);
    srand(1);
    std::string result = engine.call(unit, call);
    for (const std::string& line : engine.host.log)
        result += "\n" + line;
    return result;
}

// Compares the results of every named function of two units over sample arguments.
void compareUnits(const Bytes& theirs, const Bytes& ours, const std::string& label, const std::vector<std::string>& left = {})
{
    auto theirFunctions = functionsOf(theirs);
    ASSERT_FALSE(theirFunctions.empty()) << label;
    for (const std::string& name : left)
        theirFunctions.erase(std::remove_if(theirFunctions.begin(), theirFunctions.end(), [&](auto& f) { return f.first == name; }), theirFunctions.end());
    EXPECT_EQ(functionsOf(ours), theirFunctions) << label;
    for (auto& f : theirFunctions) {
        for (int variant = 0; variant < 4; ++variant) {
            std::string call = f.first + "(";
            for (int a = 0; a < f.second; ++a)
                call += std::string(a ? ", " : "") + kSamples[(variant * 3 + a) % (sizeof kSamples / sizeof kSamples[0])];
            call += ")";
            EXPECT_EQ(runBounded(ours, call), runBounded(theirs, call)) << label << ": " << call;
            if (!f.second)
                break;
        }
    }
}

std::string readText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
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
                left.push_back(line.substr(name + 9, line.find('(', name) - name - 9));
                continue;
            }
            source += line + "\n";
        }
        int rc = 0;
        Bytes ours = compileSource(source, &rc);
        ASSERT_EQ(rc, 0) << entry.path();
        Bytes theirs = readFixture(entry.path().filename().replace_extension(".wmlsc").string());
        compareUnits(theirs, ours, entry.path().filename().string(), left);
        ++compared;
    }
    EXPECT_GE(compared, 8);
}

TEST(WmlsCompilerDiff, RunTableThroughWmlsc)
{
    if (!haveKannel())
        GTEST_SKIP() << "kannel's wmlsc and wmlsdasm are not installed (apt-get install kannel): differential check skipped";
    std::filesystem::path dir = std::filesystem::current_path() / "wmlsc-diff";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    int index = 0;
    int compiledByBoth = 0;
    for (const RunCase& c : runCases()) {
        std::string base = (dir / ("case" + std::to_string(index++))).string();
        std::ofstream(base + ".wmls", std::ios::binary) << c.source;
        int rc = 0;
        Bytes ours = compileSource(c.source, &rc);
        ASSERT_EQ(rc, 0) << c.source;
        std::ofstream(base + ".ours.wmlsc", std::ios::binary).write(reinterpret_cast<const char*>(ours.data()), std::streamsize(ours.size()));

        // wmlsdasm reads every section of this compiler's unit.
        std::string dasm = "wmlsdasm -c -f -n '" + base + ".ours.wmlsc' >'" + base + ".dasm' 2>&1";
        EXPECT_EQ(std::system(dasm.c_str()), 0) << c.source;
        std::string listing = readText(base + ".dasm");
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
}
