/*
 * Checks the engine's forms, DOM events and tree, memory cache, window timers and mouse handling
 * without a control around them. A test puts its pages into a TestPage's network, loads one and
 * then drives the engine objects directly. Where a navigation would follow, the client's policy is
 * set to Ignore after the page has loaded: the request is then recorded in navigationRequests for
 * inspection and the page stays. Time moves only when a test advances the page's timer, so the
 * order of timeouts is exact.
 */
#include "engine/dom/DOMImplementation.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventListener.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/NodeList.h"
#include "engine/dom/NodeObserver.h"
#include "engine/dom/Text.h"
#include "engine/html/HTMLCollection.h"
#include "engine/html/HTMLFormElement.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/html/HTMLOptionElement.h"
#include "engine/html/HTMLSelectElement.h"
#include "engine/html/HTMLTextAreaElement.h"
#include "engine/loader/Cache.h"
#include "engine/loader/CachedImage.h"
#include "engine/loader/DocLoader.h"
#include "engine/page/DOMWindow.h"
#include "engine/page/EventHandler.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/platform/PlatformKeyboardEvent.h"
#include "engine/platform/PlatformMouseEvent.h"
#include "memory/InstanceScope.h"
#include "tests/engine/support/TestLoader.h"

#include <gtest/gtest.h>

using namespace WebCore;
using namespace EngineTest;

struct FormCase {
    const char* name;
    const char* page; // a form with id=f; the button with id=go is clicked when present
    const char* method;
    const char* url;
    const char* body; // null: no body
    const char* contentType;
};

// Turns a body into one comparable text. A file stands as its name in angle brackets, so the file
// need not exist, and a request without a body gives an empty text.
static std::string flatten(FormData* data)
{
    std::string out;
    if (!data)
        return out;
    for (const FormDataElement& element : data->elements()) {
        if (element.m_type == FormDataElement::data)
            out.append(element.m_data.begin(), element.m_data.end());
        else
            out += "<file " + element.m_filename.utf8String() + ">";
    }
    return out;
}

TEST(EngineForms, SubmissionBuildsTheRightRequests)
{
    // The expected texts show the encoding rules. In UTF-8 an e with an acute accent becomes
    // %C3%A9; with accept-charset=ISO-8859-1 it is %E9, and the euro sign, which that charset
    // lacks, becomes the reference &#8364; and then %26%238364%3B. A line break in a textarea is
    // sent as %0D%0A. A GET form replaces the old query but keeps the fragment. Unchecked boxes,
    // disabled fields and buttons that were not clicked are left out, and of two checked radio
    // buttons in a group the later one wins.
    static const FormCase cases[] = {
        { "get with fields", "<form id=f action=search><input name=q value='a b&c'><input type=checkbox name=c value=1 checked><input type=checkbox name=d value=2>"
                             "<select name=s><option value=x>X<option selected>Why</select><input type=hidden name=h value=\xC3\xA9></form>",
            "GET", "http://forms.test/dir/search?q=a+b%26c&c=1&s=Why&h=%C3%A9", nullptr, "" },
        { "get replaces the query", "<form id=f action='/r?old=1#frag'><input name=n value=1></form>", "GET", "http://forms.test/r?n=1#frag", nullptr, "" },
        { "post url-encoded", "<form id=f method=POST action=post><textarea name=t>line1\nline2</textarea><input name=e value='x=y'><input name=off disabled value=no></form>",
            "POST", "http://forms.test/dir/post", "t=line1%0D%0Aline2&e=x%3Dy", "application/x-www-form-urlencoded" },
        { "submit button counts when clicked", "<form id=f method=post action=b><input name=a value=1><input type=submit name=go id=go value=Send><input type=submit name=other value=No></form>",
            "POST", "http://forms.test/dir/b", "a=1&go=Send", "application/x-www-form-urlencoded" },
        { "plain text", "<form id=f method=post enctype=text/plain action=p><input name=a value='1 2'></form>", "POST", "http://forms.test/dir/p", "a=1 2\r\n", "text/plain" },
        { "charset from accept-charset", "<form id=f accept-charset=ISO-8859-1 action=l><input name=a value=\xC3\xA9\xE2\x82\xAC></form>", "GET", "http://forms.test/dir/l?a=%E9%26%238364%3B", nullptr, "" },
        { "radio group", "<form id=f action=r><input type=radio name=r value=1 checked><input type=radio name=r value=2 checked></form>", "GET", "http://forms.test/dir/r?r=2", nullptr, "" },
    };
    for (const FormCase& c : cases) {
        // Every case uses the same address, so unused entries left by the case before are dropped
        // first.
        cache()->evictAllUnused();
        TestPage test;
        // The table holds raw UTF-8 bytes. The meta tag makes the parser read them as such.
        std::string page = std::string("<meta charset=utf-8>") + c.page;
        test.network.fixtures["http://forms.test/dir/page.html"] = { "text/html", page };
        test.loadAndServe("http://forms.test/dir/page.html");
        ASSERT_TRUE(test.document()) << c.name;
        // Set only now, because the page itself had to load under the normal policy.
        test.mainClient.navigationPolicy = TestFrameLoaderClient::Ignore;
        size_t before = test.mainClient.navigationRequests.size();
        // A click names its button as part of the submission, which is how go=Send gets into the
        // body. Calling submit() directly names no button.
        Element* button = test.document()->getElementById("go");
        if (button)
            button->dispatchSimulatedClick(nullptr);
        else
            static_cast<HTMLFormElement*>(test.document()->getElementById("f"))->submit();
        // Exactly one request is expected; a click that submitted twice would fail here.
        ASSERT_EQ(test.mainClient.navigationRequests.size(), before + 1) << c.name;
        const ResourceRequest& request = test.mainClient.navigationRequests.back();
        EXPECT_EQ(request.httpMethod(), c.method) << c.name;
        EXPECT_EQ(request.url().string(), c.url) << c.name;
        EXPECT_EQ(request.httpContentType(), c.contentType) << c.name;
        if (c.body) {
            EXPECT_EQ(flatten(request.httpBody()), c.body) << c.name;
        }
        EXPECT_EQ(test.mainClient.navigationTypes.back(), NavigationTypeFormSubmitted) << c.name;
        EXPECT_EQ(request.httpReferrer(), "http://forms.test/dir/page.html") << c.name;
    }
}

