// File names derived from URLs and titles for saving.
#include "platform/QVBalFile.h"

#include "tests/support/PlatformFixture.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks how names for saving are cut out of URLs and how titles are cleaned of characters they
// may not keep. Each URL row goes through QVBalGetFileNameFromURL into a buffer of the row's size,
// and both the text and the returned length must match, so the length leaves out the terminator.
// Where a URL yields no usable name, the row expects one fixed fallback name. The other tests
// cover null arguments and the title cleaner, whose size limit counts differently.
struct UrlCase {
    std::string url;
    int nameSize;
    std::string name;
};

class FileNames : public qvbtest::UnattachedPlatformTest { };

TEST_F(FileNames, NameFromUrlTable)
{
    // An escape can change where the name starts: in x%2Fy.txt the %2F stands for a slash, so only
    // y is left.
    const std::vector<UrlCase> cases = {
        { "http://example.com/docs/report.pdf", 46, "report" },
        { "http://example.com/list?id=7", 46, "list" },
        { "http://example.com/a?b", 46, "a" },
        { "http://example.com/dir/", 46, "Velmora" },
        { "report.pdf", 46, "Velmora" },
        { "http://example.com/li.st?x=1", 46, "li" },
        { "http://example.com/my%20file.txt", 46, "my file" },
        { "http://example.com/x%2Fy.txt", 46, "y" },
        { "http://example.com/a=b", 46, "a" },
        { "http://example.com/a=", 46, "Velmora" },
        { "http://example.com/pic!*.png", 46, "pic" },
        // The scan runs from the end: a short name size keeps the name's tail.
        { "http://example.com/abcdefgh", 4, "fgh" },
        { "http://example.com/abcdefgh?q", 4, "abc" },
        { "http://example.com/a", 1, "" },
        // A "%" without two characters after it stays as it is and reads nothing beyond.
        { "http://example.com/name%", 46, "name" },
        { "http://example.com/name%4", 46, "name" },
        { "http://example.com/name?%", 46, "name" },
        { "%", 46, "Velmora" },
        { "%4", 46, "Velmora" },
        { "http://example.com/%", 46, "Velmora" },
    };
    for (const UrlCase& c : cases) {
        // Exactly sized copies, so that a read past the end is caught by the sanitizer.
        std::vector<char> url(c.url.begin(), c.url.end());
        url.push_back('\0');
        // The filler holds no terminator, so the text comparison depends on the function writing
        // one, even at size 1 where nothing else fits.
        std::vector<char> name(c.nameSize, '#');
        int length = QVBalGetFileNameFromURL(url.data(), name.data(), c.nameSize);
        EXPECT_EQ(std::string(name.data()), c.name) << c.url;
        EXPECT_EQ(length, static_cast<int>(c.name.size())) << c.url;
    }
}

TEST_F(FileNames, NullArgumentsAreReported)
{
    char name[8];
    EXPECT_EQ(QVBalGetFileNameFromURL(nullptr, name, 8), 0);
    EXPECT_EQ(QVBalGetFileNameFromURL("http://a/b", nullptr, 8), 0);
    // The count is taken before the QVBalMakeValidFileName calls, which answer null with -1 where
    // the URL function answers 0.
    ASSERT_EQ(platform().debug().assertions().size(), 2u);
    EXPECT_EQ(platform().debug().assertions()[0].expression, "szURL");
    EXPECT_EQ(platform().debug().assertions()[1].expression, "szName");
    EXPECT_EQ(QVBalMakeValidFileName(nullptr, "x", 4), -1);
    EXPECT_EQ(QVBalMakeValidFileName(name, nullptr, 4), -1);
}

TEST_F(FileNames, MakeValidFileName)
{
    char dest[64];
    EXPECT_EQ(QVBalMakeValidFileName(dest, "  My: file?.txt", 51), 10);
    EXPECT_STREQ(dest, "Myfile.txt");
    EXPECT_EQ(QVBalMakeValidFileName(dest, "a\t\"b*c,d/e:f<g>h?i\\j|k\r\nl", 51), 12);
    EXPECT_STREQ(dest, "abcdefghijkl");
    // This limit counts characters without the terminator: 3 keeps abc, while the URL function
    // needs a size of 4 for three characters.
    EXPECT_EQ(QVBalMakeValidFileName(dest, "abcdef", 3), 3);
    EXPECT_STREQ(dest, "abc");
    EXPECT_EQ(QVBalHexPairValue("4a"), 0x4A);
    EXPECT_EQ(QVBalHexPairValue("F0"), 0xF0);
    EXPECT_EQ(QVBalHexPairValue(nullptr), 0);
}

} // namespace
