// The render step's geometry: boxes, line boxes, character ranges and hit tests answered from
// the laid-out tree, and fresh answers after DOM, style and width changes.
#include "RenderTestPage.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Text.h"
#include "engine/html/HTMLElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/page/EventHandler.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "engine/rendering/HitTestResult.h"
#include "engine/rendering/RenderObject.h"
#include "engine/rendering/RenderView.h"
#include "tests/support/GlobalModuleSession.h"

#include <gtest/gtest.h>

using namespace WebCore;
using namespace RenderTest;

namespace {

// The left edge of 8 and the block width of 224 expected below come from this body margin: 240px
// of view less 8px on each side. The zero paragraph margin keeps the y offsets simple sums of
// heights.
const char* const geometryPage = "<html><head><style>body { margin: 8px } p { margin: 0 }</style></head><body>"
                                 "<div id=block style='height: 20px'>x</div>"
                                 "<div style='width: 70px'><a id=link href='/next'>alpha beta gamma delta</a></div>"
                                 "<p id=para>Hello world</p>"
                                 "<img id=img src='pic.png' width=40 height=30 alt=pic>"
                                 "<img id=alt alt='Alternative text'><img id=sized style='width: 100px' width=50 height=25>"
                                 "<br><input id=text10 size=10><input id=text20><textarea id=area rows=4 cols=10></textarea>"
                                 "<br><iframe id=frame></iframe><span id=hidden style='visibility: hidden'>h</span>"
                                 "<div id=none style='display: none'>n</div>"
                                 "</body></html>";

class RenderGeometry : public ::testing::Test {
protected:
    RenderTestPage page;
};

// Halves are rounded down: a 40x30 box at (8, 50) gives (28, 65). An empty rectangle gives its own
// corner, so callers pass boxes that have an area.
IntPoint centre(const IntRect& r) { return IntPoint(r.x() + r.width() / 2, r.y() + r.height() / 2); }

TEST_F(RenderGeometry, BoxesOfBlocksAndReplacedElements)
{
    page.show(geometryPage);
    // Expected sizes are worked out by hand. For "sized", the attributes 50x25 scaled to a CSS
    // width of 100 give a height of 100 * 25 / 50 = 50. For "frame", each axis adds a border on
    // both sides: 300 + 4 and 150 + 4.
    struct Case {
        const char* id;
        IntRect box; // an empty size means "not checked"
    } cases[] = {
        { "block", IntRect(8, 8, 224, 20) },
        { "img", IntRect(0, 0, 40, 30) },
        { "sized", IntRect(0, 0, 100, 50) }, // CSS width keeps the attributes' proportions
        { "frame", IntRect(0, 0, 304, 154) }, // 300x150 inside a 2px border
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        RenderObject* renderer = page.renderer(c.id);
        ASSERT_TRUE(renderer);
        IntRect box = renderer->absoluteBoundingBoxRect();
        // A case whose x and y are both 0 has only its size compared, because the place of an
        // inline element depends on the text and the boxes before it. "block" starts at (8, 8), so
        // its whole rectangle is compared.
        if (c.box.x() || c.box.y()) {
            EXPECT_EQ(box, c.box);
        }
        EXPECT_EQ(box.size(), c.box.size());
    }
    EXPECT_TRUE(page.renderer("img")->isImage());
    EXPECT_TRUE(page.renderer("text10")->isTextControl());
    EXPECT_TRUE(page.renderer("area")->isTextControl());
    EXPECT_TRUE(page.renderer("frame")->isWidget());
    EXPECT_FALSE(page.renderer("block")->isReplaced());
    // The alt text reserves a box; a wider text field takes more room.
    EXPECT_GT(page.renderer("alt")->absoluteBoundingBoxRect().width(), 40);
    EXPECT_LT(page.renderer("text10")->absoluteBoundingBoxRect().width(), page.renderer("text20")->absoluteBoundingBoxRect().width());
    // Four rows must stand clearly taller than a one-line field, whatever the font's metrics: more
    // than one and a half times. The multiplication comes before the division so that the halves
    // are lost only once.
    EXPECT_GT(page.renderer("area")->absoluteBoundingBoxRect().height(), 3 * page.renderer("text10")->absoluteBoundingBoxRect().height() / 2);
    // Nothing shown: no box.
    EXPECT_FALSE(page.renderer("none")->isShown());
    // An element with display: none still has a renderer here, which is why it can be asked
    // directly; it answers with an empty box. A visibility: hidden element differs in being laid
    // out and merely not shown.
    EXPECT_TRUE(page.renderer("none")->absoluteBoundingBoxRect().isEmpty());
    EXPECT_EQ(page.renderer("hidden")->visibility(), RenderObject::Hidden);
    EXPECT_EQ(page.renderer("block")->visibility(), RenderObject::Visible);
    // The iframe's default width overflows the view: the document is as wide as its content.
    EXPECT_EQ(page.renderView()->documentSize().width(), 8 + 304);
}

TEST_F(RenderGeometry, LineBoxesAndCharacterRanges)
{
    page.show(geometryPage);
    // A link wrapped in a narrow block: one box per line, the second below the first.
    Vector<IntRect> lines = page.renderer("link")->lineBoxes();
    // This must stop the test on failure, since lines[1] is read next.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_GE(lines[1].y(), lines[0].bottom());
    EXPECT_EQ(lines[0].x(), 8);
    EXPECT_LE(lines[0].right(), 8 + 70);
    // The bounding box of a wrapped inline is the union of its line boxes, so its height runs from
    // the top of the first line to the bottom of the last.
    EXPECT_EQ(page.renderer("link")->absoluteBoundingBoxRect().height(), lines.back().bottom() - lines[0].y());
    // The text node of the link has the same lines.
    EXPECT_EQ(page.renderer(page.byId("link")->firstChild())->lineBoxes(), lines);

    Node* hello = page.byId("para")->firstChild();
    RenderObject* text = page.renderer(hello);
    ASSERT_TRUE(text && text->isText());
    IntRect whole = text->absoluteBoundingBoxRect();
    // Ranges are half open, counted in characters: in "Hello world" the space is at 5, so 0 to 5
    // ends before it and 6 to 11 starts after it and ends with the text.
    Vector<IntRect> first = text->rectsForRange(0, 5); // "Hello"
    Vector<IntRect> second = text->rectsForRange(6, 11); // "world"
    Vector<IntRect> part = text->rectsForRange(1, 3); // "el"
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(second.size(), 1u);
    ASSERT_EQ(part.size(), 1u);
    EXPECT_EQ(first[0].x(), whole.x());
    // The comparison is strict because the space lies between the two words and belongs to neither
    // range.
    EXPECT_GT(second[0].x(), first[0].right());
    EXPECT_EQ(second[0].right(), whole.right());
    EXPECT_GT(part[0].x(), first[0].x());
    EXPECT_LT(part[0].right(), first[0].right());
    // An end of -1 stands for the end of the text, which gives the one line the paragraph has.
    EXPECT_EQ(text->rectsForRange(0, -1).size(), 1u);
    // The text has 11 characters, so a range starting at 20 covers nothing and yields no
    // rectangles instead of a clamped one.
    EXPECT_TRUE(text->rectsForRange(20, 30).empty());
}

TEST_F(RenderGeometry, PointAndRectangleHitTests)
{
    page.show(geometryPage);
    Element* link = page.byId("link");
    // The first line box is used and not the bounding box: the union of several lines can include
    // empty space beside a short line, and its centre might miss the text.
    IntPoint onLink = centre(page.renderer("link")->lineBoxes()[0]);
    HitTestResult result = page.mainFrame->eventHandler()->hitTestResultAtPoint(onLink);
    // The hit test answers with the deepest node, here the text inside the link, while
    // elementFromPoint below climbs to the element holding it. The link itself is reported
    // separately as the URL element.
    EXPECT_EQ(result.innerNode(), link->firstChild());
    EXPECT_EQ(result.innerNonSharedNode(), link->firstChild());
    EXPECT_EQ(result.URLElement(), link);
    EXPECT_TRUE(result.isOverLink());
    EXPECT_EQ(result.absoluteLinkURL().string(), "http://render.test/next");
    EXPECT_EQ(page.document()->elementFromPoint(onLink.x(), onLink.y()), link);

    IntPoint onImage = centre(page.renderer("img")->absoluteBoundingBoxRect());
    result = page.mainFrame->eventHandler()->hitTestResultAtPoint(onImage);
    EXPECT_EQ(result.innerNode(), page.byId("img"));
    EXPECT_EQ(result.image(), page.byId("img"));
    EXPECT_EQ(result.absoluteImageURL().string(), "http://render.test/pic.png");
    // The same result variable was filled by the link test before, so this also shows that the
    // link does not carry over into the new answer.
    EXPECT_FALSE(result.isOverLink());

    IntPoint onBlock = centre(page.renderer("block")->absoluteBoundingBoxRect());
    // The block spans x 8 to 232, so its centre is 120 and the probe lands at 200: still inside
    // the box but well to the right of its one letter. The block must answer for its empty area
    // too.
    EXPECT_EQ(page.document()->elementFromPoint(onBlock.x() + 80, onBlock.y()), page.byId("block"));
    // A hidden element is never what lies under the point.
    IntPoint onHidden = centre(page.renderer("hidden")->absoluteBoundingBoxRect());
    EXPECT_NE(page.document()->elementFromPoint(onHidden.x(), onHidden.y()), page.byId("hidden"));
    EXPECT_EQ(page.document()->elementFromPoint(-4, 10), nullptr);
    EXPECT_EQ(page.document()->elementFromPoint(10, 100000), nullptr);

    // Every element box meeting the block's box, and none below it.
    Vector<Node*> nodes = page.renderView()->nodesInRect(IntRect(20, 10, 10, 5));
    // Captures the node list by reference, so it is only usable while that list is in scope.
    auto has = [&](Node* n) { return std::find(nodes.begin(), nodes.end(), n) != nodes.end(); };
    EXPECT_TRUE(has(page.byId("block")));
    EXPECT_TRUE(has(static_cast<Node*>(page.document()->body())));
    // The rectangle covers y 10 to 15, while the first block reaches down to 28 and the link and
    // the paragraph come after it.
    EXPECT_FALSE(has(link));
    EXPECT_FALSE(has(page.byId("para")));
}

TEST_F(RenderGeometry, DomAndWidthChangesGiveFreshGeometry)
{
    page.show(geometryPage);
    Element* block = page.byId("block");
    Element* para = page.byId("para");
    RenderView* view = page.renderView();
    // Taken before any change; the steps below compare against it, so their order matters.
    int paraY = page.renderer(para)->absoluteBoundingBoxRect().y();

    // Append: a new block below the first, pushing the rest down.
    ExceptionCode ec = 0;
    RefPtr<Element> added = page.document()->createElement("div", ec);
    added->setAttribute(HTMLNames::styleAttr, "height: 15px");
    page.document()->body()->insertBefore(added, block->nextSibling(), ec);
    // The new element has no id, so it is looked up by node. The lookup brings rendering up to
    // date first, which is what gives a just inserted element its renderer.
    ASSERT_TRUE(page.renderer(added.get()));
    // The new top is the first block's top plus its height, 8 + 20 = 28, and the paragraph moves
    // down by the 15px added.
    EXPECT_EQ(page.renderer(added.get())->absoluteBoundingBoxRect(), IntRect(8, 28, 224, 15));
    EXPECT_EQ(page.renderer(para)->absoluteBoundingBoxRect().y(), paraY + 15);

    // Attribute change.
    added->setAttribute(HTMLNames::styleAttr, "height: 40px");
    EXPECT_EQ(page.renderer(added.get())->absoluteBoundingBoxRect().height(), 40);

    // Class change against an author rule added by a script-made style element.
    RefPtr<Element> style = page.document()->createElement("style", ec);
    style->appendChild(page.document()->createTextNode(".tall { height: 70px }"), ec);
    page.document()->body()->appendChild(style, ec);
    // The inline height has to go first: an inline declaration outranks a class rule, so with 40px
    // left in place the rule's 70px would never show.
    added->setAttribute(HTMLNames::styleAttr, "");
    added->setAttribute(HTMLNames::classAttr, "tall");
    EXPECT_EQ(page.renderer(added.get())->absoluteBoundingBoxRect().height(), 70);

    // Remove: the renderer goes and what followed moves up.
    added->parentNode()->removeChild(added.get(), ec);
    // The RefPtr keeps the element alive after its removal from the tree, so it can still be asked
    // for a renderer and must have none.
    EXPECT_EQ(page.renderer(added.get()), nullptr);
    // Back at the first offset exactly, although the style element stays in the body: it takes up
    // no room.
    EXPECT_EQ(page.renderer(para)->absoluteBoundingBoxRect().y(), paraY);

    // Text change.
    int helloWidth = page.renderer(para->firstChild())->absoluteBoundingBoxRect().width();
    static_cast<Text*>(para->firstChild())->setData("Hello wide world");
    EXPECT_GT(page.renderer(para->firstChild())->absoluteBoundingBoxRect().width(), helloWidth);

    // Width change: laid out again without a new build.
    unsigned builds = view->buildCount();
    // Both counters are read after the text check has brought rendering up to date, so no pending
    // work is counted against the resize.
    unsigned layouts = view->layoutCount();
    int linkLines = page.renderer("link")->lineBoxes().size();
    page.resize(480);
    // The block follows the view: 480 - 2 * 8 = 464.
    EXPECT_EQ(page.renderer(block)->absoluteBoundingBoxRect(), IntRect(8, 8, 464, 20));
    EXPECT_EQ(page.renderer("link")->lineBoxes().size(), static_cast<size_t>(linkLines)); // its block stays 70px
    EXPECT_EQ(view->buildCount(), builds);
    // Exactly one layout, although several lookups ran since the resize and each asks for an
    // update: a tree that is already current is not laid out again.
    EXPECT_EQ(view->layoutCount(), layouts + 1);
    EXPECT_EQ(page.view()->contentsSize().width(), 480);
}

TEST_F(RenderGeometry, FramesTileTheirFrameset)
{
    // Tracks share a 240x320 view. In "25%,3*,*" the percentage takes 60 and the remaining 180 is
    // split 3 to 1, so the second frame gets 135. In "25%,*" by rows, 25% of 320 is 80 and the
    // rest is 240.
    struct Case {
        const char* frameset;
        IntRect first;
        IntRect second;
    } cases[] = {
        { "cols='80,*'", IntRect(0, 0, 80, 320), IntRect(80, 0, 160, 320) },
        { "cols='25%,3*,*'", IntRect(0, 0, 60, 320), IntRect(60, 0, 135, 320) },
        { "rows='25%,*'", IntRect(0, 0, 240, 80), IntRect(0, 80, 240, 240) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.frameset);
        // Each case loads a whole new page. The markup has three frames throughout; only the first
        // two are measured, as two of the framesets have just two tracks.
        page.show(std::string("<html><frameset ") + c.frameset + "><frame id=f1 src=about:blank> <frame id=f2 src=about:blank> <frame src=about:blank></frameset></html>");
        EXPECT_EQ(page.renderer("f1")->absoluteBoundingBoxRect(), c.first);
        EXPECT_EQ(page.renderer("f2")->absoluteBoundingBoxRect(), c.second);
    }
}

TEST_F(RenderGeometry, ReopenedDocumentIsBuiltAfresh)
{
    page.show("<div id=a style='height: 10px'></div>");
    ASSERT_TRUE(page.renderer("a"));
    // Replaces the content by script within the same page object, with no new load. The lookup
    // after close() must find a renderer for the newly written element.
    page.document()->open();
    page.document()->write("<div id=b style='height: 20px'></div>");
    page.document()->close();
    EXPECT_EQ(page.renderer("b")->absoluteBoundingBoxRect().height(), 20);
}

TEST_F(RenderGeometry, FontSettingsRestyle)
{
    page.show("<p id=p style='margin: 0'>Some text</p><p id=small style='font-size: 4px'>tiny</p>");
    // Both heights are read before any setting changes, as they are the yardsticks for the
    // comparisons below.
    int height = page.renderer("p")->absoluteBoundingBoxRect().height();
    int small = page.renderer("small")->absoluteBoundingBoxRect().height();
    // The first paragraph names no font size, so it follows the default. The change must reach the
    // next lookup without a reload.
    page.page->settings()->setDefaultFontSize(32);
    EXPECT_GT(page.renderer("p")->absoluteBoundingBoxRect().height(), height * 3 / 2);
    // The minimum overrides even an explicit size: 4px is raised to 12px, three times as large,
    // and the check asks for more than double to leave room for rounding.
    page.page->settings()->setMinimumFontSize(12);
    EXPECT_GT(page.renderer("small")->absoluteBoundingBoxRect().height(), small * 2);
}

TEST_F(RenderGeometry, MediaQueriesFollowTheWidth)
{
    // One condition sits on the style element and the other inside the sheet, so both routes are
    // tested. The ranges do not overlap: 240 matches only the first and 480 only the second.
    page.show("<style media='screen and (max-width: 300px)'>#m { height: 12px }</style>"
              "<style>@media (min-width: 400px) { #m { height: 34px } }</style><div id=m></div>");
    EXPECT_EQ(page.renderer("m")->absoluteBoundingBoxRect().height(), 12);
    page.resize(480);
    EXPECT_EQ(page.renderer("m")->absoluteBoundingBoxRect().height(), 34);
    // Going back shows that a rule that once matched is dropped again when its condition fails.
    page.resize(240);
    EXPECT_EQ(page.renderer("m")->absoluteBoundingBoxRect().height(), 12);
}

TEST_F(RenderGeometry, FocusRestylesInPlace)
{
    page.show("<style>a { color: #000000 } a:focus { color: #ff0000 }</style><a id=l href=x>link</a>");
    RenderView* view = page.renderView();
    unsigned builds = view->buildCount();
    EXPECT_EQ(page.renderer("l")->color().rgb(), Color(0, 0, 0).rgb());
    page.document()->setFocusedNode(page.byId("l"));
    EXPECT_EQ(page.renderer("l")->color().rgb(), Color(255, 0, 0).rgb());
    page.document()->setFocusedNode(nullptr);
    EXPECT_EQ(page.renderer("l")->color().rgb(), Color(0, 0, 0).rgb());
    EXPECT_EQ(view->buildCount(), builds);
    // One restyle for gaining focus and one for losing it. The first build does not count as a
    // restyle, nor do the lookups in between, and the build count above stays as it was.
    EXPECT_EQ(view->restyleCount(), 2u);
}

TEST_F(RenderGeometry, StyleValues)
{
    page.show("<style>#s { margin: 3px 4px 5px 6px; padding: 1px 2px; background-color: #102030; color: #405060 }</style>"
              "<div id=s>s</div><p id=rtl dir=rtl>r</p><a id=a href=x>a</a><span id=in>i</span>");
    RenderObject* s = page.renderer("s");
    EXPECT_EQ(s->display(), "block");
    EXPECT_EQ(page.renderer("in")->display(), "inline");
    LengthBox margins = s->margins();
    // Tuples compare all four sides at once, in the shorthand's order of top, right, bottom, left.
    EXPECT_EQ(std::make_tuple(margins.top, margins.right, margins.bottom, margins.left), std::make_tuple(3, 4, 5, 6));
    LengthBox padding = s->padding();
    // Two shorthand values set top and bottom from the first, right and left from the second.
    EXPECT_EQ(std::make_tuple(padding.top, padding.right, padding.bottom, padding.left), std::make_tuple(1, 2, 1, 2));
    EXPECT_EQ(s->backgroundColor().rgb(), Color(0x10, 0x20, 0x30).rgb());
    EXPECT_EQ(s->color().rgb(), Color(0x40, 0x50, 0x60).rgb());
    EXPECT_TRUE(page.renderer("rtl")->isRightToLeft());
    EXPECT_FALSE(s->isRightToLeft());
    // No author rule sets a cursor here; the link gets it by default.
    EXPECT_EQ(page.renderer("a")->cursor(), "pointer");
    // A text node reads its element's style.
    EXPECT_EQ(page.renderer(page.byId("s")->firstChild())->color().rgb(), Color(0x40, 0x50, 0x60).rgb());
}

TEST_F(RenderGeometry, LinkedAndImportedSheetsApplyWhenTheyArrive)
{
    page.network.fixtures["http://render.test/linked.css"] = { "text/css", "#a { height: 33px }" };
    // The sheet lies in css/, and its own imports resolve against that address, not the page's, so
    // 'deeper.css' is the fixture registered below. "missing.css" has no fixture, which makes its
    // fetch fail.
    page.network.fixtures["http://render.test/css/imported.css"] = { "text/css", "@import 'deeper.css'; @import \"missing.css\"; #b { height: 44px }" };
    page.network.fixtures["http://render.test/css/deeper.css"] = { "text/css", "#c { height: 55px }" };
    page.show("<link rel=stylesheet href=linked.css><style>@import url(css/imported.css);</style>"
              "<div id=a></div><div id=b></div><div id=c></div>");
    // The linked sheet already applies when show() returns, before the rounds that the imports
    // need.
    EXPECT_EQ(page.renderer("a")->absoluteBoundingBoxRect().height(), 33);
    // Imports are fetched while the document is built and applied by the rebuild their
    // arrival causes (each level of imports one more round).
    for (int round = 0; round < 3; ++round) {
        // Serving comes before the update: the rebuild needs the arrived sheet to discover the
        // next level's imports, which the following round then serves.
        page.serveAll();
        page.document()->updateRendering();
    }
    EXPECT_TRUE(page.network.wasRequested("http://render.test/css/imported.css"));
    // The rule applies although one of the sheet's imports failed.
    EXPECT_EQ(page.renderer("b")->absoluteBoundingBoxRect().height(), 44);
    EXPECT_EQ(page.renderer("c")->absoluteBoundingBoxRect().height(), 55);
    // A sheet that cannot be fetched is asked for once.
    EXPECT_EQ(std::count(page.network.requested.begin(), page.network.requested.end(), "GET http://render.test/css/missing.css"), 1);
}

} // namespace