TEST(EngineForms, MultipartCarriesFilesAndValues)
{
    TestPage test;
    test.network.fixtures["http://forms.test/up.html"] = { "text/html", "<form id=f method=post enctype=multipart/form-data action=/up><input name='ti\"tle' value=Hi><input type=file name=doc></form>" };
    test.loadAndServe("http://forms.test/up.html");
    // Inputs are listed in document order, so item 1 is the file field after the text field.
    HTMLInputElement* file = static_cast<HTMLInputElement*>(test.document()->getElementsByTagName("input")->item(1));
    file->setFileName("/User/Br/photo.jpg");
    file->setValue("/etc/passwd"); // a page cannot pick the file
    EXPECT_EQ(file->value(), "/User/Br/photo.jpg");
    test.mainClient.navigationPolicy = TestFrameLoaderClient::Ignore;
    static_cast<HTMLFormElement*>(test.document()->getElementById("f"))->submit();
    const ResourceRequest& request = test.mainClient.navigationRequests.back();
    FormData* body = request.httpBody();
    ASSERT_TRUE(body);
    // The boundary is not known beforehand, so it is read from the body and then used to build the
    // expected header and text.
    std::string boundary = body->boundary().toStdString();
    ASSERT_FALSE(boundary.empty());
    EXPECT_EQ(request.httpContentType(), String::fromUTF8(("multipart/form-data; boundary=" + boundary).c_str()));
    // The quote in the field name is written as %22 so that it cannot end the quoted name. Only
    // the last part of the path is sent as the filename, and the jpg ending gives image/jpeg. The
    // final boundary has two more dashes.
    EXPECT_EQ(flatten(body),
        "--" + boundary + "\r\nContent-Disposition: form-data; name=\"ti%22tle\"\r\n\r\nHi\r\n"
                          "--"
            + boundary + "\r\nContent-Disposition: form-data; name=\"doc\"; filename=\"photo.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n<file /User/Br/photo.jpg>\r\n"
                         "--"
            + boundary + "--\r\n");
    // The text before the file, the file itself and the text after it. Text that follows other
    // text is joined into one element, so the first field and the file part's header share one.
    ASSERT_EQ(body->elements().size(), 3u);
    EXPECT_EQ(body->elements()[1].m_type, FormDataElement::encodedFile);
}

