/*
 * Runs scripts against small pages and checks both sides of the binding: the text a script gives
 * back, and the native document, chrome or host object it should have changed. A test loads markup
 * first, since that sets up the document and its window, and then runs further scripts in that
 * same window. Globals therefore carry over from one call to the next until another page is
 * loaded. Some tests instead put scripts in the markup, to see when they run and where their
 * writes land.
 */
#include "engine/bindings/JSHostObject.h"
#include "engine/dom/Document.h"
#include "engine/html/HTMLElement.h"
#include "engine/html/HTMLTokenizer.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "tests/bindings/ScriptFixture.h"
#include "tests/engine/support/DOMDump.h"
#include <duktape.h>

#include <gtest/gtest.h>

using namespace WebCore;
using namespace BindingsTest;

namespace {

const char* const listPage = "<html><head><title>Start</title></head><body><ul id=list><li id=a class=x>one</li><li id=b>two</li></ul></body></html>";

// One script with the two results it must have. The value is that of the script's last expression,
// as text; the body is a dump in which each level is indented by two spaces and text nodes stand
// in quotes.
struct DOMCase {
    const char* name;
    const char* script;
    const char* value; // what the script gives
    const char* body; // the body's tree afterwards
};

} // namespace

TEST(ScriptDOM, ScriptsChangeTheDocumentTree)
{
    const DOMCase cases[] = {
        { "append", "var li = document.createElement('li'); li.id = 'c'; li.appendChild(document.createTextNode('three'));"
                    "document.getElementById('list').appendChild(li).id",
            "c",
            "<ul id=\"list\">\n  <li id=\"a\" class=\"x\">\n    \"one\"\n  <li id=\"b\">\n    \"two\"\n  <li id=\"c\">\n    \"three\"\n" },
        { "remove", "var b = document.getElementById('b'); b.parentNode.removeChild(b); document.getElementById('b') === null",
            "true",
            "<ul id=\"list\">\n  <li id=\"a\" class=\"x\">\n    \"one\"\n" },
        { "insert before", "var l = document.getElementById('list'); l.insertBefore(document.createElement('li'), l.firstChild).tagName",
            "LI",
            "<ul id=\"list\">\n  <li>\n  <li id=\"a\" class=\"x\">\n    \"one\"\n  <li id=\"b\">\n    \"two\"\n" },
        { "class and attributes", "var a = document.getElementById('a'); a.className = 'y z'; a.setAttribute('title', 'T'); a.getAttribute('class') + '|' + a.getAttribute('missing')",
            "y z|null",
            "<ul id=\"list\">\n  <li id=\"a\" class=\"y z\" title=\"T\">\n    \"one\"\n  <li id=\"b\">\n    \"two\"\n" },
        { "text content", "document.getElementById('b').textContent = 'deux'; document.getElementById('list').textContent",
            "onedeux",
            "<ul id=\"list\">\n  <li id=\"a\" class=\"x\">\n    \"one\"\n  <li id=\"b\">\n    \"deux\"\n" },
        { "a node moved is taken out of its old place", "var l = document.getElementById('list'); l.appendChild(document.getElementById('a')); l.lastChild.id",
            "a",
            "<ul id=\"list\">\n  <li id=\"b\">\n    \"two\"\n  <li id=\"a\" class=\"x\">\n    \"one\"\n" },
        { "a failed DOM call is an exception and changes nothing", "try { document.body.appendChild(document.body.parentNode); 'no' } catch (e) { 'caught' }",
            "caught",
            "<ul id=\"list\">\n  <li id=\"a\" class=\"x\">\n    \"one\"\n  <li id=\"b\">\n    \"two\"\n" },
    };
    for (const DOMCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own page, so an element added or removed by one script can't alter
        // the tree the next one expects.
        ScriptPage page;
        page.loadHTML(listPage);
        ASSERT_TRUE(page.document());
        ScriptValue result = page.run(c.script);
        // The kind is checked before the text because an exception carries text as well; here that
        // text is printed as the reason for the failure.
        EXPECT_EQ(result.kind(), ScriptValue::Value) << result.text().utf8().toStdString();
        EXPECT_EQ(result.text().utf8().toStdString(), c.value);
        EXPECT_EQ(EngineTest::dumpTree(page.document()->body()), c.body);
    }
}

