// Form fields of a page in a browser control: where the native editor opens (inline over a
// password field in the control's window on a device that edits in place, full screen
// otherwise) and the page's navigation cursor hidden while it has the keys.
#include "control/WebBackingStore.h"
#include "control/WebControlModule.h"
#include "engine/dom/Document.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/page/CNavigation.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/platform/PlatformTextEditor.h"
#include "engine/rendering/RenderObject.h"
#include "engine/rendering/RenderTextControl.h"
#include "sim/SimGraphics.h"
#include "sim/SimNativeControls.h"
#include "sim/SimSystemServices.h"
#include "tests/control/support/ControlFixture.h"

#include <gtest/gtest.h>

using namespace WebCore;
using krtsim::SimNativeControls;

namespace {

// Runs a real browser control in a simulated platform window and follows a field from activation
// to the closing of its editor. The fixture loads a form and keeps the control in m_control;
// activate() focuses and clicks a field, and the tests then look at the edit control in the
// simulator, the field's value and the navigation cursor. Whether an editor opens inline depends
// on the device flag, the page setting and the kind of field, so tests about placement set the
// flag before activating anything.
class FormControlEditTest : public controltest::ControlTest {
protected:
    void SetUp() override
    {
        controltest::ControlTest::SetUp();
        // The 3000 pixel block pushes the field named far well below the 320 pixel high view, and
        // the format on pin allows digits only.
        page("http://test/form.html", "<html><body style='margin:0'><p>Login</p><input id=user name=user><br><input id=pin type=password name=pin format=NNNN>"
                                      "<div style='height:3000px'></div><input id=far name=far></body></html>");
        page("http://test/next.html", "<html><body>next</body></html>");
        // The control shows the page in a window of the platform, as a host's control does.
        KrtHandle window = platform().find<krtsim::SimGraphics>()->createWindow(KRT_WINDOW_KIND_APP, krtsim::SimRect { 0, 0, 240, 320 });
        void* made = nullptr;
        ASSERT_EQ(1, CreateIControl("Browser", window, 0, 0, 240, 320, &made, 1, nullptr, nullptr));
        m_control = static_cast<WebControl::IControl*>(made);
        m_controls.push_back(m_control);
        // The listeners are set before the load, because the wait for its end goes through m_host.
        m_control->setControlListener(&m_host);
        m_control->setPolicyListener(&m_host);
        ASSERT_TRUE(loadAndWait(m_control, m_host, "http://test/form.html"));
    }
    void TearDown() override
    {
        PlatformTextEditor::releaseWindowMgr();
        controltest::ControlTest::TearDown();
    }
    SimNativeControls& controls() { return *platform().find<SimNativeControls>(); }
    Document* document() { return impl(m_control)->mainFrame()->document(); }
    HTMLInputElement* input(const char* id) { return static_cast<HTMLInputElement*>(document()->getElementById(id)); }
    CNavigation* navigation() { return impl(m_control)->page()->navigation(); }
    RenderTextControl* textControl(const char* id) { return input(id)->textControl(); }
    int32_t controlWindow()
    {
        // Starts at a value no test expects, so a getWindow() that leaves it untouched is not
        // mistaken for the -1 that means no editor is open.
        int32_t window = -2;
        m_control->getWindow(&window);
        return window;
    }
    // Activates the field and answers its open edit control.
    SimNativeControls::Edit* activate(const char* id)
    {
        // Rendering is brought up to date first so that the field has a renderer and a position.
        // The newest edit control is answered, or null when the click opened none.
        document()->updateRendering();
        input(id)->focus();
        input(id)->dispatchSimulatedClick(nullptr);
        std::vector<KrtHandle> edits = controls().edits();
        return edits.empty() ? nullptr : controls().edit(edits.back());
    }

