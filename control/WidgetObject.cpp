/*
 * Exposes host services to page scripts by mapping static tables of names and native functions
 * onto script objects. install() defines the feed function in the frame it is given and, when
 * mayUseDeviceServices() agrees, the `widget` tree with its addEventListener. The frame travels
 * along as the data pointer, so a later script call arrives with it, finds the chrome client
 * through the frame's page and forwards its arguments as text or integers. The client is looked up
 * anew on each call and not kept, because a frame can lose its page while its scripts still hold
 * these functions.
 */
#include "control/WidgetObject.h"

#include "control/WebControl.h"
#include "control/WebCoreSupport/WebChromeClient.h"
#include "engine/bindings/JSHostObject.h"
#include "engine/bindings/ScriptController.h"
#include "engine/dom/Document.h"
#include "engine/page/Chrome.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "engine/page/Page.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"

using namespace WebCore;
using JSHostObject::Value;

namespace WebControl {

namespace {

    // The chrome client of the frame's page; null once the frame has left its page.
    WebChromeClient* chromeOf(void* data)
    {
        // data is the Frame that install() passed with the tables, so a table may only be
        // installed with a Frame pointer as its data.
        Page* page = static_cast<Frame*>(data)->page();
        if (!page || !page->chrome())
            return nullptr;
        // The cast has no run-time check: it relies on the page's chrome client being a
        // WebChromeClient.
        return static_cast<WebChromeClient*>(page->chrome()->client());
    }

    // A missing argument becomes an empty string, so the client gets a valid pointer and not null.
    // The returned string is a temporary: its c_str() holds until the end of the calling
    // statement, and text needed longer has to be copied.
    std::string argument(const Vector<String>& arguments, size_t index) { return index < arguments.size() ? arguments[index].utf8String() : std::string(); }
    // A missing number counts as 0: resizeWindow(320) forwards 320 and 0.
    int32_t integerArgument(const Vector<String>& arguments, size_t index) { return index < arguments.size() ? arguments[index].toInt() : 0; }

    // A script string of a platform string the host handed over (null gives null), which is
    // then freed.
    Value takeText(intptr_t text)
    {
        if (!text)
            return Value::null();
        // The script value has to be built before the block is freed, since the text is read from
        // it.
        Value value = Value::text(String::fromUTF8(reinterpret_cast<const char*>(text)));
        // Ownership ends here, so only text that the caller must free may be passed in.
        // getLanguage() gets text the host keeps and therefore builds its value itself.
        QVBalMemFree(reinterpret_cast<void*>(text));
        return value;
    }

// Defines one function with the signature the tables need; the body can use chrome, which is not
// null there, and arguments. Braces do not shield commas from the preprocessor, so a comma in the
// body has to stand inside parentheses: a declaration such as int a, b; would be split into a
// third macro argument. The cast to void keeps bodies that read no argument free of an
// unused-parameter warning.
#define WIDGET_METHOD(name, body)                           \
    Value name(void* data, const Vector<String>& arguments) \
    {                                                       \
        WebChromeClient* chrome = chromeOf(data);           \
        if (!chrome)                                        \
            return Value::undefined();                      \
        (void)arguments;                                    \
        body                                                \
    }

    // The fixed true in these methods says that a chrome client was there to take the call; it
    // carries no result from the host. maximizeWindow differs: it returns the client's own answer.
    WIDGET_METHOD(setPreferenceForKey, {
        chrome->setPreferenceForKey(argument(arguments, 0).c_str(), argument(arguments, 1).c_str());
        return Value::boolean(true);
    })
    WIDGET_METHOD(preferenceForKey, { return takeText(chrome->preferenceForKey(argument(arguments, 0).c_str())); })
    WIDGET_METHOD(openURL, {
        chrome->openURL(argument(arguments, 0).c_str());
        return Value::boolean(true);
    })
    WIDGET_METHOD(maximizeWindow, { return Value::boolean(chrome->maximizeWindow(argument(arguments, 0).c_str())); })
    WIDGET_METHOD(resizeWindow, {
        chrome->resizeWindow(integerArgument(arguments, 0), integerArgument(arguments, 1));
        return Value::boolean(true);
    })
    WIDGET_METHOD(setScroll, {
        chrome->setScroll(integerArgument(arguments, 0));
        return Value::boolean(true);
    })
    WIDGET_METHOD(checkIdleStatus, { return takeText(chrome->widgetValue(33)); })
    WIDGET_METHOD(getCurrentDirection, { return takeText(chrome->widgetValue(36)); })
    WIDGET_METHOD(getWidgetInfo, { return takeText(chrome->widgetValue(37)); })
    WIDGET_METHOD(errorNotify, {
        chrome->notify(integerArgument(arguments, 0));
        return Value::boolean(true);
    })
    // The host answers the language through an out pointer to text it keeps.
    WIDGET_METHOD(getLanguage, {
        const char* text = nullptr;
        chrome->language(reinterpret_cast<intptr_t>(&text), 0);
        return text ? Value::text(String::fromUTF8(text)) : Value::null();
    })
    WIDGET_METHOD(getHashedIMEI, { return takeText(chrome->widgetValue(34)); })
    WIDGET_METHOD(getOSInfo, { return takeText(chrome->widgetValue(35)); })
    WIDGET_METHOD(getIsNetworkAvailable, { return Value::boolean(chrome->isNetworkAvailable()); })
    // The host hands over the text through an out pointer; it is freed here.
    WIDGET_METHOD(getMccMnc, {
        intptr_t text = 0;
        chrome->mccMnc(reinterpret_cast<intptr_t>(&text), 0);
        return takeText(text);
    })
    WIDGET_METHOD(getMemoryAvailable, { return Value::number(chrome->memoryAvailable(0, 0)); })
    WIDGET_METHOD(launchNavigationApp, {
        chrome->launchNavigationApp(0);
        return Value::boolean(true);
    })
    WIDGET_METHOD(memoryStatusView, {
        chrome->memoryStatusView(0);
        return Value::boolean(true);
    })
    WIDGET_METHOD(launchCommunities, {
        chrome->launchCommunities(argument(arguments, 1).c_str());
        return Value::boolean(true);
    })
    WIDGET_METHOD(launchFacebook, {
        chrome->launchFacebook(argument(arguments, 0).c_str());
        return Value::boolean(true);
    })
    WIDGET_METHOD(launchMySpace, {
        chrome->launchMySpace(argument(arguments, 0).c_str(), argument(arguments, 1).c_str());
        return Value::boolean(true);
    })
    WIDGET_METHOD(readSNSKey, { return takeText(chrome->widgetValue(32)); })
    WIDGET_METHOD(singleSignOn, {
        chrome->singleSignOn(argument(arguments, 0).c_str(), argument(arguments, 1).c_str(), argument(arguments, 2).c_str(), argument(arguments, 3).c_str());
        return Value::boolean(true);
    })

#undef WIDGET_METHOD