TEST(ScriptDOM, TitleAndGlobalsPersistAcrossScriptsOfOneDocument)
{
    ScriptPage page;
    page.loadHTML(listPage);
    EXPECT_EQ(page.value("document.title"), "Start");
    // A top-level var becomes a property of window, which is how window.kept gives 41 here and a
    // separate script below can still reach kept.
    EXPECT_EQ(page.value("document.title = 'Changed'; var kept = 41; window.kept"), "41");
    EXPECT_EQ(page.document()->title(), "Changed");
    EXPECT_EQ(page.value("kept + 1"), "42");
    EXPECT_EQ(page.value("JSON.stringify({a: [1, 'x']})"), "{\"a\":[1,\"x\"]}");

    // A new document gets a fresh window.
    page.loadHTML("<p>next</p>");
    EXPECT_EQ(page.value("typeof kept"), "undefined");
}

TEST(ScriptDOM, AlertConfirmAndPromptReachTheChromeAndTheScriptGoesOnWithTheAnswer)
{
    ScriptPage page;
    page.loadHTML(listPage);
    for (bool answer : { true, false }) {
        // The chrome adds to this list on every call, so without clearing it the second round
        // would also hold the three entries of the first.
        page.chrome.asked.clear();
        page.chrome.confirmAnswer = answer;
        page.chrome.promptAnswer = "Ann";
        // The prompt is shown whatever confirm gives, so the list of questions is the same in both
        // rounds and only the title depends on the answer: "yes Ann" for true, "no" for false.
        std::string value = page.value("alert('hi'); var ok = confirm('go?'); var who = prompt('name', 'x');"
                                       "document.title = ok ? 'yes ' + who : 'no'; document.title");
        EXPECT_EQ(value, answer ? "yes Ann" : "no");
        EXPECT_EQ(page.chrome.asked, (std::vector<std::string> { "alert hi", "confirm go?", "prompt name|x" }));
    }
}

TEST(ScriptDOM, ErrorsAndDisabledScripts)
{
    ScriptPage page;
    page.loadHTML(listPage);
    // An empty source counts as an error too, not as a script that gives undefined. A thrown Error
    // is reported by its message alone, so "own" comes without the name of its type.
    struct {
        const char* source;
        const char* text;
    } errors[] = {
        { "", "Source data is Empty" },
        { "var = ;", "Parse error" },
        { "undefinedFunction()", "identifier 'undefinedFunction' undefined" },
        { "throw new Error('own')", "own" },
    };
    for (const auto& e : errors) {
        ScriptValue result = page.run(e.source);
        EXPECT_TRUE(result.isException()) << e.source;
        EXPECT_EQ(result.text().utf8().toStdString(), e.text) << e.source;
    }
    // The page stays usable after an error.
    EXPECT_EQ(page.value("1 + 1"), "2");

    // The setting takes effect on a page that is already loaded. A script refused this way has not
    // run at all, which is why the title is still the one from the markup.
    page.page->settings()->setJavaScriptEnabled(false);
    EXPECT_FALSE(page.script()->isEnabled());
    EXPECT_FALSE(page.run("document.title = 'x'").ran());
    EXPECT_EQ(page.document()->title(), "Start");
}

TEST(ScriptDOM, PageScriptsRunInDocumentOrderAndWriteRightAfterThemselves)
{
    ScriptPage page;
    // The deferred script stands first in the body but must wait until the last paragraph exists.
    // The plain script runs at its place, finds no such paragraph and writes markup holding a
    // script, which runs in turn and writes once more.
    page.loadHTML("<html><head><script>var order = ['head'];</script></head><body>"
                  "<p id=first>1</p>"
                  "<script defer>order.push('deferred:' + document.getElementById('last').textContent);</script>"
                  "<script>order.push('body:' + (document.getElementById('last') === null));"
                  "document.write('<b id=w>written</b><script>order.push(\"nested\"); document.write(\"<i>inner</i>\")</scr' + 'ipt>');</script>"
                  "<p id=last>2</p></body></html>");
    EXPECT_EQ(page.value("order.join(',')"), "head,body:true,nested,deferred:2");
    // Both writes land directly after the script that made them: the b and the nested script
    // follow the plain one, and the i follows the nested one. All of them come before the last
    // paragraph, which was still unread input at that time.
    EXPECT_EQ(EngineTest::dumpTree(page.document()->body()),
        "<p id=\"first\">\n  \"1\"\n<script defer=\"\">\n  \"order.push('deferred:' + document.getElementById('last').textContent);\"\n"
        "<script>\n  \"order.push('body:' + (document.getElementById('last') === null));document.write('<b id=w>written</b><script>order.push(\"nested\"); document.write(\"<i>inner</i>\")</scr' + 'ipt>');\"\n"
        "<b id=\"w\">\n  \"written\"\n<script>\n  \"order.push(\"nested\"); document.write(\"<i>inner</i>\")\"\n<i>\n  \"inner\"\n"
        "<p id=\"last\">\n  \"2\"\n");
}