// Several listeners write to one log, so the order of its lines is the order of delivery. The
// number at the end of a line is the event phase: 1 for capture, 2 for the target and 3 for
// bubbling. The log is held by reference and has to live as long as events can arrive.
class RecordingListener : public EventListener {
public:
    RecordingListener(std::vector<std::string>& log, const char* name, bool prevent = false)
        : m_log(log)
        , m_name(name)
        , m_prevent(prevent)
    {
    }
    void handleEvent(Event* event, bool) override
    {
        m_log.push_back(m_name + " " + event->type().string().utf8String() + " " + std::to_string(event->eventPhase()));
        if (m_prevent)
            event->preventDefault();
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    bool m_prevent;
};

static RefPtr<Document> documentFrom(TestPage& test, const char* html)
{
    test.network.fixtures["http://dom.test/"] = { "text/html", html };
    test.loadAndServe("http://dom.test/");
    return test.document();
}

TEST(EngineDOM, EventsCaptureTargetBubbleAndDefaultActions)
{
    TestPage test;
    RefPtr<Document> document = documentFrom(test, "<div id=outer><a id=link href=next.html><span id=inner>x</span></a></div><input id=box type=checkbox>");
    std::vector<std::string> log;
    Element* outer = document->getElementById("outer");
    Element* inner = document->getElementById("inner");
    // The last argument picks the phase: true hears the event on its way down, false on its way
    // up.
    outer->addEventListener(eventNames().clickEvent, adoptRef(new RecordingListener(log, "outer-capture")), true);
    outer->addEventListener(eventNames().clickEvent, adoptRef(new RecordingListener(log, "outer-bubble")), false);
    inner->addEventListener(eventNames().clickEvent, adoptRef(new RecordingListener(log, "inner")), false);
    test.mainClient.navigationPolicy = TestFrameLoaderClient::Ignore;
    size_t before = test.mainClient.navigationRequests.size();
    // Dispatched at the span inside the link, so the link can only act on it as an ancestor of the
    // target.
    inner->dispatchMouseEvent(eventNames().clickEvent, 0, 1, 0, 0, 0, 0, false, false, false, false);
    EXPECT_EQ(log, (std::vector<std::string> { "outer-capture click 1", "inner click 2", "outer-bubble click 3" }));
    // The click reached the link, which followed its address.
    ASSERT_EQ(test.mainClient.navigationRequests.size(), before + 1);
    EXPECT_EQ(test.mainClient.navigationRequests.back().url().string(), "http://dom.test/next.html");

    // A handler that prevents the default keeps the link from being followed.
    inner->addEventListener(eventNames().clickEvent, adoptRef(new RecordingListener(log, "stopper", true)), false);
    inner->dispatchMouseEvent(eventNames().clickEvent, 0, 1, 0, 0, 0, 0, false, false, false, false);
    // The count is still one above the start: the second click added nothing.
    EXPECT_EQ(test.mainClient.navigationRequests.size(), before + 1);

    HTMLInputElement* box = static_cast<HTMLInputElement*>(document->getElementById("box"));
    // The box starts unchecked, so one click has to turn it on.
    box->dispatchSimulatedClick(nullptr);
    EXPECT_TRUE(box->checked());
}

TEST(EngineDOM, FocusMovesWithBlurFocusAndChange)
{
    TestPage test;
    RefPtr<Document> document = documentFrom(test, "<form><input id=a><input id=b type=hidden><a id=c href=x>x</a><input id=d disabled><textarea id=e></textarea></form>");
    std::vector<std::string> log;
    Element* a = document->getElementById("a");
    for (const char* type : { "focus", "blur", "change" })
        a->addEventListener(AtomicString(type), adoptRef(new RecordingListener(log, "a")), false);
    EXPECT_TRUE(document->setFocusedNode(a));
    // Set as typing would set it. The change this leaves pending is reported when the field loses
    // the focus.
    static_cast<HTMLInputElement*>(a)->setValueFromUser("typed");
    // Tab: hidden and disabled controls are skipped.
    PlatformKeyboardEvent tab(PlatformKeyboardEvent::KeyDown, String(), "U+0009", 9);
    test.mainFrame->eventHandler()->keyEvent(tab);
    EXPECT_EQ(document->focusedNode(), document->getElementById("c"));
    // The change event comes before the blur. Each line ends in 2 because the listeners sit on the
    // target itself.
    EXPECT_EQ(log, (std::vector<std::string> { "a focus 2", "a change 2", "a blur 2" }));
    // From the link the next stop is the textarea, as the input between them is disabled.
    test.mainFrame->eventHandler()->keyEvent(tab);
    EXPECT_EQ(document->focusedNode(), document->getElementById("e"));
    // A focused node that leaves the tree takes the focus with it.
    ExceptionCode ec = 0;
    Element* e = document->getElementById("e");
    e->parentNode()->removeChild(e, ec);
    EXPECT_FALSE(document->focusedNode());
}

// Keeps plain pointers without holding the nodes, so whoever compares them has to keep the nodes
// alive.
class RemovalObserver : public NodeObserver {
public:
    void nodeWillBeRemoved(Node* node) override { removed.push_back(node); }
    std::vector<Node*> removed;
};

TEST(EngineDOM, TreeOperationsLifetimeCollectionsAndMarkers)
{
    TestPage test;
    RefPtr<Document> document = documentFrom(test, "<title>T</title><p id=p>Find me, find ME.</p><img name=i src=''><a href=a>1</a><form name=f></form>");
    Element* p = document->getElementById("p");
    ExceptionCode ec = 0;
    // Structure errors.
    EXPECT_FALSE(p->appendChild(document->body(), ec));
    EXPECT_EQ(ec, HIERARCHY_REQUEST_ERR);
    EXPECT_FALSE(p->removeChild(document->body(), ec));
    EXPECT_EQ(ec, NOT_FOUND_ERR);
    RefPtr<Document> other = DOMImplementation::instance()->createDocument("text/html", nullptr);
    // The text node belongs to the other document, and appending does not adopt it.
    EXPECT_FALSE(p->appendChild(other->createTextNode("x"), ec));
    EXPECT_EQ(ec, WRONG_DOCUMENT_ERR);

    // Collections follow the tree.
    RefPtr<HTMLCollection> links = document->links();
    EXPECT_EQ(links->length(), 1u);
    RefPtr<Element> link = document->createElement("a", ec);
    link->setAttribute(HTMLNames::hrefAttr, "b");
    document->body()->appendChild(link, ec);
    // The same collection object now counts two links, without being asked for again.
    EXPECT_EQ(links->length(), 2u);
    EXPECT_EQ(document->forms()->namedItem("f"), document->getElementsByTagName("form")->item(0));

    // Observers hear of removals; a node held outside outlives its document.
    RemovalObserver observer;
    document->registerNodeObserver(&observer);
    // This reference is what keeps the text node alive, both between its removal and its return
    // and after the page is gone.
    RefPtr<Node> kept = p->firstChild();
    p->removeChild(kept.get(), ec);
    EXPECT_EQ(observer.removed, (std::vector<Node*> { kept.get() }));
    document->unregisterNodeObserver(&observer);
    // Put back so that the searches below have their text and the node leaves together with its
    // document.
    p->appendChild(kept, ec);

    // The false ignores case, so both Find and find match.
    EXPECT_EQ(document->markAllMatchesForText("find", false), 2u);
    EXPECT_EQ(document->markers().size(), 2u);
    // In "Find me, find ME." the second match starts after nine characters, at offset 9.
    EXPECT_EQ(document->markers()[1].startOffset, 9u);
    document->removeMarkers(DocumentMarker::TextMatch);
    EXPECT_TRUE(document->markers().empty());
    // With case respected only the capital ME matches, not the earlier me.
    EXPECT_EQ(document->markAllMatchesForText("ME", true), 1u);

    test.mainFrame->loader()->load(ResourceRequest(KURL("about:blank")));
    test.serveAll();
    // The test's own references to the old document have to go too, or they would keep it alive
    // and the last checks would prove nothing.
    document = nullptr;
    links = nullptr;
    link = nullptr;
    // The old page is gone but the text node is still whole.
    EXPECT_EQ(kept->nodeValue(), "Find me, find ME.");
    EXPECT_FALSE(kept->parentNode());
}

TEST(EngineMemoryCache, KeysByAddressAndInstanceEvictsUnusedAndCountsPurgeable)
{
    Cache* memoryCache = cache();
    // The counts below are exact, so entries left unused by other tests must not be in them.
    memoryCache->evictAllUnused();
    TestPage test;
    // The length is given because the data contains zero bytes, at which a plain C string would
    // end. These 24 bytes are the PNG signature and the start of its header, just enough to give
    // the width 2 and the height 3.
    std::string png(reinterpret_cast<const char*>("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR\0\0\0\x02\0\0\0\x03"), 24);
    test.network.fixtures["http://c.test/"] = { "text/html", "<img src=a.png>" };
    test.network.fixtures["http://c.test/a.png"] = { "image/png", png };
    test.loadAndServe("http://c.test/");
    DocLoader* docLoader = test.document()->docLoader();
    EXPECT_TRUE(docLoader->isInCache("a.png"));
    CachedResource* first = memoryCache->resourceForURL("http://c.test/a.png");
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->hasClients());
    EXPECT_EQ(static_cast<CachedImage*>(first)->imageSize(), IntSize(2, 3));
    // The image is in use by the page, so nothing may be purged however large the limit.
    EXPECT_EQ(memoryCache->purgeableCount(1000000), 0u);

