// qvb --download=FOLDER against the loopback server: the answer a page cannot show is written
// into the folder, under a plain file name whatever the server calls it.
#include "tests/host/HostRun.h"
#include "tests/support/LoopbackServer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace {

TEST(HostDownload, AnAttachmentIsWrittenIntoTheDownloadFolderOnly)
{
    qvbtest::LoopbackServer* server = qvbtest::sharedLoopbackServer();
    ASSERT_NE(server, nullptr);
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("qvb-host-download-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::path folder = dir / "downloads";
    std::string url = server->url("/download?size=60000&chunks=6&gap=5&name=..%2F..%2Fescape.zip");
    hosttest::CommandResult run = hosttest::runCommand(std::string("'") + QVB_HOST_PATH + "' --root='" + (dir / "root").string() + "' --screenshot='"
        + (dir / "shot.png").string() + "' --trace=off --download='" + folder.string() + "' '" + url + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("qvb: downloaded "), std::string::npos) << run.output;
    EXPECT_EQ(hosttest::fileText(folder / "escape.zip"), qvbtest::serverPattern(60000));
    EXPECT_FALSE(std::filesystem::exists(dir / "escape.zip"));
    EXPECT_FALSE(std::filesystem::exists(folder.parent_path().parent_path() / "escape.zip"));
    std::filesystem::remove_all(dir);
}

} // namespace
