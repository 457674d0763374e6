// Plug-in views of embed and object elements: the plug-in chosen by type or extension, started
// with the element's attributes, drawing into the page, taking mouse events, and destroyed
// with its element; fallback content when no plug-in starts.
#include "engine/platform/plugins/PluginView.h"
#include "engine/dom/DOMImplementation.h"
#include "engine/dom/Document.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/MouseEvent.h"
#include "engine/html/HTMLPlugInElement.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/platform/graphics/ImageBuffer.h"
#include "engine/platform/graphics/ImageData.h"
#include "engine/platform/plugins/PluginDatabase.h"
#include "sim/SimPluginRegistry.h"
#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <string>

using namespace WebCore;

namespace {

// Each test gets a fresh parsed document without a frame and learns what the plug-in was told from
// the library's own log. A plug-in starts when pluginView() is first asked for, not while the
// markup is parsed, so a test can still change how the library behaves before that call.
class PluginViewTest : public qvbtest::PlatformTest {
protected:
    void SetUp() override
    {
        qvbtest::PlatformTest::SetUp();
        ASSERT_TRUE(platform().find<krtsim::SimPluginRegistry>()->addLibrary(QVB_TEST_PLUGIN));
        // RTLD_NOLOAD gives a handle only when the library is already in the process, so the two
        // functions looked up below belong to the same copy the engine calls. The handle still
        // counts as a reference, which TearDown gives back with dlclose.
        m_library = dlopen(QVB_TEST_PLUGIN, RTLD_NOW | RTLD_NOLOAD);
        ASSERT_TRUE(m_library);
        m_log = reinterpret_cast<const char* (*)()>(dlsym(m_library, "TestPlugin_Log"));
        m_reset = reinterpret_cast<void (*)(int)>(dlsym(m_library, "TestPlugin_Reset"));
        // The library's statics last as long as it stays loaded, so lines and a refusal left by an
        // earlier test are cleared before the database looks at it again.
        m_reset(0);
        PluginDatabase::installedPlugins()->refresh();
        m_document = DOMImplementation::instance()->createDocument("text/html", nullptr);
        m_document->open();
        // "byname" has no type and spells its extension in capitals, while the library lists
        // "qvbt" in small letters. The fail attributes are read by the plug-in itself when it is
        // created.
        m_document->write("<embed id=typed type=application/x-qvb-test width=20 height=10 colour=blue>"
                          "<embed id=byname src=movie.QVBT><embed id=unknown type=video/x-none>"
                          "<object id=other type=application/x-none><p>fallback</p></object>"
                          "<embed id=refuses type=application/x-qvb-test fail=draw><embed id=ownway type=application/x-qvb-test fail=host>");
        m_document->close();
    }
    // This runs even when an assertion in SetUp failed, hence the null check on the handle. The
    // document is let go first, before the library handle and the platform.
    void TearDown() override
    {
        m_document = nullptr;
        if (m_library)
            dlclose(m_library);
        qvbtest::PlatformTest::TearDown();
        PluginDatabase::installedPlugins()->refresh();
    }
    HTMLPlugInElement* element(const char* id) { return static_cast<HTMLPlugInElement*>(m_document->getElementById(id)); }
    // The copy keeps its text when later calls make the library's string grow or move.
    std::string log() { return m_log(); }

