/*
 * Drives the control library's exported functions and control objects and checks result codes,
 * host callbacks and the release of shared state. Tests get controls from the fixture's create(),
 * put a recording listener in the place of the host application, and call either the public
 * interface or, through chromeOf() and loaderClient(), the client objects behind a page. Queued
 * work runs when a test pumps the event loop with runUntil() or runPending(), so checks before and
 * after that call see different states. Controls share one settings store, one running engine and
 * a limited number of allocator instances, which is why several tests compare counts as controls
 * come and go.
 */
#include "tests/control/support/ControlFixture.h"

#include "control/WebControlCallbacks.h"
#include "control/WebControlModule.h"
#include "control/WebControlOOMNotifier.h"
#include "control/WebCoreSupport/WebChromeClient.h"
#include "control/WebCoreSupport/WebFrameLoaderClient.h"
#include "control/WebFrame.h"
#include "control/WebPreferences.h"
#include "engine/dom/Document.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "engine/platform/network/ResourceError.h"
#include "engine/platform/network/ResourceRequest.h"
#include "memory/Allocator.h"
#include "network/Cookie/QVBCookie.h"
#include "network/RequestMgr/QVBRm.h"
#include "platform/QVBalEvent.h"
#include "platform/QVBalMemory.h"

#include <cstring>
#include <fstream>
#include <iterator>

using namespace WebControl;

namespace controltest {

// Both casts are unchecked: the interface pointer must belong to a live control, and its page's
// client must be a WebChromeClient. Tests use the result to raise engine-side requests directly,
// without a page or script that would cause them.
static WebChromeClient* chromeOf(IControl* control)
{
    return static_cast<WebChromeClient*>(static_cast<WebControl::WebControl*>(control)->page()->chromeClient());
}

TEST_F(ControlTest, KindStringsCompareExactly)
{
    // The near misses matter most: a lower-case first letter, one trailing space, an empty string
    // and a null pointer must all give CONTROL_KIND_OTHER, so the comparison may neither fold case
    // nor trim nor read through null.
    struct Case {
        const char* text;
        ControlKind kind;
    } cases[] = { { "Browser", CONTROL_KIND_BROWSER }, { "Widget", CONTROL_KIND_WIDGET }, { "Messenger", CONTROL_KIND_MESSENGER },
        { "browser", CONTROL_KIND_OTHER }, { "Browser ", CONTROL_KIND_OTHER }, { "", CONTROL_KIND_OTHER }, { nullptr, CONTROL_KIND_OTHER } };
    // The message needs its own text for null, because streaming a null char pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(WebControl::WebControl::kindFromString(c.text), c.kind) << (c.text ? c.text : "(null)");
}

TEST_F(ControlTest, ControlsOfEachKindLiveSideBySideInTheirOwnInstances)
{
    IControl* browser = create("Browser");
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(WebControlCallbacks::isEngineRunning());
    // The baseline is taken with the first control already running, so what the engine allocates
    // once for all controls is in it. After the other two are destroyed, usage must return to
    // exactly this number.
    size_t usedWithOne = QVBalMemGetUsedSize();

    IControl* widget = create("Widget");
    IControl* messenger = create("Messenger");
    ASSERT_NE(widget, nullptr);
    ASSERT_NE(messenger, nullptr);
    EXPECT_EQ(WebkitControlCount(), 3);
    // The ids are copied while the controls live, because the allocator is asked about them again
    // after two of the controls are gone.
    int32_t ids[] = { browser->getOwnerId(), widget->getOwnerId(), messenger->getOwnerId() };
    EXPECT_GT(ids[0], 0);
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_NE(ids[0], ids[2]);
    // Each control has memory reserved under its own owner id, which is what lets the later checks
    // see one control's memory disappear while the others keep theirs.
    for (int32_t id : ids)
        EXPECT_GT(WMM::Allocator::reservedBytes(id), 0u);
    EXPECT_EQ(chromeOf(widget)->controlType(), CONTROL_KIND_WIDGET);
    EXPECT_TRUE(chromeOf(widget)->isWidget());
    EXPECT_FALSE(chromeOf(messenger)->isWidget());

    // Destroying two of three controls must release their instances completely, down to 0 reserved
    // bytes, yet leave the engine and the global settings alone, since the browser control still
    // needs both.
    destroy(messenger);
    destroy(widget);
    EXPECT_EQ(WMM::Allocator::reservedBytes(ids[1]), 0u);
    EXPECT_EQ(WMM::Allocator::reservedBytes(ids[2]), 0u);
    EXPECT_EQ(QVBalMemGetUsedSize(), usedWithOne);
    EXPECT_TRUE(WebControlCallbacks::isEngineRunning());
    // The global settings are shared: the first control still has them.
    ISetting* setting = nullptr;
    EXPECT_EQ(browser->getSetting(&setting), 1);
    EXPECT_EQ(setting, WebPreferences::global());

    // The last control takes the shared state with it: the engine stops and the global preferences
    // become null. The setting pointer fetched above must not be used from here on.
    destroy(browser);
    EXPECT_EQ(WebkitControlCount(), 0);
    EXPECT_FALSE(WebControlCallbacks::isEngineRunning());
    EXPECT_EQ(WebPreferences::global(), nullptr);
}

TEST_F(ControlTest, DeferredDestructionWaitsForTheExitEventAndMayBeAskedTwice)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    // The test destroys the control itself, so it takes the pointer out of the fixture's list
    // first.
    m_controls.clear();
    // With 1 as second argument the control is not destroyed during the call. The request is
    // accepted, a repeated one is accepted too, and the control still counts until the event loop
    // has run.
    EXPECT_EQ(DestroyIControl(control, 1), 1);
    EXPECT_EQ(DestroyIControl(control, 1), 1);
    EXPECT_EQ(WebkitControlCount(), 1);
    // A pointer that is not null to begin with shows that the call itself writes null; an
    // untouched variable would fail the check.
    IControlListener* listener = reinterpret_cast<IControlListener*>(1);
    EXPECT_EQ(control->getControlListener(&listener), 1);
    EXPECT_EQ(listener, nullptr) << "an exiting control hands out no listener";
    // The exit event runs in here and brings the count to 0. After this the control pointer is
    // stale and may serve as a plain value only.
    EXPECT_TRUE(runUntil([] { return WebkitControlCount() == 0; }, 1000));
    EXPECT_TRUE(platform().debug().traced("BrCoreControl_ExitEngine: End: BAL_EVENT_BROWSER_EXIT_ENGINE Event Executed \n"));
    // The pointer now refers to a destroyed object, so the function has to recognise it by its
    // address and answer 0 without reading through it.
    EXPECT_EQ(DestroyIControl(control, 0), 0) << "a control that is gone is not destroyed again";
}

