// The host program end to end: qvb loads pages through the shipped module and writes the
// screen; the PNG it writes is read back and probed.
#include "tests/host/HostRun.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <png.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// A PNG read back as packed rows of four bytes per pixel, top row first. The sizes stay 0 until a
// load has fully succeeded, so the pixel readers below are meant for a loaded picture.
struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
    bool load(const std::string& path)
    {
        png_image image {};
        // libpng's simplified reader refuses an image whose version is not set, so this comes
        // before the first call.
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return false;
        // Setting the format between the two read calls makes libpng convert whatever the file
        // holds to 8-bit RGBA. It must be set before the buffer is sized, because PNG_IMAGE_SIZE
        // depends on it: 240x320 gives 307200 bytes.
        image.format = PNG_FORMAT_RGBA;
        rgba.resize(PNG_IMAGE_SIZE(image));
        // A row stride of 0 means rows without padding, which the index in rgb() relies on. No
        // background colour is needed since the alpha channel is kept.
        if (!png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr))
            return false;
        width = static_cast<int>(image.width);
        height = static_cast<int>(image.height);
        return true;
    }
    // Gives 0xRRGGBB and drops the alpha. There is no bounds check: x and y must lie inside the
    // loaded picture.
    uint32_t rgb(int x, int y) const
    {
        // The cast makes the whole offset a size_t calculation. In a picture 240 wide, pixel (2,
        // 1) starts at byte (240 + 2) * 4 = 968.
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
        return (p[0] << 16) | (p[1] << 8) | p[2];
    }
    // Pixels of a rectangle that are neither white nor the given background.
    int inked(int x0, int y0, int x1, int y1, uint32_t background = 0xFFFFFF) const
    {
        int count = 0;
        // The right and bottom edges are exclusive and are clipped to the picture, so a rectangle
        // may reach past them. The left and top are not clipped and must not be negative.
        for (int y = y0; y < y1 && y < height; ++y) {
            for (int x = x0; x < x1 && x < width; ++x) {
                uint32_t c = rgb(x, y);
                // The comparison adds 1 or 0. Blended edge pixels of text count too, which is why
                // the tests compare the result with a rough minimum and not an exact number.
                count += c != 0xFFFFFF && c != background;
            }
        }
        return count;
    }
};

// The demo's header band colour (#1a56ad) as an RGB565 screen shows it.
bool isHeaderBlue(uint32_t c) { return ((c >> 16) & 0xFF) < 0x30 && ((c >> 8) & 0xFF) > 0x40 && ((c >> 8) & 0xFF) < 0x70 && (c & 0xFF) > 0x90; }

// What one run of qvb left behind: exit status, both output streams and the picture. The status is
// -1 when the program could not be started or did not exit normally.
struct HostRun {
    int status = -1;
    std::string output;
    Screenshot shot;
    // True when the PNG was there and could be decoded. Tests assert it before they read pixels,
    // as the picture is empty otherwise.
    bool written = false;
};

// Gives each test an empty scratch folder and qvb(), which runs the program there and reads back
// its screenshot.
class HostPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        m_dir = (std::filesystem::temp_directory_path() / ("qvb-host-page-" + std::to_string(getpid()))).string();
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    // The arguments are pasted into a shell command as they are, so a caller must put single
    // quotes round anything the shell would interpret, such as a URL with an ampersand.
    HostRun qvb(const std::string& args)
    {
        // Each run starts from empty platform files: no stored login or cache carries over.
        std::string shot = m_dir + "/shot.png";
        // Without this a run that writes no picture would load the one from the run before, and
        // written would be true for the wrong reason.
        std::filesystem::remove(shot);
        std::filesystem::remove_all(m_dir + "/root");
        hosttest::CommandResult result = hosttest::runCommand(std::string("'") + QVB_HOST_PATH + "' --root='" + m_dir + "/root' --screenshot='" + shot + "' " + args);
        HostRun run;
        run.status = result.status;
        run.output = result.output;
        run.written = run.shot.load(shot);
        return run;
    }

    // Files a test puts here directly survive qvb(), which clears only the root folder and the
    // screenshot inside it.
    std::string m_dir;
};

