// The host program saving the page shown and running a URL list, against the loopback server.
#include "tests/host/HostRun.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

// The render-tree dump qvb wrote between its own lines.
std::string dumpOf(const std::string& output)
{
    std::string tree;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        // rfind with position 0 tests only the start of the line and gives 0 on a match, so a line
        // is kept when neither prefix is there. Lines starting with a bracket are traces such as
        // "[184] WebkitDispatch Enter".
        if (line.rfind("qvb: ", 0) && line.rfind("[", 0))
            tree += line + "\n";
    }
    return tree;
}

// Unlike a run that starts from empty files, runs here share one root folder, so a page saved by
// one run can be opened by the next.
class HostSaveAutomation : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_dir = (std::filesystem::temp_directory_path() / ("qvb-host-save-" + std::to_string(getpid()))).string();
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
        // A failure here is fatal in SetUp, and the test framework then skips the test body, which
        // could do nothing without the server.
        ASSERT_TRUE(m_server.start()) << m_server.error();
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // Runs qvb on the test's platform files (kept between runs of one test).
    hosttest::CommandResult qvb(const std::string& args)
    {
        return hosttest::runCommand(std::string("'") + QVB_HOST_PATH + "' --virtual-time --root='" + m_dir + "/root' --screenshot='" + m_dir + "/shot.png' " + args);
    }

    // Maps a platform path to the real one: /User/Br/x lies under root/User/Br/x. The strings are
    // joined first because the path operator would let an absolute right side replace the root.
    std::filesystem::path files(const std::string& platformPath) const { return std::filesystem::path(m_dir + "/root" + platformPath); }

    std::string m_dir;
    qvbtest::LoopbackServer m_server;
};

TEST_F(HostSaveAutomation, ASavedPageOpensAgainFromItsFilesWithTheSameRenderTree)
{
    // The name given becomes both the folder and the main file in it, hence site/site in the
    // address.
    hosttest::CommandResult saved = qvb("--dump-render-tree --save-page=site '" + m_server.url("/site/index.html") + "'");
    ASSERT_EQ(saved.status, 0) << saved.output;
    EXPECT_NE(saved.output.find("qvb: saved the page as file:///User/Br/SavedPage/site/site"), std::string::npos) << saved.output;
    for (const char* name : { "site", "style.css", "dot.png", "side.html" })
        EXPECT_TRUE(std::filesystem::is_regular_file(files("/User/Br/SavedPage/site/") / name)) << name;

    // Clears the requests of the saving run, so that any entry seen below comes from opening the
    // saved copy.
    m_server.clearLog();
    hosttest::CommandResult opened = qvb("--dump-render-tree file:///User/Br/SavedPage/site/site");
    ASSERT_EQ(opened.status, 0) << opened.output;
    EXPECT_EQ(dumpOf(opened.output), dumpOf(saved.output));
    EXPECT_TRUE(m_server.requests().empty()) << "the saved page needs nothing from the network";
}

TEST_F(HostSaveAutomation, AFolderNameThatLeavesTheSavedPagesIsRefused)
{
    for (const char* name : { "../QVB", "a/b", "" }) {
        // The quotes let the empty name reach qvb as a value. All three are refused as bad
        // options, with status 64.
        hosttest::CommandResult run = qvb(std::string("--save-page='") + name + "' '" + m_server.url("/site/index.html") + "'");
        EXPECT_EQ(run.status, 64) << name << run.output;
    }
    // An encoded slash gets past the option check, so this run loads the page and fails at saving
    // instead, with status 2.
    hosttest::CommandResult encoded = qvb("--save-page=a%2Fb '" + m_server.url("/site/index.html") + "'");
    EXPECT_EQ(encoded.status, 2) << encoded.output;
    EXPECT_NE(encoded.output.find("qvb: the page was not saved under /User/Br/SavedPage/a%2Fb"), std::string::npos) << encoded.output;
    // The folder may be absent or empty. The existence test must stand first, since is_empty
    // throws for a path that does not exist.
    EXPECT_FALSE(std::filesystem::exists(files("/User/Br/SavedPage")) && !std::filesystem::is_empty(files("/User/Br/SavedPage")));
}

TEST_F(HostSaveAutomation, AURLListRunsUnattendedWithEitherLineEnd)
{
    std::string one = m_server.url("/site/crawl-one.html");
    std::string two = m_server.url("/site/crawl-two.html");
    // The unnamed stream is closed at the end of this statement, so the list is complete on disk
    // before qvb reads it. Each address ends with a comma; the first line ends in LF, the second
    // in CRLF.
    std::ofstream(m_dir + "/list.txt", std::ios::binary) << one << ",\n"
                                                         << two << ",\r\n";
    hosttest::CommandResult run = qvb("--automation='" + m_dir + "/list.txt'");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("qvb: automation completed"), std::string::npos) << run.output;
    std::string result = hosttest::fileText(files("/User/Br/QVB/AutomationResult.txt"));
    // The report numbers the first address of the list 2 and the second 3.
    EXPECT_NE(result.find("2. " + one + "  ---- PASS"), std::string::npos) << result;
    EXPECT_NE(result.find("3. " + two + "  ---- PASS"), std::string::npos) << result;
    EXPECT_NE(result.find("***** AUTOMATION COMPLETED *****"), std::string::npos) << result;
    int pages = 0;
    for (const auto& request : m_server.requests())
        pages += request.target == "/site/crawl-one.html" || request.target == "/site/crawl-two.html";
    EXPECT_EQ(pages, 2);

    // A list that cannot be found ends with the status of a failed load, not with the one for bad
    // options.
    hosttest::CommandResult missing = qvb("--automation='" + m_dir + "/none.txt'");
    EXPECT_EQ(missing.status, 2) << missing.output;
}

} // namespace