TEST_F(ControlTest, ResultCodesOfNullPointersSmallBuffersAndMissingObjects)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    // Going through the base interface checks the slots that a caller holding just an IContents
    // would reach.
    IContents* contents = control;
    ISetting* setting = nullptr;
    ASSERT_EQ(control->getSetting(&setting), 1);
    char small[4];
    int32_t value = 0;
    int32_t gc = 0;
    // Starts as a non-null dummy, so the null check after the loop proves that even the
    // unsupported getElementByFocus() clears its out parameter.
    IPropertyMap* map = reinterpret_cast<IPropertyMap*>(1);
    char buffer[WEBCONTROL_URL_MAX + 1];
    void* out = nullptr;
    // The calls run while this array is being initialised, in the order written, because a braced
    // list is evaluated from left to right. The loop below compares stored results, and the checks
    // after it look at what the calls left in map and gc. Adding a row therefore adds a call that
    // later rows may feel. The null-pointer code also stands for a listener that is already
    // registered and for one that was not found, and the no-memory code for a buffer that is too
    // small, such as 2 bytes for a 4-byte integer.
    struct Case {
        const char* slot;
        int32_t result;
        int32_t expected;
    } cases[] = {
        { "getSetting(null)", control->getSetting(nullptr), WEBCONTROL_NULL_POINTER },
        { "getControlListener(null)", control->getControlListener(nullptr), WEBCONTROL_NULL_POINTER },
        { "getElementByPoint(null)", control->getElementByPoint(nullptr, 0, 0), WEBCONTROL_NULL_POINTER },
        { "getElementByFocus(null)", control->getElementByFocus(nullptr), WEBCONTROL_NULL_POINTER },
        { "getElementByFocus", control->getElementByFocus(&map), WEBCONTROL_NOT_SUPPORTED },
        { "getCurrentImageInfo", control->getCurrentImageInfo(reinterpret_cast<IImage**>(&out)), WEBCONTROL_MISSING },
        { "getImageViewer(null)", control->getImageViewer(nullptr), WEBCONTROL_NULL_POINTER },
        { "getBackingStoreGC", contents->getBackingStoreGC(&gc), WEBCONTROL_OK },
        { "getWindowGC(null)", contents->getWindowGC(nullptr), WEBCONTROL_NULL_POINTER },
        { "getContentsSize(null)", contents->getContentsSize(nullptr, &value), WEBCONTROL_NULL_POINTER },
        { "getNormalizedURL(null)", contents->getNormalizedURL(nullptr, buffer), WEBCONTROL_NULL_POINTER },
        { "GetCertiData(null)", contents->GetCertiData(nullptr), WEBCONTROL_NULL_POINTER },
        { "loadURL(null)", contents->loadURL(nullptr), WEBCONTROL_NULL_POINTER },
        { "loadData(negative length)", contents->loadData("about:blank", "x", -1, "text/html", nullptr), WEBCONTROL_BAD_ARGUMENT },
        { "setSetting(null)", control->setSetting(nullptr), WEBCONTROL_BAD_ARGUMENT },
        { "setShortLinger without listener", contents->setShortLinger(), 0 },
        { "reserved 7", contents->reserved7(), WEBCONTROL_NOT_SUPPORTED },
        { "reserved 19", contents->reserved19(), WEBCONTROL_NOT_SUPPORTED },
        { "reserved control 15", control->reservedControl15(), WEBCONTROL_NOT_SUPPORTED },
        { "ISetting::getValue(unknown key)", setting->getValue(1234, &value, sizeof(value)), WEBCONTROL_BAD_ARGUMENT },
        { "ISetting::getValue(null)", setting->getValue(SETTING_JAVASCRIPT, nullptr, 4), WEBCONTROL_NULL_POINTER },
        { "ISetting::getValue(small buffer)", setting->getValue(SETTING_STANDARD_FONT, small, sizeof(small)), WEBCONTROL_NO_MEMORY },
        { "ISetting::getValue(small int)", setting->getValue(SETTING_JAVASCRIPT, small, 2), WEBCONTROL_NO_MEMORY },
        { "ISetting::addListener(duplicate)", setting->addListener(impl(control)), WEBCONTROL_NULL_POINTER },
        { "ISetting::removeListener(missing)", setting->removeListener(reinterpret_cast<ISettingListener*>(buffer)), WEBCONTROL_NULL_POINTER },
        { "ISetting::setValue(null)", setting->setValue(SETTING_JAVASCRIPT, nullptr), WEBCONTROL_NULL_POINTER },
        { "CreateIControl(null out)", CreateIControl("Browser", 1, 0, 0, 240, 320, nullptr, 1, nullptr, nullptr), WEBCONTROL_NULL_POINTER },
        { "DestroyIControl(null)", DestroyIControl(nullptr, 0), 0 },
        { "renderTreeAsText(null)", contents->renderTreeAsText(nullptr, 10, nullptr), WEBCONTROL_NULL_POINTER },
        { "memoryStatistics(null)", contents->memoryStatistics(nullptr, nullptr), WEBCONTROL_NULL_POINTER },
    };
    // The slot name is in each message because many rows expect the same code, and the numbers
    // alone would not tell which call failed.
    for (const Case& c : cases)
        EXPECT_EQ(c.result, c.expected) << c.slot;
    EXPECT_EQ(map, nullptr);
    EXPECT_NE(gc, -1) << "the backing store's bitmap";
    EXPECT_EQ(WebkitControlCount(), 1) << "a failed creation leaves no control behind";
    EXPECT_TRUE(platform().debug().traced("DestroyIControl : in_pIControl is NULL!\n"));
}

