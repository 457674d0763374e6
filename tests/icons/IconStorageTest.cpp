// The site-icon store: icon files, freshness, and the map file across restarts.
#include "engine/wtf/CurrentTime.h"
#include "platform/QVBalFile.h"
#include "port/loader/icon/IconStorageKrt.h"
#include "tests/port/MemoryManagerScope.h"
#include "tests/support/PlatformFiles.h"
#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

using namespace WebCore;

namespace {

// Checks the icon store by giving it icons for URLs, reading back the files it writes and
// restarting it with exit() and init(). exit() saves the map file; init() turns that file into the
// backup and loads it, so entries cross a restart through these files. Time is the variable below:
// the store reads it through a WTF hook, and tests age entries by adding seconds to it.
double s_now = 1000000.0;
double testTime() { return s_now; }

class IconStorageTest : public qvbtest::PlatformTest {
protected:
    void SetUp() override
    {
        qvbtest::PlatformTest::SetUp();
        m_memory = std::make_unique<porttest::MemoryManagerScope>();
        s_now = 1000000.0;
        WTF::setCurrentTimeFunction(testTime);
    }
    void TearDown() override
    {
        // exit() writes the map file, so it must run while the memory manager and the platform are
        // still there; the rest is undone in the reverse order of SetUp(). A test may already have
        // called it.
        IconStorageKrt::exit();
        WTF::setCurrentTimeFunction(nullptr);
        m_memory.reset();
        qvbtest::PlatformTest::TearDown();
    }

    static std::string readFile(const std::string& path) { return qvbtest::readPlatformFile(path); }
    static void writeFile(const char* path, const std::string& text)
    {
        QVBalDirCreate(IconStorageKrt::iconDirectory);
        QVBalFileHandle file = QVBalFileCreate(path, QVBAL_FILE_MODE_WRITE | QVBAL_FILE_MODE_CREATE);
        ASSERT_NE(QVBAL_INVALID_FILE_HANDLE, file);
        QVBalFileWrite(file, text.data(), static_cast<int>(text.size()));
        QVBalFileClose(file);
    }
    static std::string defaultIcon()
    {
        unsigned size = 0;
        const unsigned char* data = IconStorageKrt::defaultIconData(size);
        return std::string(reinterpret_cast<const char*>(data), size);
    }
    // Valid only between init() and exit(); the instance is looked up on each call because a
    // restart ends the old store.
    static IconStorageKrt& store() { return *IconStorageKrt::instance(); }
    static std::string fileFor(const char* url) { return store().iconFileForURL(url).ascii(); }

