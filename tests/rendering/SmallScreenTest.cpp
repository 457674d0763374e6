// A desktop-shaped page laid out at 240 px in the normal and the small-screen mode.
#include "RenderTestPage.h"

#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/NodeList.h"
#include "engine/html/HTMLNames.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/rendering/RenderObject.h"
#include "engine/rendering/RenderView.h"
#include "sgl/SglCanvas.h"
#include "tests/graphics-port/GoldenImage.h"

#include <fstream>
#include <gtest/gtest.h>
#include <litehtml.h>
#include <memory>
#include <sstream>

using namespace WebCore;
using namespace RenderTest;

namespace {

// GoogleTest builds a new fixture object for each test, so page and its network fixtures start
// afresh. A typical test shows a page, records boxes in normal layout, calls setMode(1), measures
// again and often goes back to mode 0 to see the first layout return.
class SmallScreen : public ::testing::Test {
protected:
    // Acts on the frame of the document now loaded, so a page has to be shown first. The rendering
    // update matters to callers that read renderView() directly, such as the treeAsText() and
    // documentSize() checks, since these don't go through renderer(), which would update by
    // itself.
    void setMode(int mode)
    {
        page.document()->frame()->setSmallScreenMode(mode);
        page.document()->updateRendering();
    }
    // Looking up the renderer brings layout up to date, so a box read after an attribute change is
    // the new one. The result isn't tested for null: the id must belong to an element that has a
    // renderer.
    IntRect box(const char* id) { return page.renderer(id)->absoluteBoundingBoxRect(); }
    // The widest right edge of any box of the page.
    int rightmostEdge()
    {
        int right = 0;
        // Walks the whole document in tree order. Nodes without a renderer are skipped, and a page
        // with no boxes gives 0.
        for (Node* n = page.document()->documentElement(); n; n = n->traverseNextNode()) {
            if (RenderObject* renderer = page.renderer(n))
                right = std::max(right, renderer->absoluteBoundingBoxRect().right());
        }
        return right;
    }

    // Serves a page next to the main one.
    void serve(const std::string& name, const std::string& html) { page.network.fixtures["http://render.test/" + name] = { "text/html", html }; }
    // Shows html with everything it asks for served.
    void showServed(const std::string& html)
    {
        page.show(html);
        // The page is shown before its requests are served, and laid out again afterwards so that
        // what arrived takes part in the boxes. Register the resources before calling this.
        page.network.serveAll();
        page.document()->updateRendering();
    }

