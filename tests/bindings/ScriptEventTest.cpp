/*
 * Drives whole pages from the outside and compares what their scripts recorded. Each test builds a
 * ScriptPage, loads markup, feeds it input or source and reads the result back as one string.
 * Nothing moves by itself: timers fire when page.timer is run or advanced and responses arrive
 * when page.network serves them, so the order of those calls decides what a script has seen.
 */
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/EventHandler.h"
#include "engine/page/Frame.h"
#include "engine/platform/PlatformKeyboardEvent.h"
#include "engine/platform/PlatformMouseEvent.h"
#include "tests/bindings/ScriptFixture.h"

#include <gtest/gtest.h>

using namespace WebCore;
using namespace BindingsTest;

namespace {

// Borrowed from the page's document, so it is valid only while that document lives; the test sets
// it before a click and clears it afterwards.
Element* s_pointed = nullptr;

Element* pointedElement(Document*, int, int) { return s_pointed; }

void clickAt(Frame* frame)
{
    IntPoint point(5, 5);
    frame->eventHandler()->handleMousePressEvent(PlatformMouseEvent(point, point, LeftButton, MouseEventPressed, 1));
    frame->eventHandler()->handleMouseReleaseEvent(PlatformMouseEvent(point, point, LeftButton, MouseEventReleased, 1));
}

// The listener reads window.stop at each click, so the same page can first block the link and
// later follow it. onload may use log because it runs after the script has made it.
const char* const eventPage = "<html><body onload=\"log.push('load ' + document.getElementById('img').id)\">"
                              "<a id=go href=next.html>next</a><input id=field><img id=img src=dot.png>"
                              "<script>var log = [];"
                              "document.getElementById('go').addEventListener('click', function (e) {"
                              "  log.push(e.type + ' ' + this.id + ' ' + e.target.id); if (window.stop) e.preventDefault(); }, false);"
                              "document.getElementById('field').onkeydown = function (e) { log.push('key ' + e.type); };"
                              "</script></body></html>";

} // namespace

TEST(ScriptEvents, PointerAndKeyInputReachListenersAndPreventDefaultStopsALink)
{
    ScriptPage page;
    page.network.fixtures["http://site.test/dot.png"] = { "image/png", "not really a png" };
    page.network.fixtures["http://site.test/next.html"] = { "text/html", "<p>next</p>" };
    page.loadHTML(eventPage);
    EXPECT_EQ(page.value("log.join('|')"), "load img");

    Document::setElementFromPointFunction(pointedElement);
    s_pointed = page.document()->getElementById(AtomicString("go"));
    page.run("window.stop = true");
    clickAt(page.frame);
    // Gives a navigation that was wrongly started the chance to reach the network; without these
    // turns the check below would pass for nothing.
    page.timer.runDue();
    page.network.serveAll();
    EXPECT_FALSE(page.network.wasRequested("http://site.test/next.html"));
    EXPECT_EQ(page.value("log.join('|')"), "load img|click go go");

    // Key events go to the focused node, so the field takes focus before the key is sent.
    page.document()->setFocusedNode(page.document()->getElementById(AtomicString("field")));
    page.frame->eventHandler()->keyEvent(PlatformKeyboardEvent(PlatformKeyboardEvent::KeyDown, "a", "U+0041", 65));
    EXPECT_EQ(page.value("log.join('|')"), "load img|click go go|key keydown");

    page.run("window.stop = false");
    clickAt(page.frame);
    Document::setElementFromPointFunction(nullptr);
    s_pointed = nullptr;
    // A navigation needs alternating turns, timers to start scheduled work and the network to
    // answer it; five rounds bound the wait.
    for (int i = 0; i < 5; ++i) {
        page.timer.runDue();
        page.network.serveAll();
    }
    EXPECT_TRUE(page.network.wasRequested("http://site.test/next.html"));
    EXPECT_EQ(page.document()->url().string(), "http://site.test/next.html");
}

TEST(ScriptEvents, TimersRunOnTheVirtualClock)
{
    ScriptPage page;
    page.loadHTML("<p id=p>0</p>");
    // Two timers share the 100 ms mark, one is cancelled before its 50 ms, and one takes its code
    // as a string at 250 ms.
    page.run("var fired = []; setTimeout(function () { fired.push('once'); }, 100);"
             "var n = 0; var every = setInterval(function () { if (++n == 3) clearInterval(every); fired.push('tick' + n); }, 100);"
             "var gone = setTimeout('fired.push(\"cleared\")', 50); clearTimeout(gone); setTimeout('fired.push(\"code\")', 250);");
    page.timer.advance(0.09);
    EXPECT_EQ(page.value("fired.join(',')"), "");
    // The clock now stands at 110 ms: both 100 ms timers have fired, in the order they were set.
    page.timer.advance(0.02);
    EXPECT_EQ(page.value("fired.join(',')"), "once,tick1");
    // At 610 ms the interval has fired at 200 and 300 with the string timer between them at 250.
    // The callback clears its own interval when n reaches 3 and still finishes, so tick3 is
    // recorded.
    page.timer.advance(0.5);
    EXPECT_EQ(page.value("fired.join(',')"), "once,tick1,tick2,code,tick3");
    page.timer.advance(1);
    EXPECT_EQ(page.value("n"), "3");
}

