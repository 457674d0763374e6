/*
 * Loads pages through the network bridge from a test server, the simulated file system and data
 * URLs, then looks at three records: the client's log of load events, the server's list of
 * requests and the resulting document. Each case makes its own BridgeEnv, since log and errors
 * belong to it, while the server is shared and its list is cleared where a test counts requests.
 * Once load has started a request, runUntilLoaded or runFor carries it on. A few tests ask the
 * sniffer, the error tables or the dispatcher directly, with no page.
 */
#include "engine/dom/Document.h"
#include "engine/dom/NodeList.h"
#include "engine/html/HTMLCollection.h"
#include "engine/html/HTMLImageElement.h"
#include "engine/html/HTMLLinkElement.h"
#include "engine/html/HTMLScriptElement.h"
#include "engine/loader/CachedCSSStyleSheet.h"
#include "engine/loader/CachedImage.h"
#include "engine/loader/FrameLoader.h"
#include "engine/loader/ProgressTracker.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/platform/network/FormData.h"
#include "network/Bridge/ResourceLoader/LoadErrors.h"
#include "network/Bridge/ResourceLoader/RequestDispatcher.h"
#include "network/Bridge/ResourceLoader/TransactionManager.h"
#include "network/Bridge/ResourceLoader/WebKitLoader.h"
#include "network/Cache/QVBCache.h"
#include "network/RequestMgr/QVBRm.h"
#include "tests/bridge/BridgeTestEnv.h"
#include "tests/engine/support/DOMDump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

using namespace WebCore;
using namespace bridgetest;
using EngineTest::dumpTree;

