// The automation driver: URL lists and crawls of loopback pages run unattended.
#include "tests/control/support/LoopbackControlFixture.h"

#include "control/WebControlAutoTesting.h"
#include "platform/QVBalMemory.h"

#include <filesystem>
#include <fstream>

using namespace WebControl;

namespace controltest {

class AutomationTest : public LoopbackControlTest {
protected:
    void SetUp() override
    {
        LoopbackControlTest::SetUp();
        std::filesystem::remove_all(files("/User/Br/QVB"));
        std::filesystem::create_directories(files("/User/Br/QVB/Automation"));
        write("/User/Br/QVB/Automation/ConformanceTest.html", "<html><body>start</body></html>");
        write("/User/Br/QVB/Automation/CrawlerTest.html", "<html><body>start</body></html>");
    }

    // Starts the run from a start page and runs until the driver reports it complete.
    bool run(const char* startPage)
    {
        control->loadURL(startPage);
        return runUntil([&] { return host.saw("automationEvent 0 1"); }, 120000);
    }

    std::string result() { return readText(files("/User/Br/QVB/AutomationResult.txt")); }
};

TEST_F(AutomationTest, URLListsWithEitherLineEndRunToTheEnd)
{
    for (const char* lineEnd : { "\r\n", "\n" }) {
        std::filesystem::remove(files("/User/Br/QVB/AutomationResult.txt"));
        host.lines.clear();
        std::string one = server().url("/site/crawl-one.html");
        std::string two = server().url("/site/crawl-two.html");
        write("/User/Br/QVB/UrlList.txt", one + "," + lineEnd + two + "," + lineEnd);
        ASSERT_EQ(control->setAutomationMode(1, 0, nullptr), WEBCONTROL_OK);
        ASSERT_TRUE(run(WebControlAutoTesting::conformanceStartURL)) << "line end " << (lineEnd[1] ? "CR LF" : "LF");
        std::string log = result();
        EXPECT_EQ(log.find("***STARTING CONFORMANCE TEST***"), 0u) << log;
        EXPECT_NE(log.find(std::string("allocatedMem = ")), std::string::npos);
        EXPECT_EQ(log.find("***STARTING", 1), std::string::npos) << "one header" << log;
        EXPECT_NE(log.find(std::string(".\n\n1. ") + WebControlAutoTesting::conformanceStartURL + "  ---- PASS"), std::string::npos) << log;
        for (const std::string& entry : { "2. " + one, "3. " + two })
            EXPECT_NE(log.find(entry + "  ---- PASS"), std::string::npos) << entry << "\n"
                                                                          << log;
        EXPECT_NE(log.find("***** AUTOMATION COMPLETED *****"), std::string::npos);
        EXPECT_EQ(readText(files("/User/Br/QVB/UrlNo.txt")), "3");
    }
}

TEST_F(AutomationTest, AnErrorFromTheHostFailsThePageShown)
{
    std::string one = server().url("/site/crawl-one.html");
    std::string two = server().url("/site/crawl-two.html");
    write("/User/Br/QVB/UrlList.txt", one + ",\r\n" + two + ",\r\n");
    ASSERT_EQ(control->setAutomationMode(1, 0, nullptr), WEBCONTROL_OK);
    control->loadURL(WebControlAutoTesting::conformanceStartURL);
    ASSERT_TRUE(runUntil([&] { return host.linesOf("notify 4").size() == 2; }, 20000));
    EXPECT_EQ(control->writeAutomationResult("script error", 5), 1);
    ASSERT_TRUE(runUntil([&] { return host.saw("automationEvent 0 1"); }, 60000));
    std::string log = result();
    EXPECT_NE(log.find("2. " + one + "\n\n***POP-UP***::ERROR--> script error\n\r  ---- FAIL"), std::string::npos) << log;
    EXPECT_NE(log.find("3. " + two + "  ---- PASS"), std::string::npos) << log;
}

TEST_F(AutomationTest, ListsOfACheckStateRunLogTheirRenderTreesInTheAutomationFolder)
{
    std::string one = server().url("/site/crawl-one.html");
    write("/User/Br/QVB/Automation/newsList.txt", one + ",\r\n");
    write("/User/Br/QVB/Automation/ab.txt", server().url("/site/crawl-two.html") + ",\n");
    write("/User/Br/QVB/List.txt", server().url("/site/crawl-deep.html") + ",\r\n");
    write("/User/Br/QVB/Automation/CheckState.txt",
        "/User/Br/QVB/Automation/../List.txt,\r\n/User/Br/QVB/List.txt,\r\n/User/Br/QVB/Automation/newsList.txt,\r\n/User/Br/QVB/Automation/ab.txt,\n");
    ASSERT_EQ(control->setAutomationMode(1, 0, nullptr), WEBCONTROL_OK);
    ASSERT_TRUE(run(WebControlAutoTesting::conformanceStartURL));

    std::string news = readText(files("/User/Br/QVB/Automation/news.agrtd.txt"));
    EXPECT_EQ(news.find(one + "\n\n"), 0u) << news;
    EXPECT_NE(news.find("One"), std::string::npos) << news;
    EXPECT_NE(readText(files("/User/Br/QVB/Automation/ab.txt.agrtd.txt")).find("Two"), std::string::npos) << "a short list name keeps its log in the folder";
    EXPECT_EQ(result().find("crawl-deep"), std::string::npos) << "lists outside the automation folder are not run";
    EXPECT_FALSE(std::filesystem::exists(files("/User/Br/QVB/Automation/CheckState.txt")));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(files("/User/Br"))) {
        if (entry.path().string().find(".agrtd.txt") != std::string::npos) {
            EXPECT_EQ(entry.path().parent_path(), files("/User/Br/QVB/Automation"));
        }
    }
}