    {
        // Another control's instance has entries of its own for the same address.
        WMM::InstanceScope scope(3);
        // The address is the same as before but the current instance is not, and lookups go by
        // both.
        EXPECT_FALSE(docLoader->isInCache("a.png"));
        // Cleared so that the check below can only be met by a fetch made for this instance.
        test.network.requested.clear();
        // Requested directly and given no client, which makes this copy the unused one in the
        // checks that follow.
        CachedImage* second = docLoader->requestImage("a.png");
        ASSERT_TRUE(second);
        EXPECT_NE(second, static_cast<CachedResource*>(first));
        EXPECT_EQ(second->instance(), 3);
        test.network.serveAll();
        EXPECT_TRUE(test.network.wasRequested("http://c.test/a.png"));
        EXPECT_TRUE(docLoader->isInCache("a.png"));
    }
    unsigned unusedSize = memoryCache->resourceForURL("http://c.test/a.png") ? 0 : 0;
    {
        WMM::InstanceScope scope(3);
        // Looked up inside the scope, as outside it the same address finds the first instance's
        // entry.
        unusedSize = memoryCache->resourceForURL("http://c.test/a.png")->size();
    }
    EXPECT_EQ(unusedSize, png.size());
    // The instance-3 copy has no clients: it is purgeable; the one in use is not.
    EXPECT_EQ(memoryCache->purgeableCount(1000000), unusedSize);
    // A limit of one byte still counts the whole entry, since an entry can only go as a whole.
    EXPECT_EQ(memoryCache->purgeableCount(1), unusedSize);
    EXPECT_EQ(memoryCache->evictAllUnused(), unusedSize);
    // Evicting the unused copy leaves the page's own entry alone, although the address is the
    // same.
    EXPECT_TRUE(memoryCache->resourceForURL("http://c.test/a.png"));
    {
        WMM::InstanceScope scope(3);
        EXPECT_FALSE(memoryCache->resourceForURL("http://c.test/a.png"));
    }
    // Once the page lets go, its image is unused and goes too.
    test.mainFrame->loader()->load(ResourceRequest(KURL("about:blank")));
    test.serveAll();
    // Asking for one byte frees the full 24 of the image.
    EXPECT_EQ(memoryCache->evictUnusedBytes(1, false), png.size());
    EXPECT_FALSE(memoryCache->resourceForURL("http://c.test/a.png"));
}

