#include "engine/dom/Document.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/rendering/RenderView.h"
#include "tests/engine/support/TestLoader.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElementFactory.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace WebCore;

namespace {

class WMLRenderTest : public ::testing::Test {
protected:
    WMLRenderTest()
        : context(page.mainFrame, page.page)
    {
        WMLElementFactory::init();
    }

    // Loads a deck and lays it out on a 240x320 screen; answers the render tree as text.
    std::string show(const std::string& deck)
    {
        EngineTest::Fixture fixture;
        fixture.mimeType = "text/vnd.wap.wml";
        fixture.body = deck;
        page.network.fixtures["http://deck.test/deck.wml"] = fixture;
        page.loadAndServe("http://deck.test/deck.wml");
        page.mainFrame->view()->resize(240, 320);
        return tree();
    }

    std::string tree()
    {
        page.document()->updateRendering();
        RenderView* view = page.document()->renderView();
        return view ? view->treeAsText().utf8().toStdString() : std::string();
    }

    WMLDocument* deck() const { return WMLDocument::from(page.document()); }

    EngineTest::TestPage page;
    WMLBrowserContext context;
};

TEST_F(WMLRenderTest, OnlyTheCurrentCardShowsWithItsVariables)
{
    context.addVariable("user", "Bob");
    std::string shown = show("<wml><template><do type='accept'><go href='#two'/></do></template>"
                             "<card id='one'><timer value='100'/><onevent type='ontimer'><go href='#two'/></onevent>"
                             "<p>Hello $(user)! <dummy>hidden</dummy></p></card>"
                             "<card id='two'><p>Second $user</p></card></wml>");
    EXPECT_NE(std::string::npos, shown.find("Hello")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Bob!")) << shown;
    for (const char* absent : { "$(user)", "hidden", "Second", "accept" })
        EXPECT_EQ(std::string::npos, shown.find(absent)) << absent << " in\n"
                                                         << shown;

    ASSERT_TRUE(deck());
    EXPECT_TRUE(deck()->activateSoftkey(1));
    shown = tree();
    EXPECT_NE(std::string::npos, shown.find("Second")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Bob")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("Hello")) << shown;
}

} // namespace
