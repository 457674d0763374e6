// Saving the page shown with its resources and opening it again from the saved files.
#include "tests/control/support/LoopbackControlFixture.h"

#include "control/WebPageSaver.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"

#include <filesystem>
#include <fstream>

using namespace WebControl;

namespace controltest {

// The search resumes one character after each match, so overlapping matches count too: "aa" is
// found twice in "aaa".
static size_t occurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

class PageSaveTest : public LoopbackControlTest {
protected:
    void SetUp() override
    {
        LoopbackControlTest::SetUp();
        // Files left by an earlier test would make the saver choose other names, since it avoids
        // names already taken. Removing a folder that does not exist is no error.
        std::filesystem::remove_all(files("/User/Br/SavedPage"));
    }

    bool show(const std::string& url)
    {
        // The lines are counted before the load starts, so that a line from an earlier page cannot
        // end the wait. With two recorded already, only a third one does.
        size_t before = host.linesOf("notify 4").size();
        control->loadURL(url.c_str());
        if (!runUntil([&] { return host.linesOf("notify 4").size() > before; }, 20000))
            return false;
        // Images and frames that finish after the page still come in.
        runUntil([] { return false; }, 300);
        return true;
    }

    // Gives the render tree as text, which lets a page and its saved copy be compared by layout
    // and content. A failure, such as a tree that does not fit, gives an empty string, so callers
    // should check the first dump before comparing.
    std::string dump()
    {
        std::vector<char> buffer(256 * 1024);
        size_t length = 0;
        if (control->renderTreeAsText(buffer.data(), buffer.size(), &length) != WEBCONTROL_OK)
            return {};
        return std::string(buffer.data(), length);
    }

    std::string documentURL() { return impl(control)->mainFrame()->document()->url().string().utf8String(); }
};

TEST_F(PageSaveTest, APageWithItsSheetImagesScriptAndFrameOpensAgainTheSame)
{
    ASSERT_TRUE(show(server().url("/site/index.html")));
    std::string shown = dump();
    // Without this check two failed dumps would be equal and the comparison further down would
    // pass.
    ASSERT_FALSE(shown.empty());
    // The last part of the path names both the folder and the page's file in it, so the page is
    // written to site/site.
    ASSERT_EQ(impl(control)->savePage("/User/Br/SavedPage/site"), 1);

    std::filesystem::path folder = files("/User/Br/SavedPage/site");
    for (const char* name : { "site", "style.css", "app.js", "dot.png", "side.html" })
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / name)) << name;
    // A default-made directory iterator is the end marker, so the distance is the number of
    // entries.
    size_t fileCount = std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    EXPECT_EQ(fileCount, 5u) << "the image used twice is written once";
    std::string page = readText(folder / "site");
    EXPECT_EQ(occurrences(page, "src=\"dot.png\""), 2u) << page;
    EXPECT_NE(page.find("href=\"style.css\""), std::string::npos) << page;
    EXPECT_NE(page.find("<iframe name=\"side\" src=\"side.html\">"), std::string::npos) << page;
    // The link was made absolute. Left relative, it would lead to a file in the saved folder.
    EXPECT_NE(readText(folder / "side.html").find("href=\"" + server().url("/site/index.html") + "\""), std::string::npos)
        << "links lead to the network";
    EXPECT_EQ(readText(folder / "dot.png"), readText(std::filesystem::path(QVB_FIXTURES_DIR "/bridge/site/dot.png")));

    // Cleared after the save, so any request seen below was made by the saved page.
    server().clearLog();
    ASSERT_TRUE(show("file:///User/Br/SavedPage/site/site"));
    EXPECT_EQ(documentURL(), "file:///User/Br/SavedPage/site/site");
    EXPECT_EQ(dump(), shown);
    EXPECT_TRUE(server().requests().empty()) << "the saved page loads only its own files";

    // A second save into the same folder finds every resource name taken and numbers them.
    ASSERT_TRUE(show(server().url("/site/index.html")));
    // With the old page file gone, the text read next can only come from the second save, while
    // the resource files stay and keep their names taken.
    std::filesystem::remove(folder / "site");
    ASSERT_EQ(impl(control)->savePage("/User/Br/SavedPage/site"), 1);
    std::string again = readText(folder / "site");
    EXPECT_EQ(again.find("src=\"dot.png\""), std::string::npos) << again;
    // Both uses of the image lead to the one new name, which ends in the old one after an
    // underscore.
    EXPECT_EQ(occurrences(again, "_dot.png\""), 2u) << again;
}