    RenderTestPage page;
};

std::string imageFile(const std::string& name)
{
    // Binary mode keeps the image bytes unchanged. A file that can't be opened gives an empty
    // string and no error here, so a wrong name shows up later as a picture that fails.
    std::ifstream in(std::string(QVB_FIXTURES_DIR) + "/images/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST_F(SmallScreen, LayoutModeKeepsEveryBoxOnTheScreenInReadingOrder)
{
    page.show(fixture("smallscreen.html"));
    EXPECT_EQ(page.document()->smallScreenMode(), 0);
    // The page has to overflow the screen in normal layout, or the limit of 240 checked in the
    // mode would prove nothing.
    EXPECT_GT(rightmostEdge(), 240);
    EXPECT_GT(box("c2").x(), box("c1").right());
    // Kept as text to compare at the end: leaving the mode must restore the same render tree.
    String normal = page.renderView()->treeAsText();

    setMode(1);
    EXPECT_LE(rightmostEdge(), 240);
    // The sidebar no longer sits beside the main column, the wide table flows as blocks, the
    // narrow one stays a table.
    const char* order[] = { "s1", "h", "c1", "c2", "url", "banner", "code", "n1", "more", "end" };
    // Starts at 1 because each box is compared with the one before it. The comparison is strict,
    // so two boxes sharing a row would fail; that is why n2, which stands beside n1, isn't in the
    // list.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        EXPECT_GT(box(order[i]).y(), box(order[i - 1]).y()) << order[i];
    EXPECT_EQ(box("n1").y(), box("n2").y());
    // The banner keeps its proportions; the hidden block shows, the title does not.
    EXPECT_GT(box("banner").width(), 100);
    // The banner is five times as wide as high. The tolerance of 5 covers one pixel of rounding in
    // the height: 40 high allows widths from 195 to 205.
    EXPECT_NEAR(box("banner").height() * 5, box("banner").width(), 5);
    EXPECT_GT(box("more").height(), 0);
    EXPECT_FALSE(page.renderer(page.document()->getElementsByTagName("title")->item(0)));

    setMode(0);
    EXPECT_EQ(page.renderView()->treeAsText(), normal);
}

TEST_F(SmallScreen, ATableWideByItsContentFlowsAsBlocksAfterItsFirstLayout)
{
    // The table declares no width, so the markup doesn't tell that it is too wide; that is known
    // once its contents have been measured.
    page.show("<table id=t><tr><td id=a>one two three four five six</td><td id=b>seven eight nine ten eleven</td></tr></table>");
    EXPECT_EQ(box("a").y(), box("b").y());
    setMode(1);
    EXPECT_GT(box("b").y(), box("a").y());
    EXPECT_LE(box("t").right(), 240);
    setMode(0);
    EXPECT_EQ(box("a").y(), box("b").y());
}

TEST_F(SmallScreen, AHiddenBlockShownStaysShownWhateverItsDisplayBecomes)
{
    // The two blocks are hidden by different means: menu by its own style attribute, panel by a
    // class rule in a style sheet that comes after it.
    page.show("<body><div id=menu style='display:none'>menu</div><div id=panel class=x>panel</div><p id=after>after</p>"
              "<style>.x { display: none }</style></body>");
    setMode(1);
    EXPECT_GT(box("menu").height(), 0);
    EXPECT_GT(box("panel").height(), 0);
    // A script hiding the panel or making the menu inline changes nothing while the mode is on.
    IntRect after = box("after");
    page.byId("panel")->setAttribute(HTMLNames::styleAttr, "display:none");
    page.byId("menu")->setAttribute(HTMLNames::styleAttr, "display:inline");
    page.document()->updateRendering();
    EXPECT_GT(box("panel").height(), 0);
    // The paragraph follows both blocks, so it would move if either one lost its height or its own
    // row.
    EXPECT_EQ(box("after"), after);
    // Outside the mode their own displays hold again.
    setMode(0);
    // With display:none the panel may have no renderer at all, so that is tested before its
    // height; box() would dereference null.
    EXPECT_FALSE(page.renderer("panel") && page.renderer("panel")->absoluteBoundingBoxRect().height() > 0);
    EXPECT_LT(box("menu").width(), 240);
}

TEST_F(SmallScreen, DecorationImagesDisappearUnlessLinkedOrDescribed)
{
    page.show("<body><img id=spacer width=1 height=1><img id=icon width=20 height=20 alt=Mail>"
              "<img id=bare width=20 height=20><a href=x><img id=linked width=1 height=1></a>"
              "<img id=photo width=100 height=80></body>");
    setMode(1);
    struct Case {
        const char* id;
        bool shown;
    } cases[] = { { "spacer", false }, { "icon", true }, { "bare", false }, { "linked", true }, { "photo", true } };
    // box() needs a renderer, so a hidden image is expected to keep one and to have no width. Icon
    // and bare have the same size and differ in the alt text; spacer and linked differ in the
    // link.
    for (const Case& c : cases)
        EXPECT_EQ(box(c.id).width() > 0, c.shown) << c.id;
}

TEST_F(SmallScreen, AMessengerPageIsAsWideAsItsControlAtItsZoomInEitherMode)
{
    struct Case {
        uint8_t kind;
        int32_t controlWidth;
        float zoom;
        int smallScreen;
        int textWidth;
    } cases[] = { { 2, 300, 1, 0, 293 }, { 2, 300, 2, 0, 143 }, { 2, 300, 2, 1, 143 }, { 0, 300, 1, 0, 240 }, { 2, 0, 1, 0, 240 } };
    // With kind 2 and a control width above zero, the expected text width is the control width
    // divided by the zoom, less 7: 300 / 2 - 7 = 143, the same in both modes. Kind 0 or a control
    // width of 0 leaves the view's 240. The client's values are set before show() so that the
    // first layout already uses them.
    for (const Case& c : cases) {
        page.clients.kind = c.kind;
        page.clients.width = c.controlWidth;
        page.clients.zoom = c.zoom;
        page.show("<body style='margin:0'><p id=p>Text</p></body>");
        setMode(c.smallScreen);
        EXPECT_EQ(box("p").width(), c.textWidth) << int(c.kind) << " " << c.zoom;
    }
    // A new control width lays the page out again.
    page.clients.width = 200;
    // The last case left kind 2 and zoom 1 in place, so the new width gives 200 - 7 = 193 without
    // loading the page again.
    page.document()->updateRendering();
    EXPECT_EQ(box("p").width(), 193);
}

TEST_F(SmallScreen, ADocumentOfASmallScreenPageStartsInTheModeWithSmallerText)
{
    page.show("<p id=p>Text</p>");
    int normalHeight = box("p").height();
    // The page's rendering mode and the document's small-screen mode are numbered differently: 2
    // here becomes 1 there. The same markup is then shown again, because the check is about the
    // mode a new document starts in.
    page.document()->page()->setRenderingMode(2);
    page.show("<p id=p>Text</p>");
    EXPECT_EQ(page.document()->smallScreenMode(), 1);
    EXPECT_LT(box("p").height(), normalHeight);
    page.document()->page()->setRenderingMode(1);
}

TEST_F(SmallScreen, PaintedPage)
{
    page.show(fixture("smallscreen.html"));
    setMode(1);
    // Measured after the mode is set, since the mode changes the document's height. The cap bounds
    // the bitmap for long pages, and the view is resized to match it.
    int height = std::min(640, page.renderView()->documentSize().height());
    page.resize(240, height);
    std::unique_ptr<GraphicsContext> context(GraphicsContext::createOffscreenContext(240, height));
    ASSERT_TRUE(context);
    page.view()->paint(context.get(), IntRect(0, 0, 240, height));
    const SglBitmap& bitmap = context->canvas()->getDevice();
    std::string message;
    EXPECT_TRUE(matchesGolden(bitmap, "smallscreen-240", 16, &message, "render")) << message;
    // The sidebar's background spans the screen above the headline.
    IntRect side = box("side");
    EXPECT_EQ(side.x() + side.width() > 200, true);
    // Samples near the top right corner of the box, 3 pixels in and 2 down, to read the background
    // and not the text.
    EXPECT_EQ(SglUnPreMultiplyColor(bitmap.getPMColor(side.right() - 3, side.y() + 2)), SglColorSetARGB(0xFF, 0xcc, 0xdd, 0xee));
}

// The number of pixels of rect painted in the highlight's red.
int highlightedPixels(const SglBitmap& bitmap, const IntRect& rect)
{
    int count = 0;
    // Looks 4 pixels above and below the rectangle as well, clamped to the bitmap so that no pixel
    // outside it is read.
    for (int y = std::max(0, rect.y() - 4); y < std::min(bitmap.height(), rect.bottom() + 4); ++y) {
        for (int x = std::max(0, rect.x()); x < std::min(bitmap.width(), rect.right()); ++x) {
            SglColor color = SglUnPreMultiplyColor(bitmap.getPMColor(x, y));
            // White fails on green and blue, black on red. No grey can pass, as its equal channels
            // can't be both above 180 and below 140, so smoothed black text on white isn't
            // counted.
            count += SglColorGetR(color) > 180 && SglColorGetG(color) < 140 && SglColorGetB(color) < 140;
        }
    }
    return count;
}

TEST_F(SmallScreen, SelectedCharactersArePaintedOverTheHighlightInEitherMode)
{
    struct Case {
        int mode;
        unsigned start;
        unsigned end;
    } cases[] = { { 0, 0, 5 }, { 1, 0, 5 }, { 0, 3, 8 }, { 1, 3, 8 }, { 0, 6, 6 } };
    // The end is exclusive: 3 to 8 covers "lo wo", including the space. The range 6 to 6 is empty
    // and must highlight nothing.
    for (const Case& c : cases) {
        page.show("<body style='background:#fff'><p id=p>Hello world again</p></body>");
        setMode(c.mode);
        Node* text = page.byId("p")->firstChild();
        page.document()->frame()->setSelection(text, c.start, c.end);
        std::unique_ptr<GraphicsContext> context(GraphicsContext::createOffscreenContext(240, 100));
        ASSERT_TRUE(context);
        page.view()->paint(context.get(), IntRect(0, 0, 240, 100));
        const SglBitmap& bitmap = context->canvas()->getDevice();
        RenderObject* renderer = page.renderer(text);
        // Only the selected characters are highlighted: the range cleared after each piece.
        for (unsigned i = 0; i < 17; ++i) {
            // The text has 17 characters, and each one is measured alone.
            Vector<IntRect> rects = renderer->rectsForRange(i, i + 1);
            ASSERT_EQ(rects.size(), 1u) << i;
            IntRect glyph = rects[0];
            // One pixel is taken off both sides so that the highlight of a neighbouring character
            // isn't counted for this one.
            glyph.inflateX(-1);
            bool selected = i >= c.start && i < c.end;
            EXPECT_EQ(highlightedPixels(bitmap, glyph) > 0, selected) << c.mode << " " << c.start << "-" << c.end << " at " << i;
        }
        int from = -1;
        int to = -1;
        EXPECT_FALSE(context->textHighlight(from, to));
        // Both start at -1, so a sum of 0 shows that the call wrote to them even though it
        // returned false.
        EXPECT_EQ(from + to, 0);
    }
}

TEST_F(SmallScreen, BlocksOfNoBreakSpacesTakeNoRoomAndNarrowTablesLoseTheirSpacing)
{
    page.show("<body><p id=a>a</p><div id=gap>&nbsp; &nbsp;</div><p id=b>b</p>"
              "<table id=t style='border-spacing:10px'><tr><td id=c1>x</td><td id=c2>y</td></tr></table></body>");
    // No-break spaces give the block a line of its own in normal layout, so the zero height
    // expected later comes from the mode.
    EXPECT_GT(box("gap").height(), 0);
    EXPECT_GE(box("c1").x() - box("t").x(), 10);
    setMode(1);
    EXPECT_EQ(box("gap").height(), 0);
    // The narrow table stays a table, its cells side by side without the spacing.
    EXPECT_EQ(box("c1").y(), box("c2").y());
    EXPECT_EQ(box("c1").x(), box("t").x());
    EXPECT_EQ(box("c2").x(), box("c1").right());
}

TEST_F(SmallScreen, AnImageSqueezedToAFewPixelsTakesItsPicturesWidth)
{
    page.network.fixtures["http://render.test/still.png"] = { "image/png", imageFile("still.png") };
    showServed("<body><img id=squeezed src=still.png width=2 height=50><img id=thin src=still.png width=2>"
               "<img id=plain src=still.png width=60 height=60></body>");
    // The picture is 100 by 100. Squeezed keeps its height of 50 and takes the width in
    // proportion, 50; thin gives no height and gets the full 100 by 100; plain is wide enough to
    // keep its 60 by 60.
    setMode(1);
    struct Case {
        const char* id;
        int width;
        int height;
    } cases[] = { { "squeezed", 50, 50 }, { "thin", 100, 100 }, { "plain", 60, 60 } };
    for (const Case& c : cases) {
        EXPECT_EQ(box(c.id).width(), c.width) << c.id;
        EXPECT_EQ(box(c.id).height(), c.height) << c.id;
    }
}

TEST_F(SmallScreen, TextTooCloseToItsBackgroundIsMadeReadable)
{
    page.show("<body><div style='background:#000'><span id=dark style='color:#111'>dark</span><span id=white style='color:#fff'>white</span></div>"
              "<div style='background:#fff'><span id=pale style='color:#f4f4f4'>pale</span><span id=inherits>plain</span></div></body>");
    auto color = [&](const char* id) {
        // Reads the colour from the element's style, inherited if it has none of its own, and
        // packs it as 0xRRGGBB. No painting is needed.
        litehtml::web_color c = page.renderer(id)->element()->get_color("color", true, litehtml::web_color(0, 0, 0));
        return (c.red << 16) | (c.green << 8) | c.blue;
    };
    int darkNormal = color("dark");
    setMode(1);
    // Dark grey on black is lightened, near white on white darkened; readable text keeps its colour.
    EXPECT_EQ(darkNormal, 0x111111);
    // The text colours set here are greys, so the lowest byte, blue, serves as a measure of
    // brightness: 0x11 has to rise above 0x40.
    EXPECT_GT(color("dark") & 0xFF, 0x40);
    EXPECT_EQ(color("white"), 0xFFFFFF);
    EXPECT_LT(color("pale") & 0xFF, 0xF4);
    EXPECT_EQ(color("inherits"), 0x000000);
    setMode(0);
    EXPECT_EQ(color("dark"), 0x111111);
}

TEST_F(SmallScreen, FramesOfAFrameSetStandInOneColumnAsTallAsTheirContents)
{
    serve("left.html", "<body style='margin:0'><div style='height:400px'>left</div></body>");
    serve("right.html", "<body style='margin:0'><div style='height:50px'>right</div></body>");
    showServed("<html><frameset cols='50%,*' border=4><frame id=l src=left.html><frame id=r src=right.html></frameset></html>");
    // The cols attribute puts the frames side by side, so they share a top edge until the mode
    // stacks them.
    EXPECT_EQ(box("l").y(), box("r").y());
    setMode(1);
    IntRect left = box("l");
    IntRect right = box("r");
    EXPECT_EQ(left.x(), 0);
    EXPECT_EQ(right.x(), 0);
    EXPECT_EQ(left.width(), 240);
    EXPECT_EQ(right.width(), 240);
    EXPECT_GE(left.height(), 400);
    // The frame set's border stands between the two.
    EXPECT_EQ(right.y(), left.bottom());
    // The contents are 400 and 50 high, so one column needs at least 450.
    EXPECT_GE(page.renderView()->documentSize().height(), 450);
    setMode(0);
    EXPECT_EQ(box("l").y(), box("r").y());
}

TEST_F(SmallScreen, IframesOfThePagesSiteGrowToTheirContentsOthersCollapse)
{
    serve("tall.html", "<body style='margin:0'><div style='height:500px'>tall</div></body>");
    // Three of the iframes load the same page, by relative or full address; foreign names another
    // host. The squeezed one has no border, so its box height can be compared with the 50 of its
    // attribute.
    showServed("<body><iframe id=relative src=tall.html width=100 height=50></iframe>"
               "<iframe id=same src='http://render.test/tall.html' width=100 height=50></iframe>"
               "<iframe id=foreign src='http://ads.example/tall.html' width=100 height=50></iframe>"
               "<div style='width:0'><iframe id=squeezed src=tall.html width=100 height=50 style='border:0'></iframe></div></body>");
    setMode(1);
    // Serves whatever was requested since the mode was set, so that the iframes are measured with
    // their contents in place.
    page.network.serveAll();
    page.document()->updateRendering();
    struct Case {
        const char* id;
        bool grows;
    } cases[] = { { "relative", true }, { "same", true }, { "foreign", false } };
    for (const Case& c : cases) {
        IntRect frame = box(c.id);
        if (c.grows)
            EXPECT_GE(frame.height(), 500) << c.id;
        else
            EXPECT_EQ(frame.size(), IntSize(0, 0)) << c.id;
    }
    // No width to flow the contents into: the iframe keeps its own size.
    EXPECT_EQ(box("squeezed").height(), 50);
}

} // namespace