TEST_F(ControlTest, NormalizedURLIsAlwaysTerminated)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    // The extra byte is for the terminator: the function may write WEBCONTROL_URL_MAX characters
    // and then a zero.
    char buffer[WEBCONTROL_URL_MAX + 1];
    // Scheme and host are lowered and the missing path becomes a slash, so the output is one
    // character longer than the input.
    ASSERT_EQ(control->getNormalizedURL("HTTP://Example.COM", buffer), 1);
    EXPECT_STREQ(buffer, "http://example.com/");
    // The prefix has 19 characters, so this address is 2019 long and is expected not to fit.
    std::string longURL = "http://example.com/" + std::string(2000, 'a');
    // Without this fill, a zero byte left over from before could end the string and hide a missing
    // terminator. With every byte set to x, strlen() stops at the limit only if the call wrote the
    // zero there.
    std::memset(buffer, 'x', sizeof(buffer));
    ASSERT_EQ(control->getNormalizedURL(longURL.c_str(), buffer), 1);
    EXPECT_EQ(std::strlen(buffer), WEBCONTROL_URL_MAX);
    EXPECT_EQ(std::string(buffer), longURL.substr(0, WEBCONTROL_URL_MAX));
}

TEST_F(ControlTest, SettingsChangeReachesEveryControlAndRestylesThePage)
{
    IControl* first = create();
    IControl* second = create("Widget");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // 11 is the byte length of the markup: 3 for the opening tag, 4 for the text and 4 for the
    // closing tag.
    impl(first)->loadData("http://test/", "<p>text</p>", 11, "text/html", "utf-8");
    runUntil([&] { return impl(first)->isLoadComplete(); });
    WebCore::Document* document = impl(first)->mainFrame()->document();
    ASSERT_NE(document, nullptr);
    // Taken after the load has finished, so a higher count later comes from the settings changes
    // and not from the first layout of the page.
    unsigned restyles = document->styleRecalcCount();

    ISetting* setting = nullptr;
    ASSERT_EQ(first->getSetting(&setting), 1);
    int32_t off = 0;
    int32_t size = 20;
    ASSERT_EQ(setting->setValue(SETTING_LOAD_IMAGES, &off), 1);
    ASSERT_EQ(setting->setValue(SETTING_DEFAULT_FONT_SIZE, &size), 1);
    ASSERT_EQ(setting->setValue(SETTING_STANDARD_FONT, "DejaVu Serif"), 1);
    // The values were set once through the first control's store, yet both pages must show them.
    // Background printing is expected to be off together with image loading.
    for (IControl* control : { first, second }) {
        WebCore::Settings* settings = impl(control)->page()->settings();
        EXPECT_FALSE(settings->loadsImagesAutomatically());
        EXPECT_FALSE(settings->shouldPrintBackgrounds());
        EXPECT_EQ(settings->defaultFontSize(), 20);
        EXPECT_EQ(settings->standardFontFamily().string().utf8String(), "DejaVu Serif");
    }
    EXPECT_GT(document->styleRecalcCount(), restyles);

    // The engine mode is not the key value minus a constant: 1502 and 1503 give 1 and 2, but 1504
    // and 1505 both give 4. The table therefore has to list each value.
    struct Mode {
        int32_t value;
        uint8_t engineMode;
    } modes[] = { { 1502, 1 }, { 1504, 4 }, { 1505, 4 }, { 1503, 2 } };
    for (const Mode& mode : modes) {
        setting->setValue(SETTING_NAVIGATION_MODE, &mode.value);
        EXPECT_EQ(impl(first)->page()->settings()->navigationMode(), mode.engineMode) << mode.value;
    }

    // While ignored, values are stored but not applied.
    second->setIgnoreSettingChanges(1);
    // The image setting was turned off above, so turning it on makes the two controls differ: the
    // first follows, the second keeps off, and the store itself holds 1.
    int32_t on = 1;
    setting->setValue(SETTING_LOAD_IMAGES, &on);
    EXPECT_TRUE(impl(first)->page()->settings()->loadsImagesAutomatically());
    EXPECT_FALSE(impl(second)->page()->settings()->loadsImagesAutomatically());
    int32_t stored = 0;
    EXPECT_EQ(setting->getValue(SETTING_LOAD_IMAGES, &stored, sizeof(stored)), 1);
    EXPECT_EQ(stored, 1);
}