// Logs its name when it runs and can then remove another timer. The id is held by pointer and read
// only at that moment, so the variable has to outlive the action.
class CountingAction : public ScheduledAction {
public:
    CountingAction(std::vector<std::string>& log, const char* name, DOMWindow* window = nullptr, int* stopId = nullptr)
        : m_log(log)
        , m_name(name)
        , m_window(window)
        , m_stopId(stopId)
    {
    }
    void execute(Frame*) override
    {
        m_log.push_back(m_name);
        if (m_window && m_stopId)
            m_window->removeTimeout(*m_stopId);
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    DOMWindow* m_window;
    int* m_stopId;
};

TEST(EngineDOMWindow, TimeoutsIntervalsAndClearingWithTheDocument)
{
    TestPage test;
    test.network.fixtures["http://w.test/"] = { "text/html", "<p>x" };
    test.loadAndServe("http://w.test/");
    DOMWindow* window = test.mainFrame->domWindow();
    std::vector<std::string> log;
    int intervalId = 0;
    // Delays are in milliseconds, and the last argument tells a single timeout (true) from a
    // repeating interval (false). The late one is installed first to show that the due time sets
    // the order.
    window->installTimeout(std::make_unique<CountingAction>(log, "late"), 300, true);
    window->installTimeout(std::make_unique<CountingAction>(log, "early"), 100, true);
    intervalId = window->installTimeout(std::make_unique<CountingAction>(log, "tick"), 120, false);
    int cancelled = window->installTimeout(std::make_unique<CountingAction>(log, "never"), 50, true);
    window->removeTimeout(cancelled);
    test.timer.advance(0.25);
    // After 250 ms early has run at 100 and tick at 120 and 240. The timeout for 300 is still
    // waiting, and the removed one never ran.
    EXPECT_EQ(log, (std::vector<std::string> { "early", "tick", "tick" }));
    // An interval that stops itself from its own action.
    window->installTimeout(std::make_unique<CountingAction>(log, "stop", window, &intervalId), 10, true);
    // The clock goes from 250 to 350 ms. The stop action runs at 260 and removes the interval
    // before its next turn at 360, then late runs at 300, which leaves no timer.
    test.timer.advance(0.1);
    EXPECT_EQ(log.back(), "late");
    EXPECT_EQ(window->timerCount(), 0u);

    window->installTimeout(std::make_unique<CountingAction>(log, "old page"), 100, true);
    // Loads the page again while the timeout still has 100 ms to go. A timer belongs to its
    // document, so it has to go with the old one.
    test.loadAndServe("http://w.test/");
    size_t before = log.size();
    test.timer.advance(1);
    EXPECT_EQ(log.size(), before);
}

// The hook is a plain function pointer, so the element it answers with is kept in a static that
// the test changes to move the mouse.
static Element* s_elementAtPoint = nullptr;
// The coordinates are ignored; the fixed point 5,5 of the mouse events has no meaning here.
static Element* elementAtPoint(Document*, int, int) { return s_elementAtPoint; }

TEST(EngineEventHandler, PressAndReleaseGiveHoverActiveFocusAndLinkClicks)
{
    TestPage test;
    test.network.fixtures["http://e.test/"] = { "text/html", "<a id=l href=next.html><span id=s>go</span></a><input id=i><p id=p>text" };
    test.loadAndServe("http://e.test/");
    Document* document = test.document();
    Document::setElementFromPointFunction(elementAtPoint);
    test.mainClient.navigationPolicy = TestFrameLoaderClient::Ignore;
    EventHandler* handler = test.mainFrame->eventHandler();
    auto mouse = [](MouseEventType type) { return PlatformMouseEvent(IntPoint(5, 5), IntPoint(5, 5), LeftButton, type, 1); };

    s_elementAtPoint = document->getElementById("s");
    handler->handleMouseMoveEvent(mouse(MouseEventMoved));
    // The mouse is over the span, and the link counts as hovered because it contains it.
    EXPECT_TRUE(document->getElementById("l")->hovered());
    handler->handleMousePressEvent(mouse(MouseEventPressed));
    EXPECT_TRUE(document->getElementById("l")->active());
    // The span cannot take the focus, so it goes to the link around it.
    EXPECT_EQ(document->focusedNode(), document->getElementById("l"));
    // Counted between press and release, so the test shows that the release is what follows the
    // link.
    size_t before = test.mainClient.navigationRequests.size();
    handler->handleMouseReleaseEvent(mouse(MouseEventReleased));
    EXPECT_FALSE(document->getElementById("l")->active());
    ASSERT_EQ(test.mainClient.navigationRequests.size(), before + 1);
    EXPECT_EQ(test.mainClient.navigationRequests.back().url().string(), "http://e.test/next.html");

    // Pressed on the link, released elsewhere: no click.
    handler->handleMousePressEvent(mouse(MouseEventPressed));
    s_elementAtPoint = document->getElementById("p");
    handler->handleMouseReleaseEvent(mouse(MouseEventReleased));
    // Still the one request from the first click.
    EXPECT_EQ(test.mainClient.navigationRequests.size(), before + 1);
    handler->handleMouseMoveEvent(mouse(MouseEventMoved));
    EXPECT_FALSE(document->getElementById("l")->hovered());
    EXPECT_EQ(document->hoverNode(), document->getElementById("p"));

    s_elementAtPoint = document->getElementById("i");
    handler->handleMousePressEvent(mouse(MouseEventPressed));
    EXPECT_EQ(document->focusedNode(), document->getElementById("i"));
    s_elementAtPoint = document->getElementById("p");
    handler->handleMousePressEvent(mouse(MouseEventPressed));
    // Pressing on something that cannot take the focus clears it from the input.
    EXPECT_FALSE(document->focusedNode());
    // Without the hook the render step answers: nothing lies outside the contents.
    Document::setElementFromPointFunction(nullptr);
    // The hook is set for all documents, so it is removed here before other tests run.
    EXPECT_FALSE(document->elementFromPoint(-1, -1));
}