TEST_F(AutomationTest, ACrawlFollowsLinksToItsDepth)
{
    std::string root = server().url("/site/crawl.html");
    ASSERT_EQ(control->setAutomationMode(1, 1, root.c_str()), WEBCONTROL_OK);
    server().clearLog();
    ASSERT_TRUE(run(WebControlAutoTesting::crawlerStartURL));
    std::string log = result();
    EXPECT_NE(log.find("INPUT DEPTH = 1, INPUT URL = " + root), std::string::npos) << log;
    std::vector<std::string> paths;
    for (const auto& request : server().requests())
        paths.push_back(request.target);
    auto count = [&](const std::string& path) { return std::count(paths.begin(), paths.end(), path); };
    EXPECT_EQ(count("/site/crawl.html"), 1);
    EXPECT_EQ(count("/site/crawl-one.html"), 1) << "the same link with a slash, an encoded slash or a fragment is crawled once";
    EXPECT_EQ(count("/site/crawl-two.html"), 1);
    EXPECT_EQ(count("/site/crawl-deep.html"), 0) << "depth 1 collects links of the root only";
    EXPECT_EQ(log.find("mailto:"), std::string::npos);
    EXPECT_EQ(log.find("tel:"), std::string::npos);
}

TEST_F(AutomationTest, AFullHeapSavesTheCrawlForARelaunchedControl)
{
    std::string root = server().url("/site/crawl.html");
    ASSERT_EQ(control->setAutomationMode(1, 2, root.c_str()), WEBCONTROL_OK);
    control->loadURL(root.c_str());
    WebControlAutoTesting* driver = impl(control)->automation();
    ASSERT_TRUE(runUntil([&] { return driver->pendingLinks().size() == 2; }, 20000));
    // Fill the platform heap past three quarters before the page step runs.
    size_t fill = QVBalMemGetTotalSize() * 8 / 10 - QVBalMemGetUsedSize();
    void* block = QVBalMemAlloc(fill);
    ASSERT_NE(block, nullptr);
    bool relaunched = runUntil([&] { return host.saw("automationEvent 2 0"); }, 20000);
    QVBalMemFree(block);
    ASSERT_TRUE(relaunched);
    EXPECT_NE(result().find("*** 80% MEMORY FULL: RELAUNCHING CRAWLER TEST ***"), std::string::npos);
    std::string data = readText(files("/User/Br/QVB/CrawlerData.txt"));
    // Each unvisited link with its remaining depth after a blank.
    EXPECT_NE(data.find(server().url("/site/crawl-two.html") + " 1,\r\n"), std::string::npos) << data;
    std::vector<std::string> saved;
    for (size_t from = 0, end; (end = data.find(",\r\n", from)) != std::string::npos; from = end + 3)
        saved.push_back(data.substr(from, data.rfind(' ', end) - from));
    ASSERT_FALSE(saved.empty());

    // A new control continues with the saved links, each with its remaining depth.
    makeControl();
    ASSERT_NE(control, nullptr);
    write("/User/Br/QVB/UrlList.txt", "");
    ASSERT_EQ(control->setAutomationMode(1, 2, "relaunch"), WEBCONTROL_OK);
    server().clearLog();
    ASSERT_TRUE(run(WebControlAutoTesting::crawlerStartURL));
    std::vector<std::string> paths;
    for (const auto& request : server().requests())
        paths.push_back(request.target);
    for (const std::string& url : saved)
        EXPECT_NE(std::find(paths.begin(), paths.end(), url.substr(url.find("/site/"))), paths.end()) << url;
}

} // namespace controltest
