// The host's view of the page: page information, hit-test property maps and node wrappers.
#include "tests/control/support/ControlFixture.h"

#include "control/DOMNode.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/page/Frame.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

using namespace WebControl;

namespace controltest {

// Gives each test one control with a recording listener. document() asks the main frame each time,
// so after a load it answers for the page now shown; elements fetched earlier should not be kept
// across loads.
class PageInfoTest : public ControlTest {
protected:
    void SetUp() override
    {
        ControlTest::SetUp();
        control = create();
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests use
        // the control without checking it again.
        ASSERT_NE(control, nullptr);
        control->setControlListener(&host);
    }
    WebCore::Document* document() { return impl(control)->mainFrame()->document(); }
    WebCore::Element* byId(const char* id) { return document()->getElementById(id); }

    IControl* control { nullptr };
    qvbtest::RecordingListener host;
};

TEST_F(PageInfoTest, PageInformationCutsTextAtTheBufferAndNamesTheType)
{
    page("http://test/info.html", "<html><head><title>A long page title</title></head><body>x</body></html>");
    page("http://test/plain.txt", "just text", "text/plain");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/info.html"));
    IPageInfo* info = nullptr;
    ASSERT_EQ(WEBCONTROL_OK, control->getPageInfo(&info));
    char buffer[64];
    EXPECT_EQ(WEBCONTROL_OK, info->getTitle(buffer, sizeof buffer));
    EXPECT_STREQ("A long page title", buffer);
    char small[7];
    // The fill leaves no zero byte in the array, so the terminator found below must have been
    // written by getTitle. "A long" takes six characters and the terminator the seventh; the cut
    // still answers OK, unlike the node wrappers, which refuse.
    memset(small, 'z', sizeof small);
    EXPECT_EQ(WEBCONTROL_OK, info->getTitle(small, sizeof small));
    EXPECT_STREQ("A long", small);
    EXPECT_EQ(WEBCONTROL_OK, info->getURL(buffer, sizeof buffer));
    EXPECT_STREQ("http://test/info.html", buffer);
    EXPECT_EQ(WEBCONTROL_OK, info->getMimeType(buffer, sizeof buffer));
    EXPECT_STREQ("text/html", buffer);
    // Starting from -1 shows that the call really stored a size, which is then compared with the
    // control's own count instead of a fixed number.
    int32_t size = -1;
    EXPECT_EQ(WEBCONTROL_OK, info->getMainResourceSize(&size));
    EXPECT_EQ(impl(control)->mainResourceSize(), size);
    // The test site has no icon: the page shows the shared default one.
    EXPECT_EQ(WEBCONTROL_OK, info->getIconFilePath(buffer, sizeof buffer));
    EXPECT_STREQ("/User/Br/Icon/DefaultIcon.ico", buffer);
    EXPECT_EQ(WEBCONTROL_NULL_POINTER, info->getTitle(nullptr, 10));
    EXPECT_EQ(WEBCONTROL_NULL_POINTER, info->getMainResourceSize(nullptr));

    ASSERT_TRUE(loadAndWait(control, host, "http://test/plain.txt"));
    // The info object was obtained before this load and still answers for the new page: it follows
    // the control and is no snapshot.
    EXPECT_EQ(WEBCONTROL_OK, info->getMimeType(buffer, sizeof buffer));
    EXPECT_STREQ("text/plain", buffer);
    info->release();
}

TEST_F(PageInfoTest, ADataPageAnswersItsOwnType)
{
    // The length is that of the markup without its terminator: "<p>x</p>" is 8 bytes.
    ASSERT_EQ(WEBCONTROL_OK, control->loadData("http://test/data", "<p>x</p>", 8, "application/xhtml+xml", "utf-8"));
    ASSERT_TRUE(runUntil([&] { return host.indexOf("notify 4 0") >= 0; }));
    IPageInfo* info = nullptr;
    ASSERT_EQ(WEBCONTROL_OK, control->getPageInfo(&info));
    char buffer[64];
    // The data has no title. The call still has to write a terminator, since the buffer was never
    // initialised.
    EXPECT_EQ(0, info->getTitle(buffer, sizeof buffer));
    EXPECT_STREQ("", buffer);
    info->getMimeType(buffer, sizeof buffer);
    EXPECT_STREQ("application/xhtml+xml", buffer);
    info->release();
}

TEST_F(PageInfoTest, NodeWrappersCopyWholeTextOrRefuse)
{
    page("http://test/dom.html", "<html><head><title>Dom</title></head><body>"
                                 "<p id='p' class='c' data-x='1'>Hello <b>world</b></p></body></html>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/dom.html"));