namespace {

    // A settings listener that acts on the store from inside its callback.
    struct ActingListener : ISettingListener {
        // Shared by all listeners of a test, so the order of calls across listeners can be read
        // from one list. It must be set before the listener is registered, since the callback uses
        // it unchecked.
        std::vector<std::string>* log { nullptr };
        std::string name;
        // Runs on the first change only; later changes are just logged.
        std::function<void(ISetting*)> action;
        void settingChanged(ISetting* setting, int32_t key) override
        {
            // Logged before the action runs, so the entry exists even when the action removes this
            // listener.
            log->push_back(name + " " + std::to_string(key));
            if (action) {
                // The function is copied out and the member cleared before the call. A change made
                // from inside the action then finds no action to repeat, and the running closure
                // lives in the local copy.
                auto once = action;
                action = nullptr;
                once(setting);
            }
        }
    };

} // namespace

TEST_F(ControlTest, SettingListenersMayAddAndRemoveListenersFromTheirCallback)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    ISetting* setting = nullptr;
    ASSERT_EQ(control->getSetting(&setting), 1);
    std::vector<std::string> log;
    ActingListener a, b, c, late;
    for (auto* listener : { &a, &b, &c, &late })
        listener->log = &log;
    a.name = "a";
    b.name = "b";
    c.name = "c";
    late.name = "late";
    // a removes itself and c and adds late; b stays.
    a.action = [&](ISetting* s) {
        EXPECT_EQ(s->removeListener(&a), 1);
        EXPECT_EQ(s->removeListener(&c), 1);
        EXPECT_EQ(s->addListener(&late), 1);
    };
    ASSERT_EQ(setting->addListener(&a), 1);
    ASSERT_EQ(setting->addListener(&b), 1);
    ASSERT_EQ(setting->addListener(&c), 1);
    int32_t value = 12;
    // Traced: a logs, removes itself and c, and adds late. The round goes on to b, skips c because
    // it has been removed, and does not reach late, which was added while the round was under way.
    ASSERT_EQ(setting->setValue(SETTING_MINIMUM_FONT_SIZE, &value), 1);
    EXPECT_EQ(log, (std::vector<std::string> { "a 1301", "b 1301" }));
    log.clear();
    // The same value 12 is set again and listeners still hear of it, so a notification does not
    // depend on the value being different. Now b and late are the registered ones.
    ASSERT_EQ(setting->setValue(SETTING_MINIMUM_FONT_SIZE, &value), 1);
    EXPECT_EQ(log, (std::vector<std::string> { "b 1301", "late 1301" }));
    // The remaining two listeners are local variables and must leave the store before they go out
    // of scope; a and c were already removed by the action.
    setting->removeListener(&b);
    setting->removeListener(&late);
}