// The demo start page: the header band across the top, the heading and the text below it.
void expectDemoStartPage(const HostRun& run, int width, int height)
{
    // A failed assertion returns from this helper only, not from the calling test. It has to come
    // first because the pixel checks below would index an empty buffer.
    ASSERT_TRUE(run.written) << run.output;
    EXPECT_EQ(run.shot.width, width);
    EXPECT_EQ(run.shot.height, height);
    // One pixel in the middle of the band, 8 rows down, stands for the whole band. It is tested by
    // range because the screen's 16-bit colour does not keep the exact value.
    EXPECT_TRUE(isHeaderBlue(run.shot.rgb(width / 2, 8))) << std::hex << run.shot.rgb(width / 2, 8);
    // The rows 50 to 79 and 90 to 139 are looked at across the full width, so the check holds for
    // both window sizes without knowing where a line of text ends.
    EXPECT_GT(run.shot.inked(0, 50, width, 80), 50) << "the heading";
    EXPECT_GT(run.shot.inked(0, 90, width, 140), 200) << "the text";
}

TEST_F(HostPage, TheDemoStartPageAtTwoWindowSizes)
{
    // The expected picture size is the window size asked for, so the same helper checks both runs.
    for (auto size : { std::pair<int, int> { 240, 320 }, std::pair<int, int> { 480, 640 } }) {
        SCOPED_TRACE(size.first);
        HostRun run = qvb("--window-size=" + std::to_string(size.first) + "," + std::to_string(size.second));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("qvb: wrote "), std::string::npos) << run.output;
        expectDemoStartPage(run, size.first, size.second);
    }
}

TEST_F(HostPage, AnHttpPageWithItsStyleSheetFromTheLoopbackServer)
{
    qvbtest::LoopbackServer server;
    ASSERT_TRUE(server.start()) << server.error();
    HostRun run = qvb(server.url("/demo/index.html"));
    EXPECT_EQ(run.status, 0) << run.output;
    expectDemoStartPage(run, 240, 320);
    // The page alone could be drawn without its sheet, so the server's log is searched for the
    // sheet's own request.
    bool sheet = false;
    for (const auto& request : server.requests())
        sheet = sheet || request.target == "/demo/demo.css";
    EXPECT_TRUE(sheet) << "the style sheet was fetched";
}

// Three runs against one address: the right login, a wrong one and none. A refused or missing
// login is still a page that loads, so all three exit with 0.
TEST_F(HostPage, AProtectedPageWithAndWithoutALogin)
{
    qvbtest::LoopbackServer server;
    ASSERT_TRUE(server.start()) << server.error();
    // The query carries the same pair that the first run passes in --user, and the second run
    // differs from it only in the password.
    std::string url = server.url("/basic?user=ann&pass=secret");
    HostRun in = qvb("--user=ann:secret '" + url + "'");
    EXPECT_EQ(in.status, 0) << in.output;
    EXPECT_NE(in.output.find("qvb: logging in to realm \"qvb\" as ann"), std::string::npos) << in.output;
    // Looked at before the other runs, since the log gathers the requests of all of them and the
    // wrong login could also send this header.
    bool authorized = false;
    for (const auto& request : server.requests())
        authorized = authorized || !request.header("Authorization").empty();
    EXPECT_TRUE(authorized);

    HostRun wrong = qvb("--user=ann:wrong '" + url + "'");
    EXPECT_EQ(wrong.status, 0) << "the 401 page is shown\n"
                               << wrong.output;
    // After the refusal qvb reports the same "none given" as in the run without a login, instead
    // of offering the wrong pair once more.
    EXPECT_NE(wrong.output.find("none given"), std::string::npos) << "the refused login is not sent again\n"
                                                                  << wrong.output;

    HostRun out = qvb("'" + url + "'");
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.output.find("asks for a login (realm \"qvb\"); none given"), std::string::npos) << out.output;
    // Both pictures must exist here, or two empty buffers would be compared below.
    ASSERT_TRUE(in.written && out.written);
    EXPECT_GT(in.shot.inked(0, 0, 240, 40), 20) << "welcome";
    EXPECT_GT(out.shot.inked(0, 0, 240, 40), 20) << "login needed";
    // The two buffers are compared whole. The ink counts before it show that neither page is
    // blank, which a plain difference would not prove.
    EXPECT_NE(in.shot.rgba, out.shot.rgba) << "two different pages";
}

