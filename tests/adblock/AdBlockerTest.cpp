// The ad blocker over its files: the filter list converts to the compiled rule file, the
// compiled file alone gives the same decisions, and the real EasyList loads.
#include "network/AdBlock/AdBlocker.h"
#include "platform/QVBalService.h"
#include "sim/Platform.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

const char* const s_easyList = "/usr/share/mozilla/extensions/{ec8030f7-c20a-464f-9b0e-13a3a9e97384}/"
                               "uBlock0@raymondhill.net/assets/thirdparties/easylist/easylist.txt";

// Gives each test its own platform with an empty browser folder, and takes the ad blocker down
// afterwards so that no rules or counts carry over to the next test.
class AdBlockerFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The service table must be in place before any test calls initAdBlocker, which finds its
        // files through the platform's folders.
        QVBalSetServiceTable(m_platform.table(), 1);
        std::filesystem::create_directories(brFolder());
    }
    void TearDown() override
    {
        // The blocker goes first, while the service table still stands; the table is withdrawn
        // only after that. Tests that have already called exitAdBlocker reach this as a second
        // call.
        exitAdBlocker();
        QVBalSetServiceTable(nullptr, 0);
    }
    std::string brFolder() const { return m_platform.root() + "/User/Br"; }
    void writeList(const std::string& text)
    {
        // The stream is a temporary that closes at the end of the statement, so the whole text is
        // in the file before the next call reads it. Binary mode keeps the line ends as the test
        // wrote them.
        std::ofstream(brFolder() + "/EasyList.ini", std::ios::binary) << text;
    }
    // A file that cannot be opened gives an empty string, so a missing file shows up as a failed
    // comparison in the caller.
    std::string read(const std::string& name) const
    {
        std::ifstream in(brFolder() + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    krtsim::Platform m_platform;
};

// One request with the answer isAd_Banner must give: 1 for blocked, 0 for let through.
struct Decision {
    const char* url;
    const char* type;
    const char* domain;
    int blocked;
};

// Each call is a real request to the blocker and adds to its counters, so a test that checks
// requestsBlocked must count every use of this helper.
void expectDecisions(const Decision* decisions, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(isAd_Banner(decisions[i].url, decisions[i].type, decisions[i].domain), decisions[i].blocked)
            << decisions[i].url << " " << decisions[i].type;
}

TEST_F(AdBlockerFiles, ListConvertsAndCompiledFileReloads)
{
    // LF line ends, an over-long line in the middle and a last line without an end.
    std::string list = "[Adblock Plus 2.0]\n! comment\n||ads.example.com^$third-party\n" + std::string(5000, 'x')
        + "\n@@||ads.example.com/ok/\nbanner$image\nsite.com##.ad\n||last.example^";
    // The rule after the over-long line and the unfinished last line each have a row below, so
    // losing either one would change a decision.
    writeList(list);
    const Decision decisions[] = {
        { "http://ads.example.com/a.png", "IMAGE", "news.site", 1 },
        { "http://ads.example.com/a.png", "IMAGE", "example.com", 0 },
        { "http://ads.example.com/ok/a.png", "IMAGE", "news.site", 0 },
        { "http://cdn.site/banner.png", "IMAGE", "cdn.site", 1 },
        { "http://cdn.site/banner.js", "SCRIPT", "cdn.site", 0 },
        { "http://last.example/x", "SCRIPT", "s", 1 },
        { "http://clean.example/x", "SCRIPT", "s", 0 },
    };
    initAdBlocker();
    ASSERT_TRUE(AdBlocker::instance()->isEnabled());
    expectDecisions(decisions, std::size(decisions));
    // The rows expected to be 1 are the first, fourth and sixth, which makes three blocked
    // requests.
    EXPECT_EQ(AdBlocker::instance()->requestsBlocked(), 3);
    exitAdBlocker();

    std::string compiled = read("RequestFilter.dat");
    EXPECT_NE(compiled.find("B#none#"), std::string::npos);
    EXPECT_NE(compiled.find("W#none#"), std::string::npos);
    // The element-hiding line "site.com##.ad" must leave no trace in the compiled file.
    EXPECT_EQ(compiled.find("##"), std::string::npos);

    // Without the list the compiled file is read; a second conversion keeps a backup.
    writeList(list);
    initAdBlocker();
    exitAdBlocker();
    // Nothing changed between the two conversions, so the backup must equal the first compiled
    // file byte for byte.
    EXPECT_EQ(read("RequestFilter_backup.dat"), compiled);
    // With the list gone, the compiled file is the only source left for the same decisions.
    std::filesystem::remove(brFolder() + "/EasyList.ini");
    initAdBlocker();
    expectDecisions(decisions, std::size(decisions));
}

TEST_F(AdBlockerFiles, NoFilesDisablesAndLogStaysBounded)
{
    initAdBlocker();
    EXPECT_FALSE(AdBlocker::instance()->isEnabled());
    EXPECT_EQ(isAd_Banner("http://ads.example.com/x", "IMAGE", "s"), 0);
    exitAdBlocker();

    // This list has CRLF ends, unlike the LF list above. A carriage return left in the pattern
    // would keep "ad" from matching the addresses below.
    writeList("ad\r\n");
    initAdBlocker();
    for (int i = 0; i < 1000; ++i)
        isAd_Banner(("http://x/ad" + std::to_string(i)).c_str(), "IMAGE", "x");
    EXPECT_LE(AdBlocker::instance()->decisionLog().size(), AdBlocker::decisionLogLimit);
    // The log is capped but the counter is not: all 1000 different addresses are counted.
    EXPECT_EQ(AdBlocker::instance()->requestsBlocked(), 1000);
}

TEST_F(AdBlockerFiles, RealEasyList)
{
    std::ifstream in(s_easyList, std::ios::binary);
    if (!in)
        GTEST_SKIP() << "EasyList is not installed (package webext-ublock-origin-firefox)";
    std::stringstream s;
    s << in.rdbuf();
    writeList(s.str());
    initAdBlocker();
    const AdBlocker* blocker = AdBlocker::instance();
    ASSERT_TRUE(blocker->isEnabled());
    EXPECT_GT(blocker->blackList().ruleCount(), 10000u);
    const Decision decisions[] = {
        { "http://pagead2.googlesyndication.com/pagead/show_ads.js", "SCRIPT", "news.example", 1 },
        { "http://www.example.com/index.html", "DOCUMENT", "", 0 },
        { "http://www.example.com/images/logo.png", "IMAGE", "example.com", 0 },
    };
    // The answers are kept for comparison with the reload from the compiled file further down.
    std::vector<int> first;
    for (const auto& d : decisions)
        first.push_back(isAd_Banner(d.url, d.type, d.domain));
    // The same requests are asked a second time, and the repeat must also give the expected
    // answers.
    expectDecisions(decisions, std::size(decisions));
    exitAdBlocker();
    std::filesystem::remove(brFolder() + "/EasyList.ini");
    initAdBlocker();
    EXPECT_GT(AdBlocker::instance()->blackList().ruleCount(), 10000u);
    for (size_t i = 0; i < std::size(decisions); ++i)
        EXPECT_EQ(isAd_Banner(decisions[i].url, decisions[i].type, decisions[i].domain), first[i]);
}

} // namespace
