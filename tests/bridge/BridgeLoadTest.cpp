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
#include "network/Bridge/ResourceLoader/TransactionManager.h"
#include "tests/bridge/BridgeTestEnv.h"
#include "tests/engine/support/DOMDump.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace WebCore;
using namespace bridgetest;
using EngineTest::dumpTree;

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
    EXPECT_EQ(link->styleSheet()->sheetText(), siteFile("style.css"));
    HTMLScriptElement* script = static_cast<HTMLScriptElement*>(document->getElementsByTagName("script")->item(0));
    EXPECT_EQ(script->scriptContent(), siteFile("app.js"));
    HTMLImageElement* image = static_cast<HTMLImageElement*>(document->images()->item(0));
    ASSERT_TRUE(image && image->cachedImage());
    EXPECT_EQ(image->intrinsicSize(), IntSize(7, 5));
}