TEST(ScriptDOM, InnerHTMLReadsAndReplacesMarkup)
{
    ScriptPage page;
    page.loadHTML(listPage);
    EXPECT_EQ(page.value("document.getElementById('list').innerHTML"), "<li id=\"a\" class=\"x\">one</li><li id=\"b\">two</li>");
    // Entities are decoded when the markup is set and written again when it is read, so the string
    // comes back equal to the one assigned. The dump below shows the decoded form, with a bare
    // ampersand in the text and a bare quote in the title.
    EXPECT_EQ(page.value("var l = document.getElementById('list'); l.innerHTML = '<li>x &amp; y<br></li><li title=\"q&quot;\">z</li>'; l.innerHTML"),
        "<li>x &amp; y<br></li><li title=\"q&quot;\">z</li>");
    EXPECT_EQ(EngineTest::dumpTree(page.document()->body()), "<ul id=\"list\">\n  <li>\n    \"x & y\"\n    <br>\n  <li title=\"q\"\">\n    \"z\"\n");
}

TEST(ScriptDOM, MarkupThatWritesItselfStopsAtTheDepthLimit)
{
    ScriptPage page;
    // While a script runs it is the last child of the body, so its text is that of the script
    // itself and each copy writes another. The var doesn't reset n, because redeclaring an
    // existing global keeps its value; the "|| 0" serves the first run only.
    page.loadHTML("<body><script>var n = (window.n || 0) + 1; window.n = n;"
                  "document.write('<script>' + document.body.lastChild.textContent + '</scr' + 'ipt>');</script></body>");
    // The script in the page runs outside any write and counts as one. Each permitted level of
    // writing adds one more run, so a limit of 3 would give 4.
    EXPECT_EQ(page.value("n"), std::to_string(HTMLTokenizer::maximumWriteDepth + 1));
}

namespace {

// The native state behind the script object. Scripts reach it only through the getter and setter
// functions below, which find it by the data pointer given to define.
struct Widget {
    std::string label = "start";
    int reads = 0;
};

// A getter in the Duktape calling form: it leaves its result on top of the stack and returns 1 to
// say that there is one.
duk_ret_t widgetLabel(duk_context* context)
{
    auto* widget = static_cast<Widget*>(JSHostObject::hostData(context));
    ++widget->reads;
    duk_push_string(context, widget->label.c_str());
    return 1;
}

// The assigned value is argument 0 and is turned into a string whatever its type. Returning 0
// means that no result was pushed.
duk_ret_t setWidgetLabel(duk_context* context)
{
    static_cast<Widget*>(JSHostObject::hostData(context))->label = duk_safe_to_string(context, 0);
    return 0;
}

duk_ret_t widgetVersion(duk_context* context)
{
    duk_push_int(context, 3);
    return 1;
}

} // namespace

TEST(ScriptHostObjects, PropertiesKeepTheirAttributes)
{
    ScriptPage page;
    page.loadHTML(listPage);
    Widget widget;
    const JSHostObject::Property properties[] = {
        { "label", JSHostObject::None, widgetLabel, setWidgetLabel },
        { "version", JSHostObject::ReadOnly | JSHostObject::DontDelete, widgetVersion, nullptr },
        { "hidden", JSHostObject::DontEnum, widgetVersion, nullptr },
    };
    // The count must match the array above. The attributes given here belong to the name widget on
    // the window, apart from those of the single properties.
    ASSERT_TRUE(JSHostObject::define(page.script(), "widget", properties, 3, &widget, JSHostObject::ReadOnly | JSHostObject::DontDelete));
    EXPECT_EQ(page.value("widget.label = 'set'; widget.label"), "set");
    EXPECT_EQ(widget.label, "set");
    // Writing to a read-only property is ignored without an exception in non-strict code, so the
    // script goes on and reads 3 again.
    EXPECT_EQ(page.value("widget.version = 9; widget.version"), "3");
    // "hidden" is left out because it is marked DontEnum. This has to come before label is deleted
    // below, since label is still expected in the list.
    EXPECT_EQ(page.value("Object.keys(widget).join(',')"), "label,version");
    EXPECT_EQ(page.value("delete widget.version"), "false");
    EXPECT_EQ(page.value("delete widget.label; typeof widget.label"), "undefined");
    EXPECT_EQ(page.value("widget = null; delete window.widget; typeof widget"), "object");
}