TEST_F(HostPage, ALocalFileWithoutSchemeIsLoaded)
{
    std::string page = m_dir + "/page.html";
    // The page lies beside the root folder, not in it, because qvb() deletes the root before it
    // starts the program.
    FILE* file = fopen(page.c_str(), "w");
    ASSERT_NE(file, nullptr);
    fputs("<html><body style='margin:0;background:#00ff00'>local</body></html>", file);
    fclose(file);
    HostRun run = qvb("'" + page + "'");
    EXPECT_EQ(run.status, 0) << run.output;
    ASSERT_TRUE(run.written);
    // This pixel is far from the short text at the top left, so it shows the bare background. Pure
    // green can be compared exactly, unlike the header's blue.
    EXPECT_EQ(run.shot.rgb(200, 300), 0x00FF00u);
}

// A failed load has its own exit status, yet the screen is still written, so a caller gets both
// the status and the picture of the error page.
TEST_F(HostPage, AnUnreachableHostGivesTheErrorPageAndStatusTwo)
{
    HostRun run = qvb("http://127.0.0.1:1/nothing.html");
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find("qvb: http://127.0.0.1:1/nothing.html could not be loaded: the control reported error "), std::string::npos)
        << run.output;
    ASSERT_TRUE(run.written);
    EXPECT_GT(run.shot.inked(0, 0, 240, 320), 500) << "the error page is drawn";
}

TEST_F(HostPage, APageThatDoesNotFinishInTimeIsDrawnWithStatusThree)
{
    qvbtest::LoopbackServer server;
    ASSERT_TRUE(server.start()) << server.error();
    // The answer is held back ten times longer than the limit, so the limit is reached first even
    // on a slow machine. The status differs from that of a failed load, and the unfinished screen
    // is still written.
    HostRun run = qvb("--timeout=300 '" + server.url("/slow?delay=3000") + "'");
    EXPECT_EQ(run.status, 3) << run.output;
    EXPECT_NE(run.output.find("did not finish within 300 ms"), std::string::npos) << run.output;
    EXPECT_TRUE(run.written);
}

// The two-link page of the host fixtures, served by the loopback server.
std::string linksPage(const qvbtest::LoopbackServer& server)
{
    // The quotes belong to the returned text because the query contains an ampersand, which would
    // otherwise end the shell command there.
    return "'" + server.url("/fixture?name=host/links.html&type=text/html") + "'";
}

TEST_F(HostPage, KeysMoveTheFocusAndSelectFollowsTheFocusedLink)
{
    qvbtest::LoopbackServer server;
    ASSERT_TRUE(server.start()) << server.error();
    // The first link has the focus when the page has finished; down at the last link stays.
    const struct {
        const char* keys;
        uint32_t background;
    } cases[] = {
        { "down,down,select", 0x0000FF },
        { "select", 0xFF0000 },
        { "down,wait:50,up,select", 0xFF0000 },
        { "down", 0xFFFFFF },
    };
    // The background at one pixel tells which page is shown. For "down,down,select" the first down
    // reaches the second link, the next one stays there, and select opens the blue page. With
    // "down" alone nothing is opened and the page stays white.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        HostRun run = qvb(std::string("--keys=") + c.keys + " " + linksPage(server));
        EXPECT_EQ(run.status, 0) << run.output;
        ASSERT_TRUE(run.written) << run.output;
        EXPECT_EQ(run.shot.rgb(200, 300), c.background) << std::hex << run.shot.rgb(200, 300);
    }
}