TEST_F(ControlTest, ScriptURLsNeverReachTheHostsOpenURL)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    qvbtest::RecordingListener host;
    control->setControlListener(&host);
    // Upper-case letters and leading spaces must not let a script address through. The plain
    // address at the end proves that the host is asked at all, so the three missing lines are real
    // refusals.
    const char* urls[] = { "javascript:alert(1)", "JavaScript:alert(2)", "  javascript:void(0)", "http://test/open" };
    for (const char* url : urls)
        chromeOf(control)->openURL(url);
    EXPECT_EQ(host.linesOf("openURL"), (std::vector<std::string> { "openURL http://test/open" }));
}

TEST_F(ControlTest, NamedWindowsAreReusedOnlyBetweenControlsOfTheSameKind)
{
    IControl* named = create("Browser");
    IControl* sameKind = create("Browser");
    IControl* widget = create("Widget");
    ASSERT_TRUE(named && sameKind && widget);
    // The name belongs to the main frame's tree node, and createWindow() is expected to find the
    // control through it.
    impl(named)->mainFrame()->tree()->setName("news");
    qvbtest::RecordingListener host;
    sameKind->setControlListener(&host);
    widget->setControlListener(&host);
    WebCore::ResourceRequest request(WebCore::KURL("http://test/"));

    // Both requests use the same name. The browser control gets the existing page, while the
    // widget gets null and its host is not asked.
    EXPECT_EQ(chromeOf(sameKind)->createWindow(impl(sameKind)->mainFrame(), request, "news"), impl(named)->page());
    EXPECT_EQ(chromeOf(widget)->createWindow(impl(widget)->mainFrame(), request, "news"), nullptr);
    EXPECT_FALSE(host.saw("createWindow")) << "a name taken by another kind opens no window";

    // A closing control is not reused; the host is asked for a new window instead.
    impl(named)->closeWindowSoon();
    // The host may hand back an existing control, here the widget, and its page is used although
    // its kind differs from the asking control's. The same-kind rule covers the search by name,
    // not the host's answer.
    host.createWindowAnswer = [&] { return widget; };
    EXPECT_EQ(chromeOf(sameKind)->createWindow(impl(sameKind)->mainFrame(), request, "news"), impl(widget)->page());
    EXPECT_TRUE(host.saw("createWindow"));
    // A small made-up address that no control has. It must be turned down by comparing it with
    // known controls, since reading through it would crash.
    host.createWindowAnswer = [] { return reinterpret_cast<IControl*>(8); };
    EXPECT_EQ(chromeOf(sameKind)->createWindow(impl(sameKind)->mainFrame(), request, "_blank"), nullptr) << "an answer that is no control is refused";
}

TEST_F(ControlTest, TheCloseTimerIsGoneBeforeTheHostClosesTheWindow)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    qvbtest::RecordingListener host;
    control->setControlListener(&host);
    // The host destroys the control from its close callback.
    host.afterCall = [&](const std::string& line) {
        if (line == "closeWindow")
            destroy(control);
    };
    chromeOf(control)->closeWindowSoon();
    // The closing mark is set at once, while the host hears about it later from the event loop. It
    // has to be checked now, as the control is gone after the next step.
    EXPECT_TRUE(impl(control)->isClosing());
    EXPECT_TRUE(runUntil([&] { return host.saw("closeWindow"); }, 100));
    EXPECT_EQ(WebkitControlCount(), 0);
}

TEST_F(ControlTest, ScriptDialogsAnswerFromTheHostAndFalseWithoutOne)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    WebChromeClient* chrome = chromeOf(control);
    WebCore::String result;
    // With no listener set, both dialogs answer false instead of waiting for a reply.
    EXPECT_FALSE(chrome->runJavaScriptConfirm(nullptr, "sure?"));
    EXPECT_FALSE(chrome->runJavaScriptPrompt(nullptr, "name?", "x", result));

    qvbtest::RecordingListener host;
    control->setControlListener(&host);
    // The listener's return value says that the question was handled; the actual reply travels
    // through the control's user value and user string, which a host would set during the call.
    // Here they are set beforehand.
    host.answers["confirmScript"] = 1;
    host.answers["prompt"] = 1;
    control->setUserValue(1);
    control->setUserString("Ada");
    EXPECT_TRUE(chrome->runJavaScriptConfirm(nullptr, "sure?"));
    EXPECT_TRUE(chrome->runJavaScriptPrompt(nullptr, "name?", "x", result));
    EXPECT_EQ(result.utf8String(), "Ada");
    // The listener still answers 1 for confirmScript, so the false result can come only from the
    // user value.
    control->setUserValue(0);
    EXPECT_FALSE(chrome->runJavaScriptConfirm(nullptr, "sure?")) << "the host's answer is the user value it set";
    chrome->runJavaScriptAlert(nullptr, "hello");
    EXPECT_EQ(host.linesOf("alert"), (std::vector<std::string> { "alert hello" }));

    // Smart-link questions only in browser controls.
    EXPECT_EQ(chrome->confirmSmartLink(0, 0), 1);
    EXPECT_TRUE(host.saw("confirm 303 SMART LINK MAKE CALL?"));
    IControl* messenger = create("Messenger");
    messenger->setControlListener(&host);
    // The messenger shares the recording host and its lines are not cleared, so the other
    // smart-link question is asked. Seeing the first one's text would prove nothing here.
    EXPECT_EQ(chromeOf(messenger)->confirmSmartLink(1, 0), 0);
    EXPECT_FALSE(host.saw("confirm 303 SMART LINK SEND MAIL?"));

    // Widget out-values: the value the host wrote, 0 when it answered 0.
    host.answers["readSNSKey.value"] = 77;
    EXPECT_EQ(chrome->widgetValue(32), 0);
    host.answers["readSNSKey"] = 1;
    EXPECT_EQ(chrome->widgetValue(32), 77);
}