    // Subscribes to a feed only after the user said yes: the host is asked first.
    Value subscribeFeed(void* data, const Vector<String>& arguments)
    {
        // Tested before the question, so a frame without a page does not bother the user.
        WebChromeClient* chrome = chromeOf(data);
        if (!chrome)
            return Value::undefined();
        QVBalDebug(184, " Executing functionSubscribeRSS\n");
        IControlListener* host = chrome->control()->controlListener();
        // url and title are named locals because their buffers are handed on as plain integers
        // below and have to outlive that call.
        std::string url = argument(arguments, 0);
        // For feed.xml the user reads: Subscribe to the feed feed.xml?
        std::string question = "Subscribe to the feed " + url + "?";
        // Without a listener nobody can be asked, which counts as a refusal.
        if (!host || !host->confirmScript(question.c_str()))
            return Value::undefined();
        // Fetched after the answer has come, so the title belongs to the document the frame holds
        // at that moment. Without a document the title is empty and the subscription still goes
        // ahead.
        Document* document = static_cast<Frame*>(data)->document();
        std::string title = document ? document->title().utf8String() : std::string();
        chrome->subscribeFeed(reinterpret_cast<intptr_t>(url.c_str()), reinterpret_cast<intptr_t>(title.c_str()));
        // The same value as after a refusal, so the script cannot tell what the user chose.
        return Value::undefined();
    }

    // Child objects such as widget.sysInfo are fixed: a script can neither replace nor delete
    // them, and they stay out of enumeration.
    const unsigned childAttributes = JSHostObject::ReadOnly | JSHostObject::DontEnum | JSHostObject::DontDelete;
    // Without ReadOnly and DontDelete, a page may replace or delete the functions inside the child
    // objects.
    const unsigned childMethod = JSHostObject::DontEnum;