TEST_F(PageSaveTest, AResourceNeverTakesThePagesOwnFile)
{
    ASSERT_TRUE(show(server().url("/site/index.html")));
    // The folder is named like the page's image, so the page's own file claims "dot.png" and the
    // image has to take another name.
    ASSERT_EQ(impl(control)->savePage("/User/Br/SavedPage/dot.png"), 1);
    std::string page = readText(files("/User/Br/SavedPage/dot.png/dot.png"));
    // The file begins with markup, so the image's bytes did not overwrite the page.
    EXPECT_EQ(page.find("<html>"), 0u) << page;
    EXPECT_EQ(page.find("src=\"dot.png\""), std::string::npos) << page;
    EXPECT_EQ(occurrences(page, "_dot.png\""), 2u) << page;
}

TEST_F(PageSaveTest, HostileTextsAndNamesAreEscapedAndReadBackTheSame)
{
    ASSERT_TRUE(show(server().url("/site/save-hostile.html")));
    std::string shown = dump();
    ASSERT_EQ(impl(control)->savePage("/User/Br/SavedPage/hostile"), 1);
    std::string page = readText(files("/User/Br/SavedPage/hostile/hostile"));
    // Text is written with entity names in capitals, and even the percent sign is replaced.
    EXPECT_NE(page.find("Fish &AMP; chips &LT;b&GT;not bold&LT;/b&GT; &QUOT;quoted&QUOT; 100&percnt; &COPY;"), std::string::npos) << page;
    // Attribute values follow another rule than text: the names are in lower case and ">" stays as
    // it is, so "<bye>" becomes "&lt;bye>".
    EXPECT_NE(page.find("title=\"say &quot;hi&quot; &amp; &lt;bye>\""), std::string::npos) << page;
    EXPECT_EQ(page.find("<script"), std::string::npos) << "escaped markup stays text";
    EXPECT_NE(page.find("content=\"text/html; charset=UTF-8\""), std::string::npos) << page;
    EXPECT_NE(page.find("href=\"" + server().url("/site/crawl.html?a=1&amp;b=2") + "\""), std::string::npos) << page;
    EXPECT_NE(page.find("src=\" \" alt=\"gone\""), std::string::npos) << "an image that was not saved names no file";
    EXPECT_NE(page.find("i { background: url(</style>"), std::string::npos) << "an unclosed reference ends the style text";

    ASSERT_TRUE(show("file:///User/Br/SavedPage/hostile/hostile"));
    // Equal dumps show that the parser turns both styles of escape back into the original
    // characters.
    EXPECT_EQ(dump(), shown);
}

TEST_F(PageSaveTest, OnlyAFolderOfItsOwnUnderTheSavedPageFolderIsWritten)
{
    ASSERT_TRUE(show(server().url("/site/index.html")));
    // Covers another folder, no name, steps upwards, a nested folder, an encoded slash, a folder
    // that only begins with the same letters, and a backslash. The null at the end is no end mark:
    // the loop passes it to savePage as a case of its own.
    const char* refused[] = { "/User/Br/Other/page", "/User/Br/SavedPage/", "/User/Br/SavedPage/../QVB", "/User/Br/SavedPage/..",
        "/User/Br/SavedPage/a/b", "/User/Br/SavedPage/a%2Fb", "/User/Br/SavedPageX", "/User/Br/SavedPage/a\\b", nullptr };
    for (const char* path : refused)
        EXPECT_EQ(impl(control)->savePage(path), 0) << (path ? path : "null");
    EXPECT_FALSE(std::filesystem::exists(files("/User/Br/Other")));
    EXPECT_FALSE(std::filesystem::exists(files("/User/Br/QVB/site")));
    // The saved page folder itself may exist or not; what matters is that nothing was put in it.
    EXPECT_FALSE(std::filesystem::exists(files("/User/Br/SavedPage")) && !std::filesystem::is_empty(files("/User/Br/SavedPage")));
}

