/*
 * Loads small WML decks from a fixture network into a test page, lays them out at 240x320 and
 * checks the render tree's text, the requests sent and the boxes of the renderers. A test adds its
 * variables to the context first, then calls show(), which loads the deck and returns the tree.
 * After a softkey or a further response it calls tree() for the new state. The page and its
 * context are shared by the helpers and last for one test.
 */
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/NodeList.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/rendering/RenderObject.h"
#include "engine/rendering/RenderView.h"
#include "tests/engine/support/TestLoader.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElementFactory.h"

#include <algorithm>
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
        // The fixture has to be in place before the load asks for it. The URL is fixed, so a
        // second show() in one test replaces the first deck.
        page.network.fixtures["http://deck.test/deck.wml"] = fixture;
        page.loadAndServe("http://deck.test/deck.wml");
        page.mainFrame->view()->resize(240, 320);
        return tree();
    }

    std::string tree()
    {
        // Brings style and layout up to date before the tree is read, so that a card switch or a
        // late response shows in the text. Without a render view the answer is empty, which fails
        // the checks for text that must be there.
        page.document()->updateRendering();
        RenderView* view = page.document()->renderView();
        return view ? view->treeAsText().utf8().toStdString() : std::string();
    }

    WMLDocument* deck() const { return WMLDocument::from(page.document()); }

    // The context is built from the page's frame, so page must stay declared before it: members
    // are constructed in this order and destroyed in reverse.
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
    // The two words are looked for separately, so the check holds even if the tree splits the line
    // into several text runs.
    EXPECT_NE(std::string::npos, shown.find("Hello")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Bob!")) << shown;
    // In turn: an unsubstituted reference, text inside an unknown element, the other card's text
    // and the type of the do element.
    for (const char* absent : { "$(user)", "hidden", "Second", "accept" })
        EXPECT_EQ(std::string::npos, shown.find(absent)) << absent << " in\n"
                                                         << shown;

    ASSERT_TRUE(deck());
    // The deck's only do element is in the template, so this softkey also shows that card one
    // takes over the template's tasks.
    EXPECT_TRUE(deck()->activateSoftkey(1));
    shown = tree();
    EXPECT_NE(std::string::npos, shown.find("Second")) << shown;
    EXPECT_NE(std::string::npos, shown.find("Bob")) << shown;
    EXPECT_EQ(std::string::npos, shown.find("Hello")) << shown;
}

TEST_F(WMLRenderTest, ImagesTakeTheirVariablesAndShowTheirAltWithoutAPicture)
{
    context.addVariable("pic", "logo.wbmp");
    context.addVariable("name", "Shop");
    // The handset has no built-in pictures: localsrc falls back to src, and without a picture
    // the alt text is shown in its box.
    std::string shown = show("<wml><card id='one'><p><img src='$(pic)' alt='Logo $(name)'/>"
                             "<img localsrc='phone' alt='Phone'/><img alt=''/></p></card></wml>");
    page.serveAll();
    shown = tree();
    // $(pic) became logo.wbmp, resolved against the deck's URL.
    EXPECT_NE(page.network.requested.end(), std::find(page.network.requested.begin(), page.network.requested.end(), "GET http://deck.test/logo.wbmp"));
    // The images without a src must ask for nothing, so a request other than these two fails the
    // test.
    for (const std::string& request : page.network.requested)
        EXPECT_TRUE(request == "GET http://deck.test/deck.wml" || request == "GET http://deck.test/logo.wbmp") << request;
    RefPtr<NodeList> images = page.document()->getElementsByTagName("img");
    ASSERT_EQ(3u, images->length());
    Element* logo = static_cast<Element*>(images->item(0));
    Element* phone = static_cast<Element*>(images->item(1));
    Element* empty = static_cast<Element*>(images->item(2));
    ASSERT_TRUE(logo->renderer() && phone->renderer() && empty->renderer());
    EXPECT_TRUE(logo->renderer()->isImage());
    IntRect logoBox = logo->renderer()->absoluteBoundingBoxRect();
    IntRect phoneBox = phone->renderer()->absoluteBoundingBoxRect();
    // Widths are compared with each other rather than with pixel counts, which would depend on the
    // font.
    EXPECT_GT(logoBox.width(), phoneBox.width()) << "\"Logo Shop\" is wider than \"Phone\"\n"
                                                 << shown;
    EXPECT_GT(phoneBox.height(), 0) << shown;
    EXPECT_EQ(0, empty->renderer()->absoluteBoundingBoxRect().width());
}

} // namespace
