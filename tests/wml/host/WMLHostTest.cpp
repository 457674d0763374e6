// qvb shows a deck from the loopback server that asks for a name, its keys type the name and
// send it, and the server's answer deck is what it shows.
#include "tests/host/HostRun.h"
#include "tests/support/LoopbackServer.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

TEST(WMLHostTest, KeysTypeANameThatIsPostedAndAnswered)
{
    qvbtest::LoopbackServer server;
    ASSERT_TRUE(server.start()) << server.error();
    std::string dir = (std::filesystem::temp_directory_path() / ("qvb-wml-host-" + std::to_string(getpid()))).string();
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::string url = server.url("/fixture?name=wml/ask.wml&type=text/vnd.wap.wml");
    // The digits go into the focused input; "down" moves to Send.
    hosttest::CommandResult run = hosttest::runCommand(std::string("'") + QVB_HOST_PATH + "' --root='" + dir + "/root' --screenshot='" + dir
        + "/shot.png' --keys=4,2,down,select --dump-render-tree '" + url + "'");
    bool shot = std::filesystem::exists(dir + "/shot.png");
    std::filesystem::remove_all(dir);
    EXPECT_EQ(0, run.status) << run.output;
    EXPECT_TRUE(shot);
    EXPECT_NE(std::string::npos, run.output.find("\"Hello 42\"")) << run.output;
    EXPECT_EQ(std::string::npos, run.output.find("Your name")) << run.output;

    const qvbtest::LoggedRequest* posted = nullptr;
    std::vector<qvbtest::LoggedRequest> log = server.requests();
    for (const auto& request : log) {
        if (request.method == "POST")
            posted = &request;
    }
    ASSERT_TRUE(posted);
    EXPECT_EQ("/wml/answer", posted->target);
    EXPECT_EQ("name=42", posted->body);
    EXPECT_EQ("", posted->header("Referer"));
}

} // namespace
