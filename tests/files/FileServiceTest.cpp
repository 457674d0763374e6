// Files and directories through the wrappers, on the simulated file service's sandbox.
#include "platform/QVBalFile.h"

#include "sim/SimFileSystem.h"
#include "sim/SimPaths.h"
#include "tests/support/PlatformFixture.h"

#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Drives the file and directory wrappers against a simulated file service whose files live under a
// root directory on the host. Tests act through platform paths and then look at the host side with
// host() and hostExists(), so a wrapper's answer is checked against what really happened on disk.
// Some tests work the other way and plant files or links on the host first, to see what the
// wrappers make of them. Between them they cover the normal life of a file, refused paths, the
// limits of recursive removal, links that lead out of the root, and the read-only system fonts.
class FileService : public qvbtest::UnattachedPlatformTest {
protected:
    std::string host(const std::string& platformPath) { return platform().root() + platformPath; }
    // lstat does not follow links, so a link counts as existing by itself, even when its target is
    // gone.
    bool hostExists(const std::string& platformPath)
    {
        struct stat info;
        return ::lstat(host(platformPath).c_str(), &info) == 0;
    }
    // The directory name must end in a slash, because the file names are appended to it directly.
    // A failed ASSERT here leaves only this helper, and the calling test goes on.
    void makeTree(const std::string& dir)
    {
        ASSERT_TRUE(QVBalDirCreate(dir.c_str()));
        for (const char* name : { "a.txt", "b.txt" }) {
            std::string file = dir + name;
            QVBalFileHandle f = QVBalFileCreate(file.c_str(), QVBAL_FILE_MODE_WRITE);
            ASSERT_NE(f, QVBAL_INVALID_FILE_HANDLE);
            QVBalFileWrite(f, "x", 1);
            QVBalFileClose(f);
        }
    }
};

TEST_F(FileService, WriteReadSeekAndSizes)
{
    ASSERT_TRUE(QVBalDirCreate("/User/"));
    ASSERT_TRUE(QVBalDirCreate("/User/Br/"));
    QVBalFileHandle f = QVBalFileCreate("/User/Br/data.txt", QVBAL_FILE_MODE_WRITE | QVBAL_FILE_MODE_CREATE);
    ASSERT_NE(f, QVBAL_INVALID_FILE_HANDLE);
    EXPECT_TRUE(QVBalFileWrite(f, "hello, world", 12));
    EXPECT_TRUE(QVBalFileFlush(f));
    QVBalFileClose(f);
    EXPECT_TRUE(hostExists("/User/Br/data.txt"));

    f = QVBalFileOpen("/User/Br/data.txt", QVBAL_FILE_MODE_READ);
    ASSERT_NE(f, QVBAL_INVALID_FILE_HANDLE);
    // Offset 7 is the w of "hello, world", so 12 - 7 = 5 bytes remain for the read below. Asking
    // for the size in between must not move the position.
    EXPECT_TRUE(QVBalFileSeek(f, QVBAL_FILE_SEEK_SET, 7));
    EXPECT_EQ(QVBalFileGetSizeByHandle(f), 12);
    EXPECT_EQ(QVBalFileTell(f), 7);
    // The read fills only 5 of the 16 bytes and adds no terminator that the test counts on; the
    // zero fill ends the string.
    char buffer[16] = {};
    int got = 0;
    EXPECT_TRUE(QVBalFileRead(f, buffer, sizeof(buffer), &got));
    EXPECT_EQ(got, 5);
    EXPECT_STREQ(buffer, "world");
    EXPECT_TRUE(QVBalFileRewind(f));
    EXPECT_EQ(QVBalFileTell(f), 0);
    QVBalFileClose(f);

    EXPECT_EQ(QVBalFileGetSize("/User/Br/data.txt"), 12);
    EXPECT_EQ(QVBalFileGetSize("/User/Br/missing.txt"), -1);
    EXPECT_TRUE(QVBalFileExists("/User/Br/data.txt"));
    EXPECT_FALSE(QVBalFileExists("/User/Br/"));

    EXPECT_TRUE(QVBalFileRename("/User/Br/data.txt", "/User/Br/renamed.txt"));
    EXPECT_FALSE(QVBalFileExists("/User/Br/data.txt"));
    EXPECT_TRUE(QVBalFileRemove("/User/Br/renamed.txt"));
    EXPECT_FALSE(hostExists("/User/Br/renamed.txt"));
}