TEST_F(HostPage, TheRenderTreeDumpNamesTheTextAndMarksTheFocusedLink)
{
    qvbtest::LoopbackServer server;
    ASSERT_TRUE(server.start()) << server.error();
    // Each row pairs the keys with the link text that must carry the focus afterwards; without
    // keys it is the first link.
    for (auto c : { std::pair<const char*, const char*> { "", "\"First link\"" }, { "--keys=down", "\"Second link\"" } }) {
        SCOPED_TRACE(c.second);
        HostRun run = qvb(std::string("--dump-render-tree ") + c.first + " " + linksPage(server));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("text 0,"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("\"Two links\""), std::string::npos) << run.output;
        // The newline in the pattern means the mark must end its line. The next search leaves it
        // out and starts one character later, so it finds a second mark in any position.
        size_t marked = run.output.find(" [focused]\n");
        ASSERT_NE(marked, std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(" [focused]", marked + 1), std::string::npos) << "one focused node";
        // The focused link's own line, then its text on the next.
        size_t lineStart = run.output.rfind('\n', marked) + 1;
        // Compares six characters, four spaces of indent and "a ", so the mark must sit on a link
        // element at that depth and not on its text.
        EXPECT_EQ(run.output.compare(lineStart, 6, "    a "), 0) << run.output.substr(lineStart, marked - lineStart);
        // Searching from the mark finds the newline that ends the link's line, so the text taken
        // is the whole line after it.
        size_t textStart = run.output.find('\n', marked) + 1;
        std::string text = run.output.substr(textStart, run.output.find('\n', textStart) - textStart);
        EXPECT_NE(text.find(c.second), std::string::npos) << run.output;
    }
}

TEST_F(HostPage, SoftKeysRunTheSoftkeysOfAWmlCard)
{
    qvbtest::LoopbackServer server;
    ASSERT_TRUE(server.start()) << server.error();
    const std::string deck = "'" + server.url("/fixture?name=host/softkeys.wml&type=text/vnd.wap.wml") + "'";
    const struct {
        // shown is a text the dump must contain after the keys, and said is the line qvb must
        // print about the key.
        const char* keys;
        const char* shown;
        const char* said;
    } cases[] = {
        { "", "\"First card\"", "" },
        { "--keys=soft1", "\"Second card\"", "qvb: softkey 1 \"Go on\"" },
        { "--keys=soft2", "\"Third card\"", "qvb: softkey 2 \"Last\"" },
        // The second card offers no softkey: the key changes nothing.
        { "--keys=soft1,soft1", "\"Second card\"", "qvb: the card has no softkey 1" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        HostRun run = qvb(std::string("--dump-render-tree ") + c.keys + " " + deck);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
        // An empty string is found in any output, so the row without keys checks only the card.
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        // Once a key was pressed the first card must be gone. Otherwise a dump holding both cards
        // would pass.
        if (*c.keys) {
            EXPECT_EQ(run.output.find("\"First card\""), std::string::npos) << run.output;
        }
    }
}

TEST_F(HostPage, ScriptDialogsArePrintedAndAnsweredAsTheOptionSays)
{
    qvbtest::LoopbackServer server;
    ASSERT_TRUE(server.start()) << server.error();
    const std::string page = "'" + server.url("/fixture?name=host/dialogs.html&type=text/html") + "'";
    const struct {
        const char* option;
        const char* shown;
        const char* said;
    } cases[] = {
        { "", "\"sure=false name=null\"", "qvb: confirm \"Sure?\" answered Cancel" },
        { "--accept-dialogs", "\"sure=true name=Ada\"", "qvb: confirm \"Sure?\" answered OK" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        HostRun run = qvb(std::string("--dump-render-tree ") + c.option + " " + page);
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_NE(run.output.find("qvb: alert \"Hello host\""), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.said), std::string::npos) << run.output;
        // Only the start of the prompt line is compared, because its answer differs between the
        // rows; the answer is checked through the text the page shows.
        EXPECT_NE(run.output.find("qvb: prompt \"Name?\""), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.shown), std::string::npos) << run.output;
    }
    // A deck's script dialogs are answered at once, its prompt with the default input.
    const std::string deck = "'" + server.url("/fixture?name=wml/hostdialog.wml&type=text/vnd.wap.wml") + "'";
    // The accept option is not given here, so the deck's confirm is answered Cancel just as the
    // page's was.
    HostRun run = qvb("--keys=soft2 " + deck);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find("qvb: confirm \"Sure?\" answered Cancel"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("qvb: alert \"Hi you\""), std::string::npos) << run.output;
}