// Opened as binary so that comparisons are byte for byte; a file that cannot be opened gives an
// empty string.
static std::string siteFile(const std::string& name)
{
    std::ifstream in(std::string(QVB_FIXTURES_DIR) + "/bridge/site/" + name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

static std::string joined(const std::vector<std::string>& log)
{
    std::string text;
    for (const std::string& line : log)
        text += line + "\n";
    return text;
}

static bool logged(const std::vector<std::string>& log, const std::string& line)
{
    return std::find(log.begin(), log.end(), line) != log.end();
}

// The same files served by the engine's test handles, for the DOM they give.
static std::string testHandleTree(const std::string& page, const std::vector<std::string>& files)
{
    EngineTest::TestPage test;
    for (const std::string& name : files) {
        // The type follows from the name; anything that is not a style sheet, script or PNG is
        // served as HTML.
        std::string type = name.find(".css") != std::string::npos ? "text/css" : name.find(".js") != std::string::npos ? "application/javascript"
            : name.find(".png") != std::string::npos                                                                   ? "image/png"
                                                                                                                       : "text/html";
        test.network.fixtures[BridgeEnv::url("/site/" + name)] = { type, siteFile(name) };
    }
    test.loadAndServe(BridgeEnv::url("/site/" + page));
    return test.document() ? dumpTree(test.document()) : std::string();
}

TEST(BridgeLoad, PageWithSubresourcesAndFramesLoadsOnceEachLikeTheTestHandles)
{
    struct Case {
        const char* page;
        std::vector<std::string> files;
    } cases[] = {
        { "index.html", { "index.html", "style.css", "app.js", "dot.png", "side.html" } },
        { "frames.html", { "frames.html", "left.html", "side.html" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // The expected tree comes from the engine's own test network, so a difference points at
        // the bridge and not at the parser.
        std::string expectedTree = testHandleTree(c.page, c.files);
        BridgeEnv env;
        ASSERT_TRUE(env.ready());
        BridgeEnv::server().clearLog();
        env.load(BridgeEnv::url(std::string("/site/") + c.page));
        ASSERT_TRUE(env.runUntilLoaded());
        EXPECT_TRUE(logged(env.log, "main: finish"));
        EXPECT_TRUE(logged(env.log, "main: progress-finish"));
        EXPECT_DOUBLE_EQ(env.page->progress()->estimatedProgress(), 1.0);
        for (const std::string& name : c.files)
            EXPECT_EQ(BridgeEnv::fetchCount("/site/" + name), 1u) << name;
        ASSERT_TRUE(env.document());
        EXPECT_EQ(dumpTree(env.document()), expectedTree);
        // frames.html comes with two framed pages among its three files; index.html has five files
        // and one framed page, side.html.
        EXPECT_EQ(env.mainFrame->tree()->childCount(), c.files.size() == 3 ? 2u : 1u);
        for (Frame* child = env.mainFrame->tree()->firstChild(); child; child = child->tree()->nextSibling())
            EXPECT_TRUE(child->document() && child->loader()->isComplete());
    }
}

TEST(BridgeLoad, SubresourcesArriveWhole)
{
    BridgeEnv env;
    ASSERT_TRUE(env.ready());
    env.load(BridgeEnv::url("/site/index.html"));
    ASSERT_TRUE(env.runUntilLoaded());
    Document* document = env.document();
    ASSERT_TRUE(document) << joined(env.log) << (env.mainClient.errors.empty() ? -1 : env.mainClient.errors[0]);
    HTMLLinkElement* link = static_cast<HTMLLinkElement*>(document->getElementsByTagName("link")->item(0));
    ASSERT_TRUE(link && link->styleSheet());
    // Compared with the files on disk, so a chunk lost or doubled on the way would show.
    EXPECT_EQ(link->styleSheet()->sheetText(), siteFile("style.css"));
    HTMLScriptElement* script = static_cast<HTMLScriptElement*>(document->getElementsByTagName("script")->item(0));
    EXPECT_EQ(script->scriptContent(), siteFile("app.js"));
    HTMLImageElement* image = static_cast<HTMLImageElement*>(document->images()->item(0));
    ASSERT_TRUE(image && image->cachedImage());
    // 7 by 5 is the size of dot.png; it is known only if the image was decoded.
    EXPECT_EQ(image->intrinsicSize(), IntSize(7, 5));
}

TEST(BridgeLoad, MainResourceOutcomes)
{
    // An empty finalURL means the address must not change, and a negative error accepts any code
    // but 0, for failures whose number is not pinned down. The chain counts n down by redirects
    // from 3 to 0, so the document ends with the last address. The numbers for 404 and 204 are
    // those of LoadErrors::fromHTTPStatus.
    struct Case {
        std::string url;
        bool finishes;
        int error; // the engine error of a failed load
        std::string finalURL; // the document's URL when it loads
        std::string bodyText; // a part of the document's tree
    } cases[] = {
        { "data:text/html;charset=utf-8;base64,PGI+aGk8L2I+", true, 0, "", "hi" },
        { "data:text/html,%3Cp%3Eescaped%3C/p%3E", true, 0, "", "escaped" },
        { BridgeEnv::url("/chain?n=3"), true, 0, BridgeEnv::url("/chain?n=0&code=302"), "chain end" },
        { BridgeEnv::url("/site/none.html"), true, 0, "", "missing" },
        { BridgeEnv::url("/status?code=404"), false, 55, "", "" },
        { BridgeEnv::url("/status?code=204"), false, 73, "", "" },
        { BridgeEnv::url("/site/index.html?cut=20"), false, -1, "", "" },
        { "http://127.0.0.1:1/refused", false, -1, "", "" },
        { "mailto:someone@example.com", false, LoadErrors::HostAccepted, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        BridgeEnv env;
        ASSERT_TRUE(env.ready());
        env.load(c.url);
        ASSERT_TRUE(env.runUntilLoaded());
        EXPECT_EQ(logged(env.log, "main: finish"), c.finishes) << joined(env.log);
        if (c.finishes) {
            ASSERT_TRUE(env.document());
            EXPECT_EQ(env.document()->url().string().utf8String(), c.finalURL.empty() ? c.url : c.finalURL);
            EXPECT_NE(dumpTree(env.document()).find(c.bodyText), std::string::npos) << dumpTree(env.document());
            continue;
        }
        ASSERT_FALSE(env.mainClient.errors.empty());
        if (c.error >= 0)
            EXPECT_EQ(env.mainClient.errors.front(), c.error);
        else
            EXPECT_NE(env.mainClient.errors.front(), 0);
    }
}

TEST(BridgeLoad, UnknownSchemesAreOfferedToTheHostAsWritten)
{
    // The host says 0 for taken and -1 for refused. Either way the engine has nothing to load, so
    // the load ends in one error, and only its code tells the answers apart.
    for (int answer : { 0, -1 }) {
        BridgeEnv env;
        env.control.hostAnswer = answer;
        env.load("Tel:Call+123");
        env.runUntilLoaded();
        // The scheme is lowered to tel while Call keeps its capital, and the host is asked once.
        EXPECT_EQ(env.control.offered, std::vector<std::string> { "tel:Call+123" });
        ASSERT_EQ(env.mainClient.errors.size(), 1u);
        EXPECT_EQ(env.mainClient.errors[0], answer ? LoadErrors::HostRefused : LoadErrors::HostAccepted);
    }
}

TEST(BridgeLoad, FilePagesReachOnlyTheirOwnFolder)
{
    {
        // A remote page never opens a file.
        BridgeEnv remote;
        remote.writeFile("/User/Br/pages/index.html", "<p>file page</p>");
        ResourceRequest request(KURL(String("file:///User/Br/pages/index.html")));
        request.setHTTPReferrer(String(BridgeEnv::url("/site/index.html").c_str()));
        remote.load(request);
        remote.runUntilLoaded();
        EXPECT_FALSE(logged(remote.log, "main: finish"));
    }
    BridgeEnv env;
    // Both images hold the same bytes, one below the page's folder and one a level above it. If
    // only the first gets the size 7 by 5, the path made the difference.
    env.writeFile("/User/Br/pages/index.html", "<img src=img/in.png><img src=../out.png><p>file page</p>");
    env.writeFile("/User/Br/pages/img/in.png", siteFile("dot.png"));
    env.writeFile("/User/Br/out.png", siteFile("dot.png"));
    env.load("file:///User/Br/pages/index.html");
    ASSERT_TRUE(env.runUntilLoaded());
    ASSERT_TRUE(env.document());
    EXPECT_NE(dumpTree(env.document()).find("file page"), std::string::npos);
    HTMLImageElement* inside = static_cast<HTMLImageElement*>(env.document()->images()->item(0));
    HTMLImageElement* outside = static_cast<HTMLImageElement*>(env.document()->images()->item(1));
    ASSERT_TRUE(inside && outside);
    EXPECT_EQ(inside->intrinsicSize(), IntSize(7, 5));
    EXPECT_NE(outside->intrinsicSize(), IntSize(7, 5));
}

TEST(BridgeLoad, FormPostWithAFilePartSendsTheFile)
{
    BridgeEnv env;
    // Large enough to need more than one chunk, which the progress checks below depend on.
    std::string part(600000, 'f');
    env.writeFile("/User/Br/upload.bin", part);
    RefPtr<FormData> body = FormData::create();
    std::string head = "--xx\r\nContent-Disposition: form-data; name=f; filename=upload.bin\r\n\r\n";
    std::string tail = "\r\n--xx--\r\n";
    // The parts are sent in the order they are appended, so the file lands between its header and
    // the closing boundary.
    body->appendData(head.data(), head.size());
    body->appendFile("/User/Br/upload.bin");
    body->appendData(tail.data(), tail.size());
    ResourceRequest request(KURL(String(BridgeEnv::url("/echo").c_str())));
    request.setHTTPMethod("post");
    request.setHTTPBody(body);
    request.setHTTPContentType("multipart/form-data; boundary=xx");
    BridgeEnv::server().clearLog();
    env.load(request);
    ASSERT_TRUE(env.runUntilLoaded(60000));
    EXPECT_TRUE(logged(env.log, "main: finish")) << joined(env.log);
    auto requests = BridgeEnv::server().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, head + part + tail);
    // Upload progress started once and rose to the whole body.
    int32_t total = static_cast<int32_t>(head.size() + part.size() + tail.size());
    // head is 69 bytes and tail 10, so the total is 600079. The last report must be that number
    // twice, sent and whole, and the first must be below it, or progress was reported only at the
    // end.
    EXPECT_EQ(env.control.progressResets, 1);
    ASSERT_GE(env.control.progress.size(), 2u);
    EXPECT_EQ(env.control.progress.back(), std::make_pair(total, total));
    EXPECT_LT(env.control.progress.front().first, total);
}

TEST(BridgeLoad, FormPostWhoseFileGoesMidwayFails)
{
    BridgeEnv env;
    ASSERT_TRUE(env.ready());
    env.writeFile("/User/Br/gone.bin", std::string(1000, 'g'));
    RefPtr<FormData> body = FormData::create();
    body->appendData("head", 4);
    body->appendFile("/User/Br/gone.bin");
    ResourceRequest request(KURL(String(BridgeEnv::url("/echo").c_str())));
    request.setHTTPMethod("POST");
    request.setHTTPBody(body);
    request.setHTTPContentType("multipart/form-data; boundary=xx");
    // Sending starts inside load while the file still exists; the removal has to come before the
    // run loop turns.
    env.load(request);
    // The first chunk has gone with the request; the file is read for the next one.
    std::filesystem::remove(std::filesystem::path(env.session->platform().root()) / "User/Br/gone.bin");
    ASSERT_TRUE(env.runUntilLoaded());
    EXPECT_FALSE(logged(env.log, "main: finish"));
    ASSERT_FALSE(env.mainClient.errors.empty());
    EXPECT_EQ(env.mainClient.errors.front(), LoadErrors::fromRequestManager(QVB_RM_ERR_NO_POST_DATA));
}

TEST(BridgeLoad, CookiesFromResponsesAndPagesGoWithTheNextRequest)
{
    BridgeEnv env;
    env.load(BridgeEnv::url("/cookie?name=served&value=1"));
    ASSERT_TRUE(env.runUntilLoaded());
    // Sets the second cookie the way a page script would, through the frame's bridge and not a
    // response.
    env.mainFrame->bridge()->setCookies(KURL(String(BridgeEnv::url("/").c_str())), KURL(), "scripted=2; path=/");
    BridgeEnv::server().clearLog();
    env.load(BridgeEnv::url("/text"));
    ASSERT_TRUE(env.runUntilLoaded());
    auto requests = BridgeEnv::server().requests();
    ASSERT_EQ(requests.size(), 1u);
    std::string cookie = requests[0].header("Cookie");
    EXPECT_NE(cookie.find("served=1"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("scripted=2"), std::string::npos) << cookie;
    EXPECT_NE(env.mainFrame->bridge()->cookies(KURL(String(BridgeEnv::url("/").c_str()))).utf8String().find("served=1"), std::string::npos);
}

TEST(BridgeLoad, CancelledLoadReportsNothingMore)
{
    BridgeEnv env;
    env.load(BridgeEnv::url("/slow?delay=300"));
    // 50 ms into a 300 ms delay the request is still open.
    env.runFor(50);
    env.mainFrame->loader()->stopAllLoaders();
    // Counted after the stop, since stopping may add lines itself. The 600 ms that follow take in
    // the moment the answer would have come.
    size_t lines = env.log.size();
    env.runFor(600);
    EXPECT_EQ(env.log.size(), lines);
    EXPECT_FALSE(logged(env.log, "main: finish"));
}

TEST(BridgeLoad, LoadsBeyondTheRequestManagerCapWaitAndAllComplete)
{
    BridgeEnv env;
    ASSERT_TRUE(env.ready());
    std::string page = "<body>";
    // Each address differs in n, so no image can share another's response and 200 requests must
    // reach the server.
    for (int i = 0; i < 200; ++i)
        page += "<img src=\"" + BridgeEnv::url("/text?n=" + std::to_string(i)) + "\">";
    // A page from a file keeps its own request out of the server's list.
    env.writeFile("/User/Br/many/index.html", page);
    BridgeEnv::server().clearLog();
    env.load("file:///User/Br/many/index.html");
    ASSERT_TRUE(env.runUntilLoaded(120000));
    EXPECT_TRUE(logged(env.log, "main: finish"));
    EXPECT_EQ(BridgeEnv::server().requests().size(), 200u);
    EXPECT_TRUE(env.mainClient.resourceErrors.empty());
}

TEST(BridgeSniffing, FirstBytesGiveTheType)
{
    // Leading white space, a byte order mark and letter case do not matter. After an XML
    // declaration the answer is text/xml even for a feed, while after a DOCTYPE the root element
    // decides. Plain text gives a null type, which EXPECT_STREQ can compare as well.
    struct Case {
        const char* body;
        const char* type;
    } cases[] = {
        { "<?xml version=\"1.0\"?><x/>", "text/xml" },
        { "  \r\n<HTML><body>", "text/html" },
        { "\xEF\xBB\xBF<p>bom", "text/html" },
        { "<?xml version=\"1.0\"?><rss version=\"2.0\">", "text/xml" },
        { "<!DOCTYPE x><feed xmlns=\"http://www.w3.org/2005/Atom\">", "application/atom+xml" },
        { "<!DOCTYPE x><rss version=\"2.0\">", "application/rss+xml" },
        { "<!DOCTYPE x><html xmlns=\"http://www.w3.org/1999/xhtml\">", "application/xhtml+xml" },
        { "plain words", nullptr },
    };
    for (const Case& c : cases) {
        const char* type = TransactionManager::sniffMimeType(reinterpret_cast<const unsigned char*>(c.body), static_cast<int32_t>(strlen(c.body)));
        EXPECT_STREQ(type, c.type) << c.body;
    }
}

TEST(BridgeErrors, StatusAndRequestManagerCodes)
{
    struct Case {
        int status;
        int error;
    } statuses[] = { { 204, 73 }, { 400, 51 }, { 404, 55 }, { 415, 66 }, { 500, 67 }, { 505, 72 }, { 302, 50 }, { 416, 50 } };
    // 302 and 416 both come out as 50, while the others listed have a number each.
    for (const Case& c : statuses)
        EXPECT_EQ(LoadErrors::fromHTTPStatus(c.status), c.error) << c.status;
    // Here the first member is a request manager code. Some codes shift by a constant: 34 and 38
    // go up by 131 to 165 and 169, while 55, 67 and 74 go down by 34 to 21, 33 and 40. Others are
    // folded together: 1 and 19 give 151, 0 and 77 give 200.
    Case codes[] = { { 1, 151 }, { 19, 151 }, { 12, 155 }, { 34, 165 }, { 38, 169 }, { 55, 21 }, { 67, 33 }, { 74, 40 }, { 77, 200 }, { 121, 205 }, { 130, 207 }, { 0, 200 } };
    for (const Case& c : codes)
        EXPECT_EQ(LoadErrors::fromRequestManager(c.status), c.error) << c.status;
}

TEST(BridgeLoad, MetaCacheDirectivesReachTheStoredPage)
{
    struct Case {
        const char* page;
        bool kept; // the cache still holds the page once loaded
    } cases[] = {
        { "left.html", true },
        { "meta-fresh.html", true },
        { "meta-pragma.html", false },
        { "meta-control.html", false },
        { "meta-expires.html", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        BridgeEnv env;
        ASSERT_TRUE(env.ready());
        // The cache is opened on a folder of the simulated platform and given to the client the
        // page loads with, then emptied, so that the count below starts from zero.
        QVBCacheContext* cache = QVBInitCache("/User/Br/QVB/BridgeCache", nullptr);
        ASSERT_TRUE(cache);
        QVBLoadCache(cache);
        QVBRmSetCacheHandle(env.control.client, cache);
        QVBClearAllCache(cache);
        env.load(BridgeEnv::url(std::string("/site/") + c.page));
        ASSERT_TRUE(env.runUntilLoaded());
        // Lets work left over from the load run before the entries are counted.
        env.runFor(20);
        EXPECT_TRUE(logged(env.log, "main: finish"));
        EXPECT_EQ(QVBCacheEntryCount(cache, 0), c.kept ? 1 : 0);
        // Taken from the client before the cache is closed, so the client is never left holding a
        // closed one.
        QVBRmSetCacheHandle(env.control.client, nullptr);
        QVBExitCache(cache);
    }
}

TEST(BridgeLoad, SavedPagesLoadFromTheirFolder)
{
    BridgeEnv env;
    ASSERT_TRUE(env.ready());
    // The page's file has no extension, yet it must be shown as HTML, with its image taken from
    // the same folder.
    env.writeFile("/User/Br/SavedPage/news/news", "<html><body><img src=dot.png><p>saved news</p></body></html>");
    env.writeFile("/User/Br/SavedPage/news/dot.png", siteFile("dot.png"));
    env.load("file:///User/Br/SavedPage/news/news");
    ASSERT_TRUE(env.runUntilLoaded());
    EXPECT_TRUE(logged(env.log, "main: finish")) << joined(env.log);
    ASSERT_TRUE(env.document());
    EXPECT_NE(dumpTree(env.document()).find("saved news"), std::string::npos) << dumpTree(env.document());
    HTMLImageElement* image = static_cast<HTMLImageElement*>(env.document()->images()->item(0));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->intrinsicSize(), IntSize(7, 5));
}

TEST(BridgeLoad, LoaderByScheme)
{
    BridgeEnv env;
    RequestDispatcher* dispatcher = env.bridges.front()->loader()->requestDispatcher();
    // The two loaders are known only as pointers, so one address of each kind supplies the
    // reference for the table.
    UrlLoader* http = dispatcher->loaderForUrl("http://a/");
    UrlLoader* file = dispatcher->loaderForUrl("file:///user/br/savedpage/news/news");
    ASSERT_TRUE(http && file);
    EXPECT_NE(http, file);
    // Null means no loader takes the address, as with mailto and about:config. File addresses
    // split: those under savedpage go to the second loader, the one under pages to the http
    // loader.
    struct Case {
        const char* lowerCaseURL;
        UrlLoader* loader;
    } cases[] = {
        { "https://a/", http },
        { "data:,x", http },
        { "about:blank", http },
        { "about:config", nullptr },
        { "file:///user/br/pages/index.html", http },
        { "file:///user/br/savedpage/news/dot.png", file },
        { "mailto:a@b", nullptr },
    };
    for (const Case& c : cases)
        EXPECT_EQ(dispatcher->loaderForUrl(c.lowerCaseURL), c.loader) << c.lowerCaseURL;
}