    IDOMNode* node = DOMNode::create(byId("p"));
    ASSERT_NE(node, nullptr);
    // A cast view of the same wrapper, not a second reference, so the single release through node
    // ends the use of both.
    auto element = static_cast<IDOMElement*>(node);
    // Node types are the DOM's numbers: 1 for an element, and further down 3 for text and 9 for a
    // document.
    EXPECT_EQ(1, node->getNodeType());
    EXPECT_EQ(1, node->hasAttributes());
    char two[2];
    EXPECT_EQ(WEBCONTROL_OK, node->getName(two, 2)); // "P" and its terminator fit exactly
    EXPECT_STREQ("P", two);
    char one[1];
    EXPECT_EQ(WEBCONTROL_NO_MEMORY, node->getName(one, 1));
    char buffer[128];
    EXPECT_EQ(WEBCONTROL_OK, element->getText(buffer, sizeof buffer));
    EXPECT_STREQ("Hello world", buffer);
    // "Hello world" has 11 characters and needs 12 bytes with its terminator. The call refuses
    // instead of cutting, and empties the buffer so that no earlier text is taken for the answer.
    EXPECT_EQ(WEBCONTROL_NO_MEMORY, element->getText(buffer, 11));
    EXPECT_STREQ("", buffer);
    EXPECT_EQ(WEBCONTROL_OK, element->getAttribute(buffer, sizeof buffer, "data-x"));
    EXPECT_STREQ("1", buffer);
    // An absent attribute is no error, so the result code does not tell a host that it is missing.
    EXPECT_EQ(WEBCONTROL_OK, element->getAttribute(buffer, sizeof buffer, "missing"));
    EXPECT_STREQ("", buffer);
    EXPECT_EQ(WEBCONTROL_OK, element->getAttributes(buffer, sizeof buffer));
    // Each attribute is its name, the separator ";&:; ", its value and a line end, in the order of
    // the markup. One more line end closes the list.
    EXPECT_STREQ("id;&:; p\r\nclass;&:; c\r\ndata-x;&:; 1\r\n\r\n", buffer);
    // The first two entries alone take 10 and 13 characters, more than the 20 bytes offered.
    EXPECT_EQ(WEBCONTROL_NO_MEMORY, element->getAttributes(buffer, 20));
    node->release();

    // An element without attributes has the closing line alone.
    IDOMNode* bold = DOMNode::create(byId("p")->lastChild());
    EXPECT_EQ(0, bold->hasAttributes());
    EXPECT_EQ(WEBCONTROL_OK, static_cast<IDOMElement*>(bold)->getAttributes(buffer, sizeof buffer));
    EXPECT_STREQ("\r\n", buffer);
    bold->release();

    IDOMNode* text = DOMNode::create(byId("p")->firstChild());
    EXPECT_EQ(3, text->getNodeType());
    EXPECT_EQ(WEBCONTROL_OK, text->getValue(buffer, sizeof buffer));
    // The trailing space belongs to this text node, because the b element starts right after it.
    EXPECT_STREQ("Hello ", buffer);
    EXPECT_EQ(0, text->hasAttributes());
    text->release();

    IDOMNode* root = DOMNode::create(document());
    EXPECT_EQ(9, root->getNodeType());
    // A host asks the document for its HTML interface; it cannot cast across the module.
    IDOMHtmlDocument* html = nullptr;
    ASSERT_EQ(WEBCONTROL_OK, static_cast<IDOMDocument*>(root)->queryHtmlDocument(&html));
    // Both pointers lead to one object. The test can cast because it is built together with the
    // control, and it makes its one release through root, after the last use of html.
    ASSERT_EQ(html, dynamic_cast<IDOMHtmlDocument*>(root));
    EXPECT_EQ(WEBCONTROL_OK, html->getTitle(buffer, sizeof buffer));
    EXPECT_STREQ("Dom", buffer);
    EXPECT_EQ(WEBCONTROL_OK, html->getURL(buffer, sizeof buffer));
    EXPECT_STREQ("http://test/dom.html", buffer);
    root->release();
    // Wrapping nothing gives null and not an empty wrapper, so callers have to check the result.
    EXPECT_EQ(nullptr, DOMNode::create(nullptr));
}