TEST_F(PageSaveTest, ASavedPageReachesNoOtherLocalFile)
{
    std::filesystem::create_directories(files("/User/Br/SavedPage/own"));
    std::filesystem::create_directories(files("/User/Br/QVB"));
    std::ofstream(files("/User/Br/QVB/secret.html")) << "<html><body><p>secret</p></body></html>";
    // This file lies one level above the page's folder, so even a neighbour under SavedPage counts
    // as foreign.
    std::ofstream(files("/User/Br/SavedPage/other.html")) << "<html><body><p>other</p></body></html>";
    std::ofstream(files("/User/Br/SavedPage/own/inner.html")) << "<html><body><p>inner</p></body></html>";
    // The first frame names a file in the page's own folder. The other three try a full address, a
    // step upwards, and the same step with its dots encoded.
    std::ofstream(files("/User/Br/SavedPage/own/own")) << "<html><body><iframe src=inner.html></iframe>"
                                                          "<iframe src=\"file:///User/Br/QVB/secret.html\"></iframe>"
                                                          "<iframe src=\"../other.html\"></iframe>"
                                                          "<iframe src=\"%2E%2E/other.html\"></iframe></body></html>";
    ASSERT_TRUE(show("file:///User/Br/SavedPage/own/own"));
    std::vector<std::string> shown;
    for (WebCore::Frame* child = impl(control)->mainFrame()->tree()->firstChild(); child; child = child->tree()->nextSibling()) {
        WebCore::Document* document = child->document();
        // A refused frame may have no document or no root element. It is recorded as an empty
        // string, so the entries keep the order of the frames.
        shown.push_back(document ? document->documentElement() ? document->url().string().utf8String() + " " + document->documentElement()->textContent().utf8String() : "" : "");
    }
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0], "file:///User/Br/SavedPage/own/inner.html inner");
    // Starts after the permitted frame and goes by the size of the list, so it does not depend on
    // whether refused frames stay in the tree.
    for (size_t i = 1; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].find("secret"), std::string::npos) << shown[i];
        EXPECT_EQ(shown[i].find("other"), std::string::npos) << shown[i];
    }
}

TEST_F(PageSaveTest, ASavedPagesScriptsCannotNavigateIt)
{
    std::filesystem::create_directories(files("/User/Br/SavedPage/moving"));
    std::string target = server().url("/site/crawl.html");
    // Tries the three ways a script can change the address: assigning href, assign() and
    // replace().
    std::ofstream(files("/User/Br/SavedPage/moving/moving")) << "<html><body><p>stay</p><script>location.href = '" << target << "';"
                                                             << "location.assign('" << target << "'); location.replace('" << target
                                                             << "');</script></body></html>";
    server().clearLog();
    ASSERT_TRUE(show("file:///User/Br/SavedPage/moving/moving"));
    // There is no event to wait for when nothing should happen, so the loop runs for its whole
    // limit to give a delayed navigation time to show itself.
    runUntil([] { return false; }, 2000);
    EXPECT_EQ(documentURL(), "file:///User/Br/SavedPage/moving/moving");
    EXPECT_TRUE(server().requests().empty());
}

TEST_F(PageSaveTest, FileNamesStayInsideTheFolder)
{
    struct Case {
        const char* address;
        const char* name;
    } cases[] = {
        { "http://h/a/photo.png", "photo.png" },
        { "http://h/a/..%2F..%2Fevil.png", "evil.png" },
        { "http://h/a/b/%22q%22<x>.css", "qx.css" },
    };
    for (const Case& c : cases) {
        std::string name = WebPageSaver::makeSavePageFileName(c.address, "/User/Br/SavedPage/n/");
        EXPECT_EQ(name, c.name) << c.address;
    }
    // No exact name is required for these, only that it is not empty, does not start with a dot
    // and holds no slash. The last address decodes to nothing but steps upwards.
    for (const char* address : { "http://h/a/..", "http://h/a/run.cgi?img=1&x=2", "http://h/%2E%2E%2F%2E%2E%2F" }) {
        std::string name = WebPageSaver::makeSavePageFileName(address, "/User/Br/SavedPage/n/");
        EXPECT_FALSE(name.empty() || name[0] == '.' || name.find('/') != std::string::npos) << address << " " << name;
    }
}

// Needs no fixture, because both functions work on text alone.
TEST(PageSaverText, ScriptWritesAreLeftOutAndTextsEscaped)
{
    struct Case {
        const char* script;
        // The call goes together with its semicolon and is matched in any case. In the second
        // script the escaped quote does not end the string, so the ");" inside it does not end the
        // call. A call that is never closed leaves the script unchanged.
        const char* saved;
    } cases[] = {
        { "a();document.write(\"<b>x</b>\");b();", "a();b();" },
        { "DOCUMENT.WRITE('it\\');s');c();", "c();" },
        { "document.write(x + y);d();", "d();" },
        { "document.write(\"never closed", "document.write(\"never closed" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebPageSaver::stripDocumentWrite(c.script), c.saved) << c.script;
    // 70000 characters go beyond 65535, the largest count 16 bits can hold, and the characters to
    // escape come only after them.
    std::string long_(70000, 'a');
    long_ += "&<\"";
    EXPECT_EQ(WebPageSaver::escapeForSavePage(WebCore::String::fromUTF8(long_.c_str())), std::string(70000, 'a') + "&AMP;&LT;&QUOT;")
        << "escaping does not stop after the first characters";
    // The bytes are the UTF-8 forms of é and €, which are written as named entities, as is the
    // apostrophe.
    EXPECT_EQ(WebPageSaver::escapeForSavePage(WebCore::String::fromUTF8("caf\xc3\xa9 \xe2\x82\xac'")), "caf&eacute; &euro;&apos;");
}

} // namespace controltest