    WebControl::IControl* m_control { nullptr };
    qvbtest::RecordingListener m_host;
};

TEST_F(FormControlEditTest, APasswordIsEditedInlineOverItsBoxOnAnInPlaceDevice)
{
    platform().find<krtsim::SimSystemServices>()->setInputDeviceFlag(1);
    // Inline editing needs a password field and the full-screen setting off; the second and third
    // cases each break one of these conditions.
    const struct {
        const char* id;
        bool fullScreenSetting;
        bool inlineEdit;
    } cases[] = { { "pin", false, true }, { "user", false, false }, { "pin", true, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + (c.fullScreenSetting ? " full-screen setting" : ""));
        m_control->setPageSettingFlag(c.fullScreenSetting);
        SimNativeControls::Edit* edit = activate(c.id);
        ASSERT_TRUE(edit);
        // An inline editor is a child of the window the control itself sits in; a full-screen one
        // has another parent.
        EXPECT_EQ(edit->window == impl(m_control)->parentWindow(), c.inlineEdit);
        if (c.inlineEdit) {
            // Over the field's box in the window.
            IntRect box = impl(m_control)->mainFrame()->view()->contentsToWindow(input(c.id)->renderer()->absoluteBoundingBoxRect());
            krtsim::SimGraphics::Window* window = platform().find<krtsim::SimGraphics>()->window(controls().edits().back());
            ASSERT_TRUE(window);
            EXPECT_EQ(box.x(), window->rect.x);
            EXPECT_EQ(box.y(), window->rect.y);
            EXPECT_EQ(box.width(), window->rect.width);
            EXPECT_EQ(box.height(), window->rect.height);
        }
        ASSERT_TRUE(navigation());
        EXPECT_TRUE(navigation()->isCursorHidden());
        controls().typeInOpenEdit("42");
        controls().userKey(SimNativeControls::KeySelect);
        EXPECT_TRUE(controls().edits().empty());
        EXPECT_FALSE(navigation()->isCursorHidden());
        EXPECT_EQ("42", input(c.id)->value());
        // The pin field is used by two cases, so its value is cleared for the next one.
        input(c.id)->setValue("");
    }
}

TEST_F(FormControlEditTest, TheControlRefreshesTheInputModeOfTheOpenInlineEditor)
{
    platform().find<krtsim::SimSystemServices>()->setInputDeviceFlag(1);
    EXPECT_EQ(WebControl::WEBCONTROL_MISSING, m_control->activateFocusedTextEditor(0, 0)) << "no field is being edited";
    SimNativeControls::Edit* edit = activate("pin");
    ASSERT_TRUE(edit);
    // A digits-only mask opens in the numeric mode; the refresh puts the plain mode back.
    EXPECT_EQ(5, edit->inputMode);
    // The same call that found nothing to act on above succeeds now that an inline editor is open.
    EXPECT_EQ(WebControl::WEBCONTROL_OK, m_control->activateFocusedTextEditor(0, 0));
    EXPECT_EQ(0, edit->inputMode);
}

TEST_F(FormControlEditTest, WithoutTheDeviceFlagEveryFieldGetsTheFullScreenEditor)
{
    platform().find<krtsim::SimSystemServices>()->setInputDeviceFlag(0);
    SimNativeControls::Edit* edit = activate("pin");
    ASSERT_TRUE(edit);
    EXPECT_NE(edit->window, impl(m_control)->parentWindow());
    // The full-screen editor must still hide what is typed into a password field.
    EXPECT_TRUE(edit->secret);
    controls().userKey(SimNativeControls::KeyBack);
    EXPECT_EQ("", input("pin")->value());
}

TEST_F(FormControlEditTest, TheControlsWindowIsTheEditControlWhileEditing)
{
    EXPECT_EQ(-1, controlWindow());
    SimNativeControls::Edit* edit = activate("user");
    ASSERT_TRUE(edit);
    // While a field is edited the control reports the handle of the edit control, and goes back to
    // -1 once that closes.
    EXPECT_EQ(controls().edits().back(), controlWindow());
    controls().userKey(SimNativeControls::KeyBack);
    EXPECT_EQ(-1, controlWindow());
}

TEST_F(FormControlEditTest, AReopenWaitsUntilTheFieldIsPaintedInView)
{
    for (const char* id : { "user", "far" }) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(activate(id));
        // Ends the editing with a request to reopen: the editor closes at once and the reopening
        // stays pending until the field is painted within the view.
        textControl(id)->nativeEditingEnded(true, true);
        EXPECT_TRUE(controls().edits().empty());
        input(id)->renderer()->repaint();
        if (!strcmp(id, "far")) {
            // Painted out of the view, the field stays closed.
            runUntil([] { return false; }, 300);
            EXPECT_TRUE(controls().edits().empty());
            EXPECT_TRUE(textControl(id)->isReopenPending());
            ASSERT_TRUE(impl(m_control)->backingStore()->scrollBy(0, 3000));
            // The earlier repaint fell outside the view and did not count, so the field has to be
            // painted again after the scroll.
            input(id)->renderer()->repaint();
        }
        ASSERT_TRUE(runUntil([&] { return !controls().edits().empty(); }));
        EXPECT_TRUE(textControl(id)->isEditing());
        EXPECT_FALSE(textControl(id)->isReopenPending());
        // The cursor went to the field, where a click opens it.
        IntRect box = input(id)->renderer()->absoluteBoundingBoxRect();
        // Both sides are in page coordinates, so no conversion is needed even after scrolling.
        EXPECT_EQ(box.location(), navigation()->cursorPosition());
        controls().userKey(SimNativeControls::KeyBack);
        EXPECT_TRUE(controls().edits().empty());
    }
}

TEST_F(FormControlEditTest, AFieldOpensNoEditorWhileANewLoadStarts)
{
    m_control->loadURL("http://test/next.html");
    // The test needs the moment when the new load has begun and the old form is still the
    // document, since activate() looks the field up there.
    ASSERT_FALSE(impl(m_control)->page()->isFinished());
    EXPECT_FALSE(activate("user"));
    // The field may have no text control at this point, which counts as not editing.
    EXPECT_FALSE(textControl("user") && textControl("user")->isEditing());
    // The transfer is served before the control goes.
    EXPECT_TRUE(runUntil([&] { return impl(m_control)->page()->isFinished(); }));
}

} // namespace