// The value of the line "memory NAME N", or -1.
long long memoryFigure(const std::string& output, const std::string& name)
{
    // The leading newline ties the match to the start of a line, and the space after the name
    // keeps a longer name with the same beginning from matching.
    size_t at = output.find("\nmemory " + name + " ");
    if (at == std::string::npos)
        return -1;
    // 9 is the length of the newline, "memory " and the space after the name. For
    // control_end_bytes, 17 characters, the number starts 26 characters after the match. stoll
    // stops at the end of the digits and throws if there are none.
    return std::stoll(output.substr(at + name.size() + 9));
}

TEST_F(HostPage, MemoryStatsGiveThePeakAndEndBytesOfTheControl)
{
    HostRun run = qvb("--memory-stats");
    EXPECT_EQ(run.status, 0) << run.output;
    long long peak = memoryFigure(run.output, "control_peak_bytes");
    long long end = memoryFigure(run.output, "control_end_bytes");
    // This also catches a missing end figure, which reads as -1; a missing peak then fails the
    // comparison below.
    EXPECT_GT(end, 0) << run.output;
    EXPECT_GE(peak, end) << run.output;
}

TEST_F(HostPage, BadOptionValuesGiveTheUsageAndStatus64)
{
    // One bad option per run, so each has to be refused by itself. The empty --screenshot follows
    // the valid one that qvb() passes and is still refused. A key must be a known name or a single
    // digit, so 12 is no key.
    for (const char* bad : { "--window-size=0,10", "--timeout=soon", "--user=nocolon", "--screenshot=", "--frobnicate", "--keys=",
             "--keys=down,,select", "--keys=jump", "--keys=12", "--keys=wait:soon", "--keys=text:", "--mode=tiny" }) {
        HostRun run = qvb(bad);
        EXPECT_EQ(run.status, 64) << bad << "\n"
                                  << run.output;
        EXPECT_NE(run.output.find("usage: qvb"), std::string::npos) << bad;
    }
}

std::string formPage(const qvbtest::LoopbackServer& server, const char* name)
{
    return "'" + server.url(std::string("/fixture?name=forms/") + name + "&type=text/html") + "'";
}

// The submissions to the form's action, as "METHOD target body".
std::vector<std::string> submissions(const qvbtest::LoopbackServer& server)
{
    std::vector<std::string> found;
    for (const qvbtest::LoggedRequest& request : server.requests()) {
        // compare gives 0 for a match, hence the negation. A request without a body leaves a space
        // at the end of the line, and the expected GET line has it too.
        if (!request.target.compare(0, 5, "/echo"))
            found.push_back(request.method + " " + request.target + " " + request.body);
    }
    return found;
}