TEST(ScriptDOM, LongListsGoOnInNewListsOfAtMostAHundredItems)
{
    std::string html = "<body><ul id=long>";
    // The items have no end tags; each new li closes the one before it. Their texts count from 0,
    // so the item with text "100" is the hundred-and-first.
    for (int i = 0; i < 250; ++i)
        html += "<li>" + std::to_string(i);
    html += "</ul><p id=after>after</p><ol>";
    for (int i = 0; i < 150; ++i)
        html += "<li>" + std::to_string(i);
    html += "</ol></body>";
    ScriptPage page;
    page.loadHTML(html);
    // For each child of the body the script gives its tag name, its number of child nodes and its
    // id. 250 items become lists of 100, 100 and 50, and only the first keeps the id. The ol stays
    // whole at 150, and the paragraph's one child is its text.
    EXPECT_EQ(page.value("var b = document.body, counts = []; for (var n = b.firstChild; n; n = n.nextSibling) {"
                         " var c = 0; for (var li = n.firstChild; li; li = li.nextSibling) ++c; counts.push(n.tagName + c + (n.id ? '#' + n.id : '')); }"
                         "counts.join(' ')"),
        "UL100#long UL100 UL50 P1#after OL150");
    EXPECT_EQ(page.value("document.body.firstChild.nextSibling.firstChild.textContent"), "100");
}

TEST(ScriptDOM, CollectionsAndFormControls)
{
    ScriptPage page;
    page.loadHTML("<body><form id=f><input id=t value=old><input id=c type=checkbox><textarea id=a>text</textarea></form>"
                  "<a href=x.html>x</a><a name=n>not a link</a><img src=i.png><p id=p><b>1</b> <i>2</i></p></body>");
    // The 13 elements are html, head, body, form, two inputs, textarea, two anchors, img, p, b and
    // i; the head is there although the markup has none. An anchor without href is not among the
    // links, and children passes over the space between b and i. The cases run in order on one
    // page, so the checkbox is already checked when it is clicked.
    struct {
        const char* script;
        const char* value;
    } cases[] = {
        { "document.getElementsByTagName('input').length + ' ' + document.getElementsByTagName('*').length", "2 13" },
        { "document.forms.length + ' ' + document.forms[0].id + ' ' + document.links.length + ' ' + document.images.length", "1 f 1 1" },
        { "document.getElementById('p').children.map(function (e) { return e.tagName; }).join(',')", "B,I" },
        { "var t = document.getElementById('t'); var before = t.value; t.value = 'new'; before + '>' + t.value", "old>new" },
        { "var a = document.getElementById('a'); a.value = 'changed'; a.value", "changed" },
        { "var c = document.getElementById('c'); var was = c.checked; c.checked = true; was + '>' + c.checked", "false>true" },
        { "var n = 0; var b = document.getElementById('c'); b.addEventListener('click', function () { ++n; }); b.click(); b.click(); n", "2" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(page.value(c.script), c.value) << c.script;
    // Focus set by a script must show in the document's own record, so this is checked natively.
    page.run("document.getElementById('t').focus()");
    EXPECT_EQ(page.document()->focusedNode(), page.document()->getElementById(AtomicString("t")));
}

TEST(ScriptDOM, StyleChangesWriteTheStyleAttribute)
{
    ScriptPage page;
    page.loadHTML("<body><p id=p style='color: red; margin-left: 2px'>x</p></body>");
    // Script names such as marginLeft stand for the hyphenated properties, and a property that was
    // not declared reads as an empty string. The variable s stays in use in the calls below.
    EXPECT_EQ(page.value("var s = document.getElementById('p').style; s.color + '|' + s.marginLeft + '|' + s.display"), "red|2px|");
    // Setting an empty string removes the declaration. A changed property keeps its place and a
    // new one goes to the end, so color stays ahead of font-size.
    EXPECT_EQ(page.value("s.color = 'blue'; s.fontSize = '12px'; s.marginLeft = ''; s.cssText"), "color: blue; font-size: 12px;");
    EXPECT_EQ(page.document()->getElementById(AtomicString("p"))->getAttribute(String("style")).string().utf8().toStdString(), "color: blue; font-size: 12px;");
    // Setting cssText replaces the whole declaration, and the value is read through a newly
    // fetched style to show that it reached the element.
    EXPECT_EQ(page.value("s.cssText = 'display: none'; document.getElementById('p').style.display"), "none");
}