TEST_F(ControlTest, RepaintsPostOneExposeUntilItRanAndNoneWhileHidden)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    WebChromeClient* chrome = chromeOf(control);
    WebCore::Page* page = impl(control)->page();
    // Creating a control may leave events in the queue, so the checks count from here instead of
    // from zero.
    int32_t queued = QVBalGetEventCount();
    chrome->repaint(WebCore::IntRect(0, 0, 10, 10), true, false, false);
    // The second repaint overlaps the first and comes before the expose has run, so it must join
    // the waiting event: two calls, one event more.
    chrome->repaint(WebCore::IntRect(5, 5, 10, 10), true, false, false);
    EXPECT_EQ(QVBalGetEventCount(), queued + 1);
    // Set by hand as a marker. The expose callback clears it, so finding it false afterwards shows
    // that the queued event reached the control.
    impl(control)->setPaintPending(true);
    session().runPending();
    EXPECT_FALSE(impl(control)->isPaintPending());
    // If this flag stayed set after the expose, later repaints would believe that an event was
    // still waiting and post none.
    EXPECT_FALSE(page->exposeFlags() & WebChromeClient::ExposePending);

    control->BrowsingWindowHide();
    queued = QVBalGetEventCount();
    // Nothing is posted while hidden, so what was drawn in that time is made up for by the whole
    // repaint that Expose() posts.
    chrome->repaint(WebCore::IntRect(0, 0, 10, 10), true, false, false);
    EXPECT_EQ(QVBalGetEventCount(), queued);
    EXPECT_EQ(control->Expose(), 1);
    EXPECT_EQ(QVBalGetEventCount(), queued + 1) << "showing the control again repaints it whole";
    EXPECT_EQ(control->Expose(), 1);
    EXPECT_EQ(QVBalGetEventCount(), queued + 1) << "a control that is not hidden posts nothing";
}

TEST_F(ControlTest, AViewExposePostsItsRectangleToTheControlUnlessHidden)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    WebChromeClient* chrome = chromeOf(control);
    int32_t queued = QVBalGetEventCount();
    chrome->postExposeEvent(WebCore::IntRect(0, 30, 100, 60));
    // An empty rectangle posts nothing, so the two calls together add one event.
    chrome->postExposeEvent(WebCore::IntRect());
    EXPECT_EQ(QVBalGetEventCount(), queued + 1);
    // The same marker as in the repaint test: the expose callback must clear it.
    impl(control)->setPaintPending(true);
    session().runPending();
    EXPECT_FALSE(impl(control)->isPaintPending()) << "the control's expose callback ran";

    control->BrowsingWindowHide();
    queued = QVBalGetEventCount();
    chrome->postExposeEvent(WebCore::IntRect(0, 30, 100, 60));
    EXPECT_EQ(QVBalGetEventCount(), queued);
}

} // namespace controltest