TEST_F(HostPage, TextTypedIntoTheNativeEditorIsShownInTheField)
{
    qvbtest::LoopbackServer server;
    ASSERT_TRUE(server.start()) << server.error();
    // Select opens the editor on the focused field; a second select accepts, back cancels.
    const struct {
        const char* keys;
        bool shown;
    } cases[] = {
        { "select,text:hello,select", true },
        { "select,text:hello,back", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        HostRun run = qvb(std::string("--keys=") + c.keys + " " + formPage(server, "form.html"));
        EXPECT_EQ(run.status, 0) << run.output;
        ASSERT_TRUE(run.written) << run.output;
        // The rectangle lies inside the text field. The same line checks both rows: typed text
        // must leave more than 20 inked pixels after select and must not after back.
        EXPECT_EQ(run.shot.inked(2, 2, 100, 21) > 20, c.shown) << run.shot.inked(2, 2, 100, 21);
    }
    // Accepting the editor only fills the field; neither run may send the form.
    EXPECT_TRUE(submissions(server).empty());
}

TEST_F(HostPage, FilledFormsReachTheServerOnSubmit)
{
    qvbtest::LoopbackServer server;
    ASSERT_TRUE(server.start()) << server.error();
    // A text field and a drop-down list sent with GET; a password, a text area cut to its
    // maxlength and two choices of a multiple list sent with POST. Down moves the focus (or
    // the list's row), select activates, soft1 confirms a multiple list.
    const struct {
        const char* page;
        // In the second row the field gets 4321, the text area is typed abcdefgh but sends abcdef,
        // select opens the list and selects again for red, two downs reach blue, soft1 confirms,
        // and the last down and select press the button.
        const char* keys;
        const char* submission;
    } cases[] = {
        { "form.html", "select,text:hello,select,down,select,down,select,down,select", "GET /echo?q=hello&fruit=pear " },
        { "post.html", "select,text:4321,select,down,select,text:abcdefgh,select,down,select,select,down,down,select,soft1,down,select",
            "POST /echo pin=4321&notes=abcdef&many=red&many=blue&go=Send" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        // The server outlives both rows, so its log is emptied to leave just this run's
        // submission. The exact list below then also fails if a form is sent twice.
        server.clearLog();
        // Every trace mask bit is set, so the check that the password is absent is made against
        // the fullest output.
        HostRun run = qvb(std::string("--trace=0xffffffff --keys=") + c.keys + " " + formPage(server, c.page));
        EXPECT_EQ(run.status, 0) << run.output;
        EXPECT_EQ(submissions(server), std::vector<std::string> { c.submission });
        // The password typed shows in no trace (a GET form's URL is traced as any URL is).
        EXPECT_EQ(run.output.find("4321"), std::string::npos);
    }
}

TEST_F(HostPage, TheModeRestylesThePageOrLaysItOutForTheScreen)
{
    qvbtest::LoopbackServer server;
    ASSERT_TRUE(server.start()) << server.error();
    std::string page = "'" + server.url("/fixture?name=render/smallscreen.html&type=text/html") + "'";
    // The root box's size from the dump's "html 0,0 WxH" line.
    auto rootSize = [&](const char* mode, int& width, int& height) {
        HostRun run = qvb(std::string("--dump-render-tree --mode=") + mode + " " + page);
        // A failed assertion leaves only this lambda, and the sizes are handed back through the
        // references. They then keep their starting 0, and the comparisons below fail as well.
        ASSERT_EQ(run.status, 0) << run.output;
        size_t at = run.output.find("\nhtml 0,0 ");
        ASSERT_NE(at, std::string::npos) << run.output;
        // The result must be 2, both numbers read; a line cut off after the width would give 1.
        ASSERT_EQ(std::sscanf(run.output.c_str() + at, "\nhtml 0,0 %dx%d", &width, &height), 2);
    };
    int normalWidth = 0, normalHeight = 0, styledWidth = 0, styledHeight = 0, laidWidth = 0, laidHeight = 0;
    rootSize("normal", normalWidth, normalHeight);
    rootSize("small-screen", styledWidth, styledHeight);
    rootSize("small-screen-layout", laidWidth, laidHeight);
    // The desktop page is wider than the screen; restyled its text is smaller but its wide
    // table and picture keep it wide; laid out for the screen nothing is wider than it.
    EXPECT_GT(normalWidth, 240);
    EXPECT_GT(styledWidth, 240);
    EXPECT_LT(styledHeight, normalHeight);
    // 240 is the default window width, as qvb() is called here without a window size.
    EXPECT_EQ(laidWidth, 240);
}

} // namespace