    RefPtr<Document> m_document;
    void* m_library { nullptr };
    const char* (*m_log)() { nullptr };
    void (*m_reset)(int) { nullptr };
};

TEST_F(PluginViewTest, ThePlugInIsChosenByTypeOrExtensionAndStartedWithTheAttributes)
{
    const struct {
        const char* id;
        bool started;
    } cases[] = { { "typed", true }, { "byname", true }, { "unknown", false }, { "other", false } };
    for (const auto& c : cases)
        EXPECT_EQ(element(c.id)->pluginView() != nullptr, c.started) << c.id;
    // The match runs to the newline, so it shows that the attributes arrive in markup order with
    // nothing after the last one. Names such as colour are handed over too.
    EXPECT_NE(log().find("new application/x-qvb-test mode 1 id=typed type=application/x-qvb-test width=20 height=10 colour=blue\n"),
        std::string::npos)
        << log();
}

TEST_F(PluginViewTest, APlugInThatFailsToLoadGivesNoView)
{
    // Makes NP_Initialize refuse. It must come before the first pluginView() call, since that is
    // what loads the plug-in; the missing "new " line shows that no instance was tried.
    m_reset(1);
    EXPECT_FALSE(element("typed")->pluginView());
    EXPECT_EQ(log().find("new "), std::string::npos) << log();
}

TEST_F(PluginViewTest, ThePlugInDrawsIntoThePageAndGetsMouseEvents)
{
    PluginView* view = element("typed")->pluginView();
    ASSERT_TRUE(view);
    bool success = false;
    std::unique_ptr<ImageBuffer> page = ImageBuffer::create(IntSize(40, 30), success);
    ASSERT_TRUE(page);
    page->context()->fillRect(FloatRect(0, 0, 40, 30), Color(255, 255, 255));
    // The view covers x 10 to 29 and y 5 to 14 of the page. No stream data has come, so the
    // plug-in fills it with 128, or 0x80, in each colour.
    view->paint(page->context(), IntRect(10, 5, 20, 10));
    GraphicsRef<ImageData> pixels = page->getImageData(IntRect(0, 0, 40, 30));
    auto rgb = [&](int x, int y) {
        const uint8_t* p = pixels->data() + (static_cast<size_t>(y) * 40 + x) * 4;
        return (p[0] << 16) | (p[1] << 8) | p[2];
    };
    EXPECT_EQ(0x808080, rgb(15, 8)) << std::hex << rgb(15, 8);
    EXPECT_EQ(0xFFFFFF, rgb(5, 8)) << "outside the view";
    EXPECT_NE(log().find("window 20x10\n"), std::string::npos) << log();

    // The plug-in sees the point relative to the rectangle last painted: 14 - 10 = 4 and 8 - 5 =
    // 3. The answer is false although the plug-in returned 1 for the event, and the press moves
    // the focus to the element.
    EXPECT_TRUE(view->handleMouseEvent("mousedown", 14, 8) == false);
    EXPECT_NE(log().find("event 5 8 4,3\n"), std::string::npos) << log();
    EXPECT_EQ(element("typed"), m_document->focusedNode());
    EXPECT_FALSE(view->handleMouseEvent("keydown", 14, 8));
}

TEST_F(PluginViewTest, APlugInThatCannotDrawShowsTheMissingPictureInTheMiddleOfItsBox)
{
    // The two fail at different points: "refuses" answers 0 to the draw event, while "ownway" says
    // through its getvalue function that it does not draw through the host.
    for (const char* id : { "refuses", "ownway" }) {
        SCOPED_TRACE(id);
        PluginView* view = element(id)->pluginView();
        ASSERT_TRUE(view);
        bool success = false;
        std::unique_ptr<ImageBuffer> page = ImageBuffer::create(IntSize(60, 50), success);
        ASSERT_TRUE(page);
        // Painted twice: a plug-in ended for refusing stays shown as missing.
        for (int round = 0; round < 2; ++round) {
            // White again in each round, so the second cannot pass on pixels left by the first.
            page->context()->fillRect(FloatRect(0, 0, 60, 50), Color(255, 255, 255));
            // A box of 40 x 40 leaves 8 spare pixels each way around the picture, so it starts at
            // 10 + 4 = 14 and 5 + 4 = 9.
            view->paint(page->context(), IntRect(10, 5, 40, 40));
            GraphicsRef<ImageData> pixels = page->getImageData(IntRect(0, 0, 60, 50));
            auto channel = [&](int x, int y) { return pixels->data()[(static_cast<size_t>(y) * 60 + x) * 4 + 1]; };
            // The 32 x 32 picture sits at (14, 9): its frame, its grey piece in the middle,
            // the white page around it.
            EXPECT_NEAR(85, channel(14, 9), 4) << round;
            EXPECT_NEAR(140, channel(30, 25), 4) << round;
            EXPECT_NEAR(236, channel(16, 11), 4) << round;
            // Inside the view's box but two pixels left of the picture, so the page must show
            // through.
            EXPECT_EQ(255, channel(12, 25)) << round;
        }
    }
    // Refusing to draw ends the instance at once: the window is taken away, then it is destroyed,
    // with no other call between.
    EXPECT_NE(log().find("event 1 refused\nwindow none\ndestroy\n"), std::string::npos) << log();
}

TEST_F(PluginViewTest, TextValuesAreCopiedCutToThePlugInsBuffer)
{
    PluginView* view = element("typed")->pluginView();
    ASSERT_TRUE(view);
    // The size counts the closing zero: 4 bytes hold "typ", 12 hold the 11 letters of
    // "application", and 1 holds just the zero.
    const struct {
        NPNVariable variable;
        uint32_t size;
        const char* expected;
    } cases[] = {
        { NPNVElementIdCopy, 16, "typed" },
        { NPNVElementIdCopy, 4, "typ" },
        { NPNVViewTextCopy, 12, "application" },
        { NPNVElementIdCopy, 1, "" },
    };
    for (const auto& c : cases) {
        char bytes[24];
        // The filler shows an overrun: bytes[c.size] must still be 'x'. The largest size is 16, so
        // that index stays inside the 24 bytes.
        std::memset(bytes, 'x', sizeof(bytes));
        NPTextBuffer buffer { bytes, c.size };
        EXPECT_EQ(NPERR_NO_ERROR, view->getValue(c.variable, &buffer)) << c.size;
        EXPECT_STREQ(c.expected, bytes);
        EXPECT_EQ('x', bytes[c.size]) << "nothing written past the buffer";
    }
    NPTextBuffer empty { nullptr, 8 };
    EXPECT_EQ(NPERR_INVALID_PARAM, view->getValue(NPNVElementIdCopy, &empty));
    // This variable hands out a pointer to the text instead of filling a buffer of the caller's.
    const char* id = nullptr;
    EXPECT_EQ(NPERR_NO_ERROR, view->getValue(NPNVElementId, &id));
    EXPECT_STREQ("typed", id);
    EXPECT_EQ(NPERR_GENERIC_ERROR, view->getValue(NPNVjavascriptEnabledBool, &id));
}

TEST_F(PluginViewTest, ThePlugInIsDestroyedWithItsElement)
{
    ASSERT_TRUE(element("typed")->pluginView());
    // The reference keeps the node alive past the removal, so the calls logged below come from
    // leaving the tree and not from the node's deletion. The shutdown follows because no other
    // element's plug-in was started here.
    RefPtr<Node> typed = element("typed");
    ExceptionCode ec = 0;
    typed->parentNode()->removeChild(typed.get(), ec);
    std::string calls = log();
    EXPECT_NE(calls.find("window none\ndestroy\nshutdown\n"), std::string::npos) << calls;
}

TEST_F(PluginViewTest, ASizeThatCannotBeAffordedKeepsTheLastOneOrHidesThePlugIn)
{
    PluginView* view = element("typed")->pluginView();
    ASSERT_TRUE(view);
    bool success = false;
    std::unique_ptr<ImageBuffer> page = ImageBuffer::create(IntSize(40, 30), success);
    ASSERT_TRUE(page);
    // 4000 x 2000 pixels are more than a plug-in surface may take.
    const IntRect huge(0, 0, 4000, 2000);
    view->paint(page->context(), IntRect(10, 5, 20, 10));
    view->paint(page->context(), huge);
    // The first and last match being the same place means the size was not announced a second
    // time.
    EXPECT_EQ(log().find("window 20x10\n"), log().rfind("window 20x10\n")) << log();
    EXPECT_EQ(log().find("window 4000x2000"), std::string::npos) << log();
    EXPECT_EQ(log().find("event 12\n"), std::string::npos) << log();
    GraphicsRef<ImageData> pixels = page->getImageData(IntRect(0, 0, 40, 30));
    // Pixel (5, 2) lies outside the first paint, which began at x 10, so its grey can only come
    // from the second one.
    EXPECT_EQ(0x80, pixels->data()[(2 * 40 + 5) * 4]) << "drawn at the size it kept";

    // This view has never been given a size, so there is none to keep, and the plug-in gets event
    // 12 instead.
    PluginView* fresh = element("byname")->pluginView();
    ASSERT_TRUE(fresh);
    fresh->paint(page->context(), huge);
    EXPECT_NE(log().find("event 12\n"), std::string::npos) << log();
}

TEST_F(PluginViewTest, ScriptObjectsAndTheControlHandleNeedAFrame)
{
    PluginView* view = element("typed")->pluginView();
    ASSERT_TRUE(view);
    for (NPNVariable variable : { NPNVWindowNPObject, NPNVPluginElementNPObject, NPNVControlHandle }) {
        // Starts out non-null, so a null afterwards proves that getValue cleared it as well as
        // returning an error.
        void* answer = &answer;
        EXPECT_EQ(NPERR_GENERIC_ERROR, view->getValue(variable, &answer)) << variable;
        EXPECT_EQ(nullptr, answer) << variable;
    }
}

// The header must stay the first member: the browser handles only the NPObject pointer, and
// deallocateCounted casts it back to the whole object.
struct CountedObject {
    NPObject header;
    int* freed;
};

// Leaves the header unset; the test expects createobject to have put the reference count at 1. The
// counter pointer must be filled in before the last release.
NPObject* allocateCounted(NPP, NPClass*)
{
    auto* object = new CountedObject;
    object->freed = nullptr;
    return &object->header;
}

void deallocateCounted(NPObject* object)
{
    auto* counted = reinterpret_cast<CountedObject*>(object);
    ++*counted->freed;
    delete counted;
}

TEST_F(PluginViewTest, IdentifiersAreSharedAndThePlugInsOwnObjectsLiveUntilTheirLastRelease)
{
    PluginView* view = element("typed")->pluginView();
    ASSERT_TRUE(view && view->isStarted());
    PluginPackage* package = PluginDatabase::installedPlugins()->pluginForMIMEType("application/x-qvb-test");
    ASSERT_TRUE(package);
    const NPNetscapeFuncs* browser = package->browserFuncs();

    // Equal strings give the same identifier and case matters. Integers, negative ones included,
    // are shared likewise but have no text, so asking for it gives null.
    NPIdentifier title = browser->getstringidentifier("title");
    EXPECT_EQ(title, browser->getstringidentifier("title"));
    EXPECT_NE(title, browser->getstringidentifier("Title"));
    EXPECT_TRUE(browser->identifierisstring(title));
    NPUTF8* name = browser->utf8fromidentifier(title);
    EXPECT_STREQ("title", name);
    browser->memfree(name);
    NPIdentifier index = browser->getintidentifier(-3);
    EXPECT_EQ(index, browser->getintidentifier(-3));
    EXPECT_FALSE(browser->identifierisstring(index));
    EXPECT_EQ(-3, browser->intfromidentifier(index));
    EXPECT_EQ(nullptr, browser->utf8fromidentifier(index));

    // Everything but the two allocation functions stays null, which is what the property, invoke
    // and evaluate calls further down run into.
    NPClass type {};
    type.structVersion = NP_CLASS_STRUCT_VERSION;
    type.allocate = allocateCounted;
    type.deallocate = deallocateCounted;
    int freed = 0;
    // The count goes 1, then 2 with retainobject, back to 1 with nothing freed, and to 0 with the
    // last release, which calls deallocateCounted once.
    NPObject* object = browser->createobject(view->instance(), &type);
    ASSERT_TRUE(object);
    reinterpret_cast<CountedObject*>(object)->freed = &freed;
    EXPECT_EQ(1u, object->referenceCount);
    EXPECT_EQ(object, browser->retainobject(object));
    browser->releaseobject(object);
    EXPECT_EQ(0, freed);
    // A class without the operation answers false instead of crashing.
    NPVariant result;
    EXPECT_FALSE(browser->getproperty(view->instance(), object, title, &result));
    EXPECT_FALSE(browser->invoke(view->instance(), object, title, nullptr, 0, &result));
    NPString script = { "1", 1 };
    EXPECT_FALSE(browser->evaluate(view->instance(), object, &script, &result));
    browser->releaseobject(object);
    EXPECT_EQ(1, freed);
}

} // namespace
