// The module's path rules, as one table of paths with the answer for files and directories.
#include "platform/QVBalFile.h"

#include "tests/support/PlatformFixture.h"

#include <string>
#include <vector>

namespace {

struct PathCase {
    std::string path;
    int fileMode; // expected answer in mode 1
    int dirMode; // expected answer in mode 2
};

std::string repeat(char c, size_t n)
{
    return std::string(n, c);
}

// A path of exactly `length` bytes made of components of at most 200 bytes.
std::string pathOfLength(size_t length)
{
    std::string path;
    while (path.size() < length) {
        size_t room = length - path.size() - 1;
        path += "/" + repeat('p', std::min<size_t>(room, 200));
    }
    return path;
}

class PathRules : public qvbtest::UnattachedPlatformTest { };

TEST_F(PathRules, TableOfPaths)
{
    const std::vector<PathCase> cases = {
        { "/User/Br/", 0, 1 },
        { "/User/Br/QVB/cache.idx", 1, 1 },
        { "/", 0, 1 },
        { "", 0, 0 },
        { "User/Br/x", 0, 0 },
        { "//User/x", 0, 0 },
        { "/a//b", 0, 0 },
        { "/a/b//", 0, 0 },
        { "/a/b/../c", 0, 0 },
        { "/../etc/passwd", 0, 0 },
        { "/a/..", 0, 0 },
        { "/a/../", 0, 0 },
        { "/..", 0, 0 },
        { "/a/./b", 0, 0 },
        { "/a/.", 0, 0 },
        { "/./", 0, 0 },
        { "/a/..b", 1, 1 },
        { "/a/b..", 1, 1 },
        { "/a/.hidden", 1, 1 },
        // Depth: slashes, less a final one, less one under the memory card.
        { "/Mount/Mmc/1/2/3/4/5/6/7/8/f", 1, 1 },
        { "/Mount/Mmc/1/2/3/4/5/6/7/8/9/", 0, 1 },
        { "/Mount/Mmc/1/2/3/4/5/6/7/8/9/f", 0, 0 },
        { "/User/1/2/3/4/5/6/7/8/9/f", 0, 0 },
        { "/User/1/2/3/4/5/6/7/8/f", 1, 1 },
        { "/User/1/2/3/4/5/6/7/8/9/", 0, 1 },
        // Lengths: last component 235 / 236 bytes, whole path 255 / 256 bytes.
        { "/" + repeat('n', 235), 1, 1 },
        { "/" + repeat('n', 236), 0, 0 },
        { "/d/" + repeat('n', 235) + "/", 0, 1 },
        { "/d/" + repeat('n', 236) + "/", 0, 0 },
        { pathOfLength(255), 1, 1 },
        { pathOfLength(256), 0, 0 },
        // Reserved characters count in the last component only.
        { "/a/b:c", 0, 0 },
        { "/a/b*c", 0, 0 },
        { "/a/b?c", 0, 0 },
        { "/a/b<c", 0, 0 },
        { "/a/b>c", 0, 0 },
        { "/a/b|c", 0, 0 },
        { "/a/b\"c", 0, 0 },
        { "/a/b\\c", 0, 0 },
        { "/a/b\nc", 0, 0 },
        { "/a/b\rc", 0, 0 },
        { "/a:b/c", 1, 1 },
        { "/a/b c,d;e", 1, 1 },
        // UTF-8: bytes above 0x7F are fine when they are UTF-8 of UCS-2 characters.
        { "/a/\xC3\xA9t\xC3\xA9.txt", 1, 1 },
        { "/a/\xE4\xB8\xAD.txt", 1, 1 },
        { "/a/\xC3(", 0, 0 },
        { "/a/\xFF", 0, 0 },
        { "/a/\xC0\xAF", 0, 0 },
        { "/a/\xED\xA0\x80", 0, 0 },
        { "/a/\xF0\x9F\x98\x80", 0, 0 },
        { "/a/\xE4\xB8", 0, 0 },
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(QVBalIsValidPathName(c.path.c_str(), QVBAL_PATH_FILE), c.fileMode) << "mode 1: " << c.path;
        EXPECT_EQ(QVBalIsValidPathName(c.path.c_str(), QVBAL_PATH_DIR), c.dirMode) << "mode 2: " << c.path;
    }
    EXPECT_EQ(QVBalIsValidPathName(nullptr, QVBAL_PATH_FILE), 0);
}

TEST_F(PathRules, DepthAndEntryNames)
{
    int depth = -1;
    EXPECT_EQ(QVBalIsValidPathDepth("/Mount/Mmc/1/2/3/4/5/6/7/8/f", 1, &depth), 1);
    EXPECT_EQ(depth, 10);
    EXPECT_EQ(QVBalIsValidPathDepth("/User/Br/", 2, &depth), 1);
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(QVBalIsValidEntryName("report.pdf"), 10);
    EXPECT_EQ(QVBalIsValidEntryName("dir/"), 3);
    EXPECT_EQ(QVBalIsValidEntryName("a|b"), -1);
}

TEST_F(PathRules, RefusalsAreTracedOnTheErrorChannel)
{
    QVBalIsValidPathName("/a/b/../c", QVBAL_PATH_FILE);
    EXPECT_TRUE(platform().debug().traced("acceccing parent directory via '/../'is not allowed, in path(\"/a/b/../c\")"));
    QVBalIsValidPathName("/a/b/..", QVBAL_PATH_FILE);
    EXPECT_TRUE(platform().debug().traced("QVBalIsValidPathName: invalid Path Depth \"/a/b/..\"."));
}

} // namespace