TEST(ScriptEvents, LocationCookieHistoryNavigatorAndScreen)
{
    ScriptPage page;
    page.network.fixtures["http://site.test/other.html"] = { "text/html", "<p>other</p>" };
    page.loadHTML("<p>start</p>");
    EXPECT_EQ(page.value("location.href + ' ' + document.location.href"), "http://site.test/ http://site.test/");
    EXPECT_EQ(page.value("document.cookie = 'theme=dark'; document.cookie"), "theme=dark");
    EXPECT_EQ(page.network.cookieJar["site.test"], "theme=dark");
    EXPECT_EQ(page.value("typeof navigator.userAgent + ' ' + navigator.cookieEnabled + ' ' + history.length + ' ' + typeof screen.width"), "string true 1 number");

    // The relative address is resolved against the page, and the navigation is only scheduled
    // here; the rounds below carry it out.
    page.run("location.href = 'other.html'");
    for (int i = 0; i < 5; ++i) {
        page.timer.runDue();
        page.network.serveAll();
    }
    EXPECT_EQ(page.document()->url().string(), "http://site.test/other.html");
    EXPECT_EQ(page.value("location.href"), "http://site.test/other.html");
}

TEST(ScriptEvents, XMLHttpRequestIsAsynchronousAndSameOriginOnly)
{
    ScriptPage page;
    page.network.fixtures["http://site.test/data.json"] = { "application/json", "{\"n\": 7, \"s\": \"\xC3\xA9\"}", "utf-8" };
    page.loadHTML("<p>xhr</p>");
    // The handler is attached after open, so state 1 is not recorded: the list is still empty when
    // the script returns and readyState reads 1, giving '|1'. Only serveAll brings states 2, 3 and
    // 4.
    EXPECT_EQ(page.value("var states = []; var r = new XMLHttpRequest(); r.open('GET', 'data.json');"
                         "r.onreadystatechange = function () { states.push(this.readyState); };"
                         "r.onload = function () { var d = JSON.parse(this.responseText); document.title = this.status + ' ' + d.n + d.s + ' ' + this.getResponseHeader('x-none'); };"
                         "r.send(); states.join(',') + '|' + r.readyState"),
        "|1");
    page.network.serveAll();
    page.timer.runDue();
    EXPECT_EQ(page.document()->title().utf8().toStdString(), "200 7\xC3\xA9 null");
    EXPECT_EQ(page.value("states.join(',')"), "2,3,4");
    EXPECT_TRUE(page.network.wasRequested("http://site.test/data.json"));

    // The first three differ from the page's origin in one part each: host, scheme, port.
    struct {
        const char* script;
        const char* error;
    } refused[] = {
        { "new XMLHttpRequest().open('GET', 'http://other.test/data.json')", "SecurityError: not the page's origin" },
        { "new XMLHttpRequest().open('GET', 'https://site.test/data.json')", "SecurityError: not the page's origin" },
        { "new XMLHttpRequest().open('GET', 'http://site.test:8080/data.json')", "SecurityError: not the page's origin" },
        { "new XMLHttpRequest().open('GET', 'data.json', false)", "NotSupportedError: synchronous requests are not supported" },
        { "new XMLHttpRequest().send()", "InvalidStateError: the request cannot be sent" },
    };
    size_t requests = page.network.requests.size();
    for (const auto& r : refused) {
        ScriptValue result = page.run(r.script);
        EXPECT_TRUE(result.isException()) << r.script;
        EXPECT_EQ(result.text().utf8().toStdString(), r.error) << r.script;
    }
    EXPECT_EQ(page.network.requests.size(), requests);
}

TEST(ScriptEvents, ListenersAreRemovedByTheFunctionTypeAndPhaseTheyWereAddedWith)
{
    ScriptPage page;
    page.loadHTML("<body><button id=b>b</button></body>");
    // First click: c runs before a, though added later, because it listens in the capture phase; a
    // was added twice but runs once; once removes itself during the dispatch. The next three
    // removals miss, by a new function with the same text, the wrong phase and the wrong type, so
    // c and a run again. The last two match and the third click adds nothing.
    EXPECT_EQ(page.value("var el = document.getElementById('b'), log = [];"
                         "function a() { log.push('a'); } function c() { log.push('c'); }"
                         "function once() { log.push('once'); el.removeEventListener('click', once, false); }"
                         "el.addEventListener('click', a, false); el.addEventListener('click', a, false);"
                         "el.addEventListener('click', c, true); el.addEventListener('click', once, false);"
                         "el.click(); log.push('|');"
                         "el.removeEventListener('click', function () { log.push('a'); }, false);"
                         "el.removeEventListener('click', c, false); el.removeEventListener('focus', a, false);"
                         "el.click(); log.push('|');"
                         "el.removeEventListener('click', a, false); el.removeEventListener('click', c, true);"
                         "el.click(); log.join(',')"),
        "c,a,once,|,c,a,|");
}