    // The tables run from the leaves up to widgetTree, because an entry points to arrays that must
    // already be declared. They are constants at namespace scope, so pointers to them hold for the
    // whole run of the program.
    const JSHostObject::Function errorFunctions[] = { { "notify", errorNotify, 0, childMethod } };
    const JSHostObject::Function networkFunctions[] = { { "getIsNetworkAvailable", getIsNetworkAvailable, 0, childMethod } };
    const JSHostObject::Function simFunctions[] = { { "getMccMnc", getMccMnc, 0, childMethod } };
    const JSHostObject::Function memoryFunctions[] = { { "getMemoryAvailable", getMemoryAvailable, 0, childMethod } };
    // The numbers after the table pointers are row counts kept by hand. A row added to
    // simFunctions, for instance, stays unknown until the 1 beside it here becomes 2.
    const JSHostObject::ObjectTree sysInfoChildren[] = {
        { "network", networkFunctions, 1, nullptr, 0, nullptr, childAttributes },
        { "SIM", simFunctions, 1, nullptr, 0, nullptr, childAttributes },
        { "memory", memoryFunctions, 1, nullptr, 0, nullptr, childAttributes },
    };
    const JSHostObject::Function sysInfoFunctions[] = {
        { "getLanguage", getLanguage, 0, childMethod },
        { "getHashedIMEI", getHashedIMEI, 0, childMethod },
        { "getOSInfo", getOSInfo, 0, childMethod },
    };
    const JSHostObject::Function launcherFunctions[] = { { "memoryStatusView", memoryStatusView, 0, childMethod } };
    const JSHostObject::ObjectTree applicationChildren[] = { { "launcher", launcherFunctions, 1, nullptr, 0, nullptr, childAttributes } };
    const JSHostObject::Function applicationFunctions[] = { { "launchNavigationApp", launchNavigationApp, 0, childMethod } };
    const JSHostObject::Function snsFunctions[] = {
        { "launchCommunities", launchCommunities, 0, childMethod },
        { "launchFacebook", launchFacebook, 0, childMethod },
        { "launchMySpace", launchMySpace, 0, childMethod },
        { "readSNSKey", readSNSKey, 0, childMethod },
        { "singleSignOn", singleSignOn, 0, childMethod },
    };
    // Both counts must match their tables: sysInfo has three functions and three child objects,
    // application one of each, while error and SNS have no children.
    const JSHostObject::ObjectTree widgetChildren[] = {
        { "error", errorFunctions, 1, nullptr, 0, nullptr, childAttributes },
        { "sysInfo", sysInfoFunctions, 3, sysInfoChildren, 3, nullptr, childAttributes },
        { "application", applicationFunctions, 1, applicationChildren, 1, nullptr, childAttributes },
        { "SNS", snsFunctions, 5, nullptr, 0, nullptr, childAttributes },
    };
    // The first three can be deleted but are not enumerated; the other six are the reverse,
    // enumerable and fixed against deletion.
    const JSHostObject::Function widgetFunctions[] = {
        { "setPreferenceForKey", setPreferenceForKey, 0, JSHostObject::DontEnum },
        { "preferenceForKey", preferenceForKey, 0, JSHostObject::DontEnum },
        { "openURL", openURL, 0, JSHostObject::DontEnum },
        { "maximizeWindow", maximizeWindow, 0, JSHostObject::DontDelete },
        { "resizeWindow", resizeWindow, 0, JSHostObject::DontDelete },
        { "setScroll", setScroll, 0, JSHostObject::DontDelete },
        { "checkIdleStatus", checkIdleStatus, 0, JSHostObject::DontDelete },
        { "getCurrentDirection", getCurrentDirection, 0, JSHostObject::DontDelete },
        { "getWidgetInfo", getWidgetInfo, 0, JSHostObject::DontDelete },
    };
    // The 9 and the 4 count the rows of widgetFunctions and widgetChildren and have to follow each
    // change there.
    const JSHostObject::ObjectTree widgetTree = { "widget", widgetFunctions, 9, widgetChildren, 4, "window", childAttributes };
    // Kept apart from the tree because it also goes to frames that do not get `widget`.
    const JSHostObject::Function subscribeFunction = { "_subscribeRSSToBrovikFeeds", subscribeFeed, 1, JSHostObject::DontEnum };

    // widget.addEventListener adds the page's listener to its document.
    const char addEventListenerScript[] = "Object.defineProperty(widget, 'addEventListener', { value: function (type, listener, capture) {"
                                          " document.addEventListener(String(type), listener, !!(capture | 0)); }, enumerable: true, configurable: false,"
                                          " writable: false });";

} // namespace

// The scheme, host and port of a document's address.
static String originOf(Document* document)
{
    // Scheme and host are lowered so that two spellings of one origin compare equal: HTTP, Example
    // and 8080 give the same text as http, example and 8080. The path plays no part.
    const KURL& url = document->url();
    return url.protocol().lower() + "://" + url.host().lower() + ":" + String::number(url.port());
}

// Decides in three steps: the control must be a widget, its main frame then passes at once, and
// another frame passes only with the main frame's origin. The frame must not be null.
bool WidgetObject::mayUseDeviceServices(Frame* frame)
{
    // A frame without a page has no control to ask and is refused below.
    WebControl* control = frame->page() ? WebControl::fromPage(frame->page()) : nullptr;
    if (!control || !control->isWidget())
        return false;
    Frame* main = control->mainFrame();
    // Comes before the document tests, so the main frame is accepted even while it has no
    // document.
    if (frame == main)
        return true;
    // The comparison needs both documents; if one is missing the frame is refused.
    if (!main || !main->document() || !frame->document())
        return false;
    return originOf(frame->document()) == originOf(main->document());
}

// Gives the frame's script the feed function first and then, if permitted, the widget tree and the
// script that completes it.
void WidgetObject::install(Frame* frame)
{
    ScriptController* script = frame->script();
    JSHostObject::defineFunction(script, subscribeFunction, frame);
    // The permission is decided here, when the objects are installed. The native functions
    // themselves look no further than the page, so the tree must not be defined before this test.
    if (!mayUseDeviceServices(frame))
        return;
    // When the tree cannot be defined the function stops, since the script below would fail on the
    // missing `widget`.
    if (!JSHostObject::defineTree(script, widgetTree, frame, JSHostObject::DontEnum | JSHostObject::DontDelete))
        return;
    // Has to follow defineTree(), because the script extends `widget`. It turns the capture
    // argument into a strict boolean: a missing one becomes 0 and then false, while true or 1
    // becomes true.
    script->executeScript(String(addEventListenerScript));
}

} // namespace WebControl