namespace controltest {

TEST_F(ControlTest, CreationFailsCleanlyWhenNoAllocatorInstanceIsLeft)
{
    std::vector<IControl*> made;
    // Creates controls until one is refused, so the test finds the limit by itself. The assertion
    // inside ends the loop if the limit is not enforced.
    for (;;) {
        IControl* control = create("Widget");
        if (!control)
            break;
        made.push_back(control);
        ASSERT_LT(made.size(), WMM::WMM_MAX_INSTANCES);
    }
    EXPECT_EQ(made.size(), WMM::WMM_MAX_INSTANCES - 1) << "instance 0 is the global one";
    // The out parameter starts non-null to prove that a failed creation resets it. The exported
    // function is called directly because create() gives back just a pointer and not the result
    // code.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(CreateIControl("Browser", 1, 0, 0, 240, 320, &out, 1, nullptr, nullptr), WEBCONTROL_NO_MEMORY);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(WebkitControlCount(), static_cast<int32_t>(made.size()));
    // One control less frees one instance, and a control of another kind may take it.
    destroy(made.back());
    EXPECT_NE(create("Browser"), nullptr) << "a released instance serves the next control";
}

TEST_F(ControlTest, SecureAndMixedStatesAreReportedOnChange)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    qvbtest::RecordingListener host;
    control->setControlListener(&host);
    WebFrameLoaderClient* client = impl(control)->mainWebFrame()->loaderClient();
    WebCore::Frame* main = impl(control)->mainFrame();
    WebCore::Frame* sub = nullptr; // any frame that is not the main frame
    // The steps build on each other, because the client keeps the secure and mixed states between
    // calls; reordering them changes the expected reports. In a report, 5 goes with the secure
    // state and 6 with mixed content, followed by the new value. Leaving the mixed state sends a
    // single line, 6 0, and no 5 0 as well. A null entry means that no line at all may be
    // recorded.
    struct Step {
        WebCore::Frame* frame;
        bool secure;
        const char* reported;
    } steps[] = {
        { main, true, "notify 5 1" },
        { sub, false, "notify 6 1" }, // an insecure part of a secure page
        { sub, false, nullptr }, // a second one reports nothing more
        { main, false, "notify 6 0" }, // mixed to none
        { main, false, nullptr },
        { sub, false, nullptr },
        { sub, true, nullptr }, // a secure part of a plain page is not mixed content
        { main, true, "notify 5 1" },
        { main, false, "notify 5 0" },
    };
    int index = 0;
    for (const Step& step : steps) {
        // Cleared for each step, since the comparison covers the whole list: an additional
        // notification fails the step as well as a missing one.
        host.lines.clear();
        client->setSecureState(step.frame, step.secure);
        if (step.reported)
            EXPECT_EQ(host.lines, (std::vector<std::string> { step.reported })) << "step " << index;
        else
            EXPECT_TRUE(host.lines.empty()) << "step " << index << ": " << ::testing::PrintToString(host.lines);
        ++index;
    }
}

TEST_F(ControlTest, ProvisionalFailuresOfSomeKindsAreNotReported)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    qvbtest::RecordingListener host;
    control->setControlListener(&host);
    WebFrameLoaderClient* client = impl(control)->mainWebFrame()->loaderClient();
    // Codes 73 and 305 are silent while the load is provisional and reported once it is not,
    // whereas 55 is reported even then. The last two rows are silent for a failed load too, one
    // with the policy domain and one with code -600.
    struct Case {
        const char* domain;
        int code;
        bool provisional;
        bool reported;
    } cases[] = {
        { "", 73, true, false },
        { "", 73, false, true },
        { "", 305, true, false },
        { "", 305, false, true },
        { "", 55, true, true },
        { "PolicyChangeError", -1, false, false },
        { "", -600, false, false },
    };
    for (const Case& c : cases) {
        host.lines.clear();
        WebCore::ResourceError error(c.domain, c.code, "http://test/x", "");
        if (c.provisional)
            client->dispatchDidFailProvisionalLoad(error);
        else
            client->dispatchDidFailLoad(error);
        EXPECT_EQ(host.saw("reportError " + std::to_string(c.code) + " http://test/x"), c.reported) << c.code << (c.provisional ? " provisional" : "");
    }
}

TEST_F(ControlTest, NavigationQuestionsOfAClosingControlAreIgnored)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    qvbtest::RecordingListener host;
    control->setControlListener(&host);
    control->setPolicyListener(&host);
    page("http://test/a.html", "<p>a</p>");
    // The control is marked as closing before the load is asked for. Neither the policy listener
    // nor the network may then see the request.
    impl(control)->closeWindowSoon();
    control->loadURL("http://test/a.html");
    // Pumps the loop without a condition, so a question or request that was merely delayed would
    // have time to show up.
    runUntil({}, 50);
    EXPECT_TRUE(host.linesOf("decide").empty());
    EXPECT_TRUE(m_network->requested.empty());
}

TEST_F(ControlTest, ExitAfterAShortageUnloadsTheModuleAndOtherwiseKeepsTheMemoryManager)
{
    // The plain exit comes first: it leaves the memory manager in place, and the second round
    // creates its control on top of it. The exit after a shortage then removes it.
    for (bool shortage : { false, true }) {
        IControl* control = create();
        ASSERT_NE(control, nullptr);
        m_controls.clear();
        if (shortage)
            WebControlOOMNotifier::instance()->notifyShortage();
        // Old traces are dropped, so the unload message can only come from the exit that follows.
        platform().debug().clearTraces();
        DestroyIControl(control, 1);
        ASSERT_TRUE(runUntil([] { return WebkitControlCount() == 0; }, 1000));
        EXPECT_EQ(platform().debug().traced("BrCoreControl_ExitEngine: Dll Unloaded\n"), shortage);
        EXPECT_EQ(WMM::Allocator::exists(), !shortage);
        // The exit must also clear the shortage mark, or the next control to exit would unload the
        // module without a reason.
        EXPECT_FALSE(WebControlOOMNotifier::shortageReported());
    }
}

} // namespace controltest