TEST_F(FileService, InvalidPathsNeverReachThePlatform)
{
    ASSERT_TRUE(QVBalDirCreate("/User/"));
    // Written on the host, past the wrappers. The temporary stream closes at the end of the
    // statement, so all 5 bytes are on disk before any size is asked for.
    std::ofstream(host("/User/secret")) << "12345";
    // Each of these would name a real file if the rules let it through.
    EXPECT_EQ(QVBalFileGetSize("/User/x/../secret"), -1);
    EXPECT_EQ(QVBalFileGetSize("/User//secret"), -1);
    // The plain path gives the real size, which shows that the -1 answers around it come from the
    // form of the path and not from a missing file.
    EXPECT_EQ(QVBalFileGetSize("/User/secret"), 5);
    EXPECT_EQ(QVBalFileOpen("/User/./secret", QVBAL_FILE_MODE_READ), QVBAL_INVALID_FILE_HANDLE);
    EXPECT_FALSE(QVBalFileExists("/User/x/../secret"));
    EXPECT_FALSE(QVBalFileRemove("/User/x/../secret"));
    EXPECT_FALSE(QVBalFileRename("/User/secret", "/User/a?b"));
    EXPECT_FALSE(QVBalDirCreate("/User/a//b/"));
    EXPECT_EQ(QVBalDirOpen("/User/.."), QVBAL_INVALID_FILE_HANDLE);
    EXPECT_TRUE(hostExists("/User/secret"));
}

TEST_F(FileService, DirectoriesAndTheirEntries)
{
    makeTree("/Dir/");
    ASSERT_TRUE(QVBalDirCreate("/Dir/sub/"));
    EXPECT_TRUE(QVBalDirExists("/Dir/"));
    EXPECT_TRUE(QVBalDirExists("/Dir/sub"));
    EXPECT_FALSE(QVBalDirExists("/Dir/a.txt"));
    EXPECT_FALSE(QVBalDirExists(nullptr));
    // back() on an empty list is undefined, so this has to stop the test first.
    ASSERT_FALSE(platform().debug().assertions().empty());
    EXPECT_EQ(platform().debug().assertions().back().expression, "szDirName");

    QVBalDirHandle dir = QVBalDirOpen("/Dir/");
    ASSERT_NE(dir, QVBAL_INVALID_FILE_HANDLE);
    QVBalDirEntry entry;
    std::map<std::string, int> seen;
    while (QVBalDirRead(dir, &entry))
        seen[entry.name] = entry.type;
    QVBalDirClose(dir);
    EXPECT_EQ(seen["a.txt"], KRT_DIR_ENTRY_FILE);
    EXPECT_EQ(seen["sub"], KRT_DIR_ENTRY_DIR);
    // count() is used because operator[] would add the missing name. The listing includes the
    // directory's own entry, which callers walking a tree have to expect.
    EXPECT_EQ(seen.count("."), 1u);

    // The directory still holds a.txt, b.txt and sub, and a plain remove takes only an empty one.
    EXPECT_FALSE(QVBalDirRemove("/Dir/"));
    EXPECT_TRUE(QVBalDirRemove("/Dir/sub/"));
}

// The argument is a path whose part after the last slash is dropped, and the directory before it
// is what gets removed. That is why a final slash, as in "/User/Br/Icon/", names Icon itself.
TEST_F(FileService, RemoveAllStaysInsideTheProductDirectories)
{
    ASSERT_TRUE(QVBalDirCreate("/User/"));
    ASSERT_TRUE(QVBalDirCreate("/User/Br/"));
    makeTree("/User/Br/Icon/");
    makeTree("/User/Br/Icon/deep/");
    makeTree("/User/Br/Keep/");
    makeTree("/Other/");

    // "/x" names the root directory, "/User/Br/x" the product directory itself.
    EXPECT_EQ(QVBalDirRemoveAll("/x"), 0);
    EXPECT_EQ(QVBalDirRemoveAll("/User/Br/x"), 0);
    EXPECT_EQ(QVBalDirRemoveAll("/Other/a.txt"), 0);
    EXPECT_EQ(QVBalDirRemoveAll("/User/Br/../Other/a.txt"), 0);
    EXPECT_EQ(QVBalDirRemoveAll("noslash"), 0);
    // The last component has 250 bytes and the whole path 14 + 250 = 264, above the path rules'
    // limits of 235 and 255. The refusal must leave Icon in place, which the checks below confirm.
    EXPECT_EQ(QVBalDirRemoveAll(("/User/Br/Icon/" + std::string(250, 'x')).c_str()), 0);
    EXPECT_TRUE(hostExists("/Other/a.txt"));
    EXPECT_TRUE(hostExists("/User/Br/Icon/a.txt"));

    EXPECT_EQ(QVBalDirRemoveAll("/User/Br/Icon/"), 1);
    EXPECT_FALSE(hostExists("/User/Br/Icon"));
    EXPECT_TRUE(hostExists("/User/Br/Keep/a.txt"));
    // Nothing left to remove counts as done.
    EXPECT_EQ(__QVBalDirRemoveTree("/User/Br/Icon/"), 1);
}