    std::unique_ptr<porttest::MemoryManagerScope> m_memory;
};

TEST_F(IconStorageTest, FetchesWithAndWithoutDataKeepOneFilePerIcon)
{
    IconStorageKrt::init();
    const char* a = "http://a.test/favicon.ico";
    const char* b = "http://b.test/favicon.ico";

    // A first fetch without data maps to the shared default icon, written once.
    EXPECT_EQ(1, store().setIconData(a, nullptr, 0));
    EXPECT_EQ(IconStorageKrt::defaultIconFile, fileFor(a));
    EXPECT_EQ(defaultIcon(), readFile(IconStorageKrt::defaultIconFile));
    EXPECT_EQ('I', defaultIcon()[0]);
    // The marker shows whether the shared file is written again: a second write would put the
    // icon's bytes back.
    writeFile(IconStorageKrt::defaultIconFile, "marker");
    store().setIconData(b, nullptr, 0);
    EXPECT_EQ("marker", readFile(IconStorageKrt::defaultIconFile));

    // Data for a URL on the default icon gets a numbered file; the shared file stays.
    store().setIconData(a, "GIF89a-one", 10);
    EXPECT_EQ("/User/Br/Icon/1.ico", fileFor(a));
    EXPECT_EQ("GIF89a-one", readFile("/User/Br/Icon/1.ico"));
    EXPECT_EQ("marker", readFile(IconStorageKrt::defaultIconFile));

    // A later fetch without data keeps the file and refreshes the time stamp.
    s_now += 50;
    // The stamp moves from 1000000 to 1000050 while file and contents stay, so an empty fetch does
    // not discard the icon already held.
    store().setIconData(a, nullptr, 0);
    EXPECT_EQ("/User/Br/Icon/1.ico", fileFor(a));
    EXPECT_EQ(1000050u, store().entry(a)->timeStamp());
    EXPECT_EQ("GIF89a-one", readFile("/User/Br/Icon/1.ico"));

    // A second fetch with data rewrites the same file; the index does not move.
    store().setIconData(a, "two", 3);
    EXPECT_EQ("/User/Br/Icon/1.ico", fileFor(a));
    EXPECT_EQ("two", readFile("/User/Br/Icon/1.ico"));
    EXPECT_EQ(1, store().fileNameIndex());

    // An oversized icon is not stored: the URL is treated as having none.
    std::string huge(IconStorageKrt::maximumIconSize + 1, 'x');
    // One byte over the limit is enough: the call acts like a fetch without data. A URL that was
    // never fetched gives an empty name instead of the default file.
    store().setIconData("http://c.test/i.ico", huge.data(), static_cast<unsigned>(huge.size()));
    EXPECT_EQ(IconStorageKrt::defaultIconFile, fileFor("http://c.test/i.ico"));
    EXPECT_EQ("", fileFor("http://unknown.test/favicon.ico"));
}

TEST_F(IconStorageTest, AnEntryExpiresAfterFourDays)
{
    IconStorageKrt::init();
    const char* url = "http://a.test/favicon.ico";
    EXPECT_FALSE(store().isIconFresh(url));
    store().setIconData(url, "x", 1);
    // 345600 seconds are 4 x 24 x 3600. An entry of exactly that age is still fresh; at 345601 it
    // is not, though its file name stays.
    s_now += 345600;
    EXPECT_TRUE(store().isIconFresh(url));
    s_now += 1;
    EXPECT_FALSE(store().isIconFresh(url));
    EXPECT_EQ("/User/Br/Icon/1.ico", fileFor(url));
}

TEST_F(IconStorageTest, TheMapSurvivesARestart)
{
    IconStorageKrt::init();
    s_now = 1234500.0;
    store().setIconData("http://a.test/favicon.ico", "icon", 4);
    IconStorageKrt::exit();
    // The saved text is compared byte for byte: CRLF line ends, a blank line closing each block,
    // and the index block after the icon.
    std::string expected = "[Icon]\r\nURL=http://a.test/favicon.ico\r\nFileName=/User/Br/Icon/1.ico\r\n"
                           "TimeStamp=1234500\r\n\r\n[FileNameIndex]\r\nfilenameindex=1\r\n\r\n";
    EXPECT_EQ(expected, readFile(IconStorageKrt::mapFile));

    IconStorageKrt::init();
    EXPECT_EQ("<none>", readFile(IconStorageKrt::mapFile));
    EXPECT_EQ(expected, readFile(IconStorageKrt::backupMapFile));
    EXPECT_EQ("/User/Br/Icon/1.ico", fileFor("http://a.test/favicon.ico"));
    EXPECT_EQ(1234500u, store().entry("http://a.test/favicon.ico")->timeStamp());
    // The index came back as 1 with the map, so the next icon gets 2 and does not overwrite the
    // first one's file.
    store().setIconData("http://b.test/favicon.ico", "b", 1);
    EXPECT_EQ("/User/Br/Icon/2.ico", fileFor("http://b.test/favicon.ico"));
}

TEST_F(IconStorageTest, ARunWithoutSaveStartsFromTheBackupAndNoMapWipesTheDirectory)
{
    IconStorageKrt::init();
    store().setIconData("http://a.test/favicon.ico", "a", 1);
    IconStorageKrt::exit();
    IconStorageKrt::init();
    store().setIconData("http://b.test/favicon.ico", "b", 1);
    IconStorageKrt::exit();
    // The second run ended without saving: the backup of its start is all there is.
    QVBalFileRemove(IconStorageKrt::mapFile);
    // With the map file gone, init() falls back to the backup, which was made when the second run
    // started and so holds the first icon but not the second.
    IconStorageKrt::init();
    EXPECT_EQ("/User/Br/Icon/1.ico", fileFor("http://a.test/favicon.ico"));
    EXPECT_EQ("", fileFor("http://b.test/favicon.ico"));
    EXPECT_EQ("a", readFile("/User/Br/Icon/1.ico"));
    IconStorageKrt::exit();

    QVBalFileRemove(IconStorageKrt::mapFile);
    QVBalFileRemove(IconStorageKrt::backupMapFile);
    // With neither file left the store starts empty and the old icon file is deleted, but the
    // directory itself is there for new ones.
    IconStorageKrt::init();
    EXPECT_EQ(0u, store().entryCount());
    EXPECT_EQ("<none>", readFile("/User/Br/Icon/1.ico"));
    EXPECT_TRUE(QVBalDirExists(IconStorageKrt::iconDirectory));
}

TEST_F(IconStorageTest, MapFilesLoadWhatTheyCan)
{
    const std::string entry = "[Icon]\r\nURL=http://a.test/i\r\nFileName=/User/Br/Icon/1.ico\r\nTimeStamp=1000\r\n\r\n";
    const std::string index = "[FileNameIndex]\r\nfilenameindex=7\r\n\r\n";
    // The rules behind the table: an icon block needs a time stamp above zero, its keys match in
    // any case, the index key only in lower case, and the first of two blocks for a URL is kept.
    // Without a usable index block the index is 0. The cut case drops the final 3 bytes, which
    // leaves TimeStamp=1000 and a lone CR: without its closing blank line the block is ignored.
    struct Case {
        const char* name;
        std::string text;
        const char* url; // the URL that should load, or null for none
        uint32_t timeStamp;
        int index;
    } cases[] = {
        { "whole", entry + index, "http://a.test/i", 1000, 7 },
        { "no time stamp", "[Icon]\r\nURL=http://a.test/i\r\nFileName=/f\r\n\r\n" + index, nullptr, 0, 7 },
        { "zero time stamp", "[Icon]\r\nURL=http://a.test/i\r\nFileName=/f\r\nTimeStamp=0\r\n\r\n" + index, nullptr, 0, 7 },
        { "keys in any case", "[Icon]\r\nurl=http://a.test/i\r\nFILENAME=/f\r\ntimestamp=2500\r\n\r\n", "http://a.test/i", 2500, 0 },
        { "index in capitals", entry + "[FileNameIndex]\r\nFILENAMEINDEX=7\r\n\r\n", "http://a.test/i", 1000, 0 },
        { "first block wins", entry + "[Icon]\r\nURL=http://a.test/i\r\nFileName=/g\r\nTimeStamp=5\r\n\r\n", "http://a.test/i", 1000, 0 },
        { "cut last block", index + entry.substr(0, entry.size() - 3), nullptr, 0, 7 },
        { "overlong block skipped", "[Other]\r\nx=" + std::string(2100, 'y') + "\r\n\r\n" + entry + index, "http://a.test/i", 1000, 7 },
        { "unknown header", "[Nope]\r\nURL=http://a.test/i\r\n\r\n" + index, nullptr, 0, 7 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(IconStorageKrt::mapFile, c.text);
        IconStorageKrt::init();
        EXPECT_EQ(c.url ? 1u : 0u, store().entryCount());
        if (c.url) {
            ASSERT_TRUE(store().entry(c.url));
            EXPECT_EQ(c.timeStamp, store().entry(c.url)->timeStamp());
        }
        EXPECT_EQ(c.index, store().fileNameIndex());
        // The backup is the map file as it was found, bad blocks included, not a rewritten one.
        EXPECT_EQ(c.text, readFile(IconStorageKrt::backupMapFile));
        IconStorageKrt::exit();
    }
}

TEST_F(IconStorageTest, AnEntryWithAnEqualsSignInItsURLReadsBackWhole)
{
    // Only the first equals sign splits key from value, so the x=1 in the query stays in the URL.
    // The test writes no 3.ico: the name is taken from the map without the file.
    writeFile(IconStorageKrt::mapFile, "[Icon]\r\nURL=http://a.test/i?x=1\r\nFileName=/User/Br/Icon/3.ico\r\nTimeStamp=1000\r\n\r\n");
    IconStorageKrt::init();
    EXPECT_EQ("/User/Br/Icon/3.ico", fileFor("http://a.test/i?x=1"));
}

} // namespace