TEST_F(PageInfoTest, APropertyMapHandsOutTheHitNodeAndItsLink)
{
    // Without a margin the link covers 200 by 100 pixels from the corner and the box lies right
    // below it. The point (150, 50) therefore hits the link and (150, 150) the box.
    page("http://test/hit.html", "<html><body style='margin:0'><a id='l' href='b.html' style='display:block;width:200px;height:100px'></a>"
                                 "<div id='box' style='height:100px'></div></body></html>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/hit.html"));
    IPropertyMap* map = nullptr;
    ASSERT_EQ(WEBCONTROL_NULL_POINTER, control->getElementByPoint(nullptr, 0, 0));
    ASSERT_EQ(WEBCONTROL_OK, control->getElementByPoint(&map, 150, 50));
    IUnknown* value = nullptr;
    ASSERT_EQ(WEBCONTROL_OK, map->getValue(PROPERTY_NODE, &value));
    char buffer[32];
    // The value arrives as a bare IUnknown, and the key alone says which interface it has. The
    // cast is unchecked, so key and type must be changed together.
    static_cast<IDOMNode*>(value)->getName(buffer, sizeof buffer);
    EXPECT_STREQ("A", buffer);
    // Each value handed out is released on its own, apart from the map.
    value->release();
    ASSERT_EQ(WEBCONTROL_OK, map->getValue(PROPERTY_LINK_ELEMENT, &value));
    static_cast<IDOMElement*>(value)->getAttribute(buffer, sizeof buffer, "id");
    EXPECT_STREQ("l", buffer);
    value->release();
    map->release();

    // Below the link: the box, and no link element.
    ASSERT_EQ(WEBCONTROL_OK, control->getElementByPoint(&map, 150, 150));
    ASSERT_EQ(WEBCONTROL_OK, map->getValue(PROPERTY_INNER_NODE, &value));
    static_cast<IDOMElement*>(value)->getAttribute(buffer, sizeof buffer, "id");
    EXPECT_STREQ("box", buffer);
    value->release();
    EXPECT_EQ(WEBCONTROL_MISSING, map->getValue(PROPERTY_LINK_ELEMENT, &value));
    // value still held the pointer released just above, so this shows that a failed lookup clears
    // it.
    EXPECT_EQ(nullptr, value);
    // A key the map does not know is told apart from a known key that has nothing under this
    // point.
    EXPECT_EQ(WEBCONTROL_NOT_SUPPORTED, map->getValue(99, &value));
    EXPECT_EQ(nullptr, value);
    map->release();
}

TEST_F(PageInfoTest, TheImageUnderAPointGivesItsBytesFormatAndSize)
{
    std::ifstream file(QVB_FIXTURES_DIR "/images/interlaced.png", std::ios::binary);
    // The extra parentheses around the first argument keep this from being parsed as a function
    // declaration.
    std::string png((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // A fixture that could not be opened reads as an empty string, and the byte comparisons below
    // would then prove nothing.
    ASSERT_FALSE(png.empty());
    page("http://test/pic.png", png, "image/png");
    page("http://test/img.html", "<html><body style='margin:0'><img id='i' src='pic.png' width='100' height='100' style='display:block'><div id='below' style='height:50px'></div></body></html>");
    ASSERT_TRUE(loadAndWait(control, host, "http://test/img.html"));
    IImage* image = nullptr;
    ASSERT_EQ(WEBCONTROL_OK, control->getCurrentImageInfoByPoint(&image, 2, 2));
    int32_t codec = 0;
    ASSERT_EQ(WEBCONTROL_OK, image->getCodecType(&codec));
    EXPECT_EQ(3, codec);
    int32_t size = 0;
    EXPECT_EQ(WEBCONTROL_OK, image->getRawDataSize(&size));
    EXPECT_EQ(static_cast<int32_t>(png.size()), size);
    std::string bytes(png.size(), '\0');
    EXPECT_EQ(WEBCONTROL_OK, image->getRawData(&bytes[0], size));
    EXPECT_EQ(png, bytes);
    // One byte too few is refused outright; image data is not cut to fit.
    EXPECT_EQ(WEBCONTROL_NO_MEMORY, image->getRawData(&bytes[0], size - 1));
    char url[64];
    EXPECT_EQ(WEBCONTROL_OK, image->getURL(url, sizeof url));
    EXPECT_STREQ("http://test/pic.png", url);
    EXPECT_EQ(WEBCONTROL_NO_MEMORY, image->getURL(url, 19)); // the terminator does not fit
    int32_t width = 0, height = 0, x = -1, y = -1;
    EXPECT_EQ(WEBCONTROL_OK, image->getImageSize(&width, &height));
    EXPECT_GT(width, 0);
    EXPECT_GT(height, 0);
    int32_t boxWidth = 0, boxHeight = 0;
    EXPECT_EQ(WEBCONTROL_OK, image->getImageRect(&x, &y, &boxWidth, &boxHeight));
    EXPECT_EQ(0, x);
    EXPECT_EQ(0, y);
    // The size reported matches the width of the box laid out on the page, which lets the height
    // be used below to find a point under the image.
    EXPECT_EQ(width, boxWidth);
    image->release();

    // Below the image there is none: the map answers, its image does not.
    IPropertyMap* map = nullptr;
    // Twenty pixels below the image falls inside the div, which is 50 high. For an image 100 high
    // the point is (5, 120).
    ASSERT_EQ(WEBCONTROL_OK, control->getElementByPoint(&map, 5, height + 20));
    IUnknown* value = nullptr;
    ASSERT_EQ(WEBCONTROL_OK, map->getValue(IMAGE_KEY, &value));
    // An image object is handed out even where there is no image, so a host has to look at the
    // results of these calls. getURL is no test for it: it succeeds with a text that is not an
    // address.
    EXPECT_EQ(WEBCONTROL_MISSING, static_cast<IImage*>(value)->getRawDataSize(&size));
    EXPECT_EQ(WEBCONTROL_MISSING, static_cast<IImage*>(value)->getCodecType(&codec));
    char text[16];
    EXPECT_EQ(WEBCONTROL_OK, static_cast<IImage*>(value)->getURL(text, sizeof text));
    EXPECT_STREQ("Velmora", text);
    value->release();
    map->release();
}

} // namespace controltest