// The sandbox itself: what the module's rules would refuse, the platform refuses too, and a
// link inside the root is not a way out of it.
TEST_F(FileService, SandboxKeepsPathsInsideTheRoot)
{
    // Calling the service directly skips the wrappers' path rules, so these refusals are its own.
    krtsim::SimFileSystem* files = platform().find<krtsim::SimFileSystem>();
    ASSERT_NE(files, nullptr);
    EXPECT_EQ(files->fileOpen("/../etc/passwd", KRT_FILE_MODE_READ), KRT_INVALID_HANDLE);
    EXPECT_EQ(files->fileOpen("/a/../../etc/passwd", KRT_FILE_MODE_READ), KRT_INVALID_HANDLE);
    EXPECT_EQ(files->dirRemove("/"), 0);

    // The name begins with the root's full path, so comparing plain string prefixes without a
    // separator would take this directory for part of the root.
    std::string outside = platform().root() + "-outside";
    ::mkdir(outside.c_str(), 0755);
    std::ofstream(outside + "/target") << "outside";
    ASSERT_EQ(::symlink(outside.c_str(), host("/escape").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/target").c_str(), host("/link").c_str()), 0);
    ASSERT_EQ(::symlink((outside + "/new").c_str(), host("/dangling").c_str()), 0);
    EXPECT_EQ(QVBalFileOpen("/escape/target", QVBAL_FILE_MODE_READ), QVBAL_INVALID_FILE_HANDLE);
    EXPECT_EQ(QVBalFileOpen("/link", QVBAL_FILE_MODE_READ), QVBAL_INVALID_FILE_HANDLE);
    // Creating through a link to a missing file would make that file outside the root. The stat of
    // "new" below proves that nothing appeared there.
    EXPECT_EQ(QVBalFileCreate("/dangling", QVBAL_FILE_MODE_WRITE), QVBAL_INVALID_FILE_HANDLE);
    EXPECT_EQ(QVBalFileGetSize("/escape/target"), -1);
    EXPECT_EQ(QVBalDirOpen("/escape/"), QVBAL_INVALID_FILE_HANDLE);
    struct stat info;
    EXPECT_NE(::stat((outside + "/new").c_str(), &info), 0);
    // Removing a link removes the link, never what it points at.
    EXPECT_TRUE(QVBalFileRemove("/link"));
    EXPECT_EQ(::stat((outside + "/target").c_str(), &info), 0);

    // A link that stays inside the root works.
    std::ofstream(host("/inside")) << "in";
    ASSERT_EQ(::symlink(host("/inside").c_str(), host("/alias").c_str()), 0);
    EXPECT_EQ(QVBalFileGetSize("/alias"), 2);
    // The free function and the service must map a platform path to the same host file.
    EXPECT_EQ(krtsim::hostPathOf("/User/Br/BrRmConfig.ini"), files->hostPath("/User/Br/BrRmConfig.ini"));

    ::unlink((outside + "/target").c_str());
    ::rmdir(outside.c_str());
}

TEST_F(FileService, SystemFontsAreReadOnly)
{
    QVBalFileHandle f = QVBalFileOpen("/System/Font/HelveM_EUCJK.ttf", QVBAL_FILE_MODE_READ);
    ASSERT_NE(f, QVBAL_INVALID_FILE_HANDLE);
    unsigned char magic[4] = {};
    int got = 0;
    EXPECT_TRUE(QVBalFileRead(f, magic, 4, &got));
    QVBalFileClose(f);
    EXPECT_EQ(got, 4);
    // The expected bytes include zeros, so a string comparison would stop too early.
    EXPECT_EQ(std::memcmp(magic, "\x00\x01\x00\x00", 4), 0);
    EXPECT_GT(QVBalFileGetSize("/System/Font/DejaVuSans-Bold.ttf"), 0);
    EXPECT_EQ(QVBalFileOpen("/System/Font/HelveM_EUCJK.ttf", QVBAL_FILE_MODE_WRITE), QVBAL_INVALID_FILE_HANDLE);
    EXPECT_FALSE(QVBalFileRemove("/System/Font/HelveM_EUCJK.ttf"));
}

} // namespace