namespace controltest {

TEST_F(ControlTest, AControlsOwnCacheAndCookiesServeALoadGroupThatHasNone)
{
    void* out = nullptr;
    // The folder argument is what gives this control a cache and a cookie store of its own; the
    // one from create() below has neither. It is created directly, so it has to be added to the
    // fixture's list by hand.
    ASSERT_EQ(CreateIControl("Browser", 1, 0, 0, 240, 320, &out, 1, "/User/Br/QVB/Control/", nullptr), 1);
    auto* withData = static_cast<IControl*>(out);
    m_controls.push_back(withData);
    ASSERT_NE(impl(withData)->ownCache(), nullptr);
    ASSERT_NE(impl(withData)->ownCookies(), nullptr);
    IControl* withoutData = create();
    ASSERT_NE(withoutData, nullptr);
    EXPECT_EQ(impl(withoutData)->ownCache(), nullptr);
    EXPECT_EQ(impl(withoutData)->ownCookies(), nullptr);

    int32_t bare = CreateRmLoadGroup("Bare");
    ASSERT_GE(bare, 0);
    // The group has no handles, so the control lends it both of its stores.
    withData->setLoadGroup(bare);
    EXPECT_EQ(withData->getLoadGroup(), bare);
    EXPECT_EQ(QVBRmGetCacheHandle(bare), impl(withData)->ownCache());
    EXPECT_EQ(QVBRmGetCookieHandle(bare), impl(withData)->ownCookies());

    // A group with handles of its own keeps them.
    int32_t equipped = CreateRmLoadGroup("Equipped");
    // This group gets cookies but no cache, so the two handles are decided separately: it keeps
    // its cookies and borrows the control's cache.
    QVBCookieContext* cookies = QVBInitCookie("/User/Br/QVB/Equipped", nullptr);
    QVBRmSetCookieHandle(equipped, cookies);
    withData->setLoadGroup(equipped);
    EXPECT_EQ(QVBRmGetCookieHandle(equipped), cookies);
    EXPECT_EQ(QVBRmGetCacheHandle(equipped), impl(withData)->ownCache());
    EXPECT_EQ(QVBRmGetCacheHandle(bare), nullptr) << "the previous group gives the control's stores back";
    EXPECT_EQ(QVBRmGetCookieHandle(bare), nullptr);

    // The control's stores close with it, and no group keeps them.
    destroy(withData);
    EXPECT_EQ(QVBRmGetCacheHandle(equipped), nullptr);
    EXPECT_EQ(QVBRmGetCookieHandle(equipped), cookies);
    // The handle is taken off the group before the context is closed, so the group does not hold a
    // closed one.
    QVBRmSetCookieHandle(equipped, nullptr);
    QVBExitCookie(cookies);
    DestroyRmLoadGroup(equipped);
    DestroyRmLoadGroup(bare);
}

} // namespace controltest

namespace controltest {

TEST_F(ControlTest, SavedPagePiecesGoIntoOneFileInsideItsFolder)
{
    IControl* control = create();
    ASSERT_NE(control, nullptr);
    WebChromeClient* chrome = chromeOf(control);
    // A slot of -1 means that no file is open. The first piece stores a slot here, later pieces
    // pass it back, and closing resets it to -1.
    int32_t slot = -1;
    // The last argument tells whether this is the final piece. With false the file stays open, and
    // the 3 bytes here and the 6 of the next call end up in one file.
    EXPECT_TRUE(chrome->writeSavePageFile(&slot, "page.html", "/User/Br/QVB/Saved/one", "<p>", 3, false));
    EXPECT_NE(slot, -1);
    EXPECT_TRUE(chrome->writeSavePageFile(&slot, "page.html", "/User/Br/QVB/Saved/one", "hi</p>", 6, true));
    EXPECT_EQ(slot, -1) << "the last piece closes the file";
    // The file is read back below the test platform's root folder, since the path given to the
    // control is a platform path and not one of the machine running the test.
    std::ifstream saved(platform().root() + "/User/Br/QVB/Saved/one/page.html");
    std::string text((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "<p>hi</p>");

    EXPECT_TRUE(chrome->writeSavePageFile(&slot, "b.html", "/User/Br/QVB/Saved", "x", 1, false));
    EXPECT_NE(slot, -1);
    // Null data with length 0 ends the file even though the final flag is false.
    EXPECT_TRUE(chrome->writeSavePageFile(&slot, "b.html", "/User/Br/QVB/Saved", nullptr, 0, false));
    EXPECT_EQ(slot, -1) << "no data closes the file";

    // A name must stay a plain file name within the folder: a parent step, a bare double dot, a
    // separator and an empty name are refused, and the slot stays closed.
    const char* refused[] = { "../escape.html", "..", "a/b.html", "" };
    for (const char* name : refused) {
        EXPECT_FALSE(chrome->writeSavePageFile(&slot, name, "/User/Br/QVB/Saved", "x", 1, true)) << name;
        EXPECT_EQ(slot, -1) << name;
    }
}

} // namespace controltest
