// Text fields and text areas edited in the native editor: the text typed there becomes the
// value on accept (with one change event), cancel and failures leave the field as it was.
#include "engine/dom/DOMImplementation.h"
#include "engine/dom/Document.h"
#include "engine/dom/EventListener.h"
#include "engine/dom/EventNames.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/html/HTMLTextAreaElement.h"
#include "engine/rendering/RenderTextControl.h"
#include "sim/SimNativeControls.h"
#include "tests/forms/FormPageTest.h"

#include <gtest/gtest.h>

using namespace WebCore;
using krtsim::SimNativeControls;

namespace {

using formstest::CountingListener;

// Each test puts a RenderTextControl over one element of the parsed page, opens the native editor,
// and then plays the user through the simulated edit control found by its handle. What was typed
// is compared with the DOM value before and after the session ends.
class NativeTextEditorTest : public formstest::FormPageTest {
protected:
    // Each field serves one rule: name opens with text, pin is secret, notes is cut at 12
    // characters, code takes its length from a mask and fixed refuses editing.
    const char* page() const override
    {
        return "<form><input id=name name=name value=old><input id=pin type=password name=pin>"
               "<textarea id=notes name=notes maxlength=12></textarea><input id=code format=NNN name=code>"
               "<input id=fixed readonly value=same></form>";
    }
    // Answers the last edit control in the simulator's list, or KRT_INVALID_HANDLE when no editor
    // is open, so a test that goes on to look inside the control needs an open one.
    KrtHandle openEdit()
    {
        std::vector<KrtHandle> edits = controls().edits();
        return edits.empty() ? KRT_INVALID_HANDLE : edits.back();
    }
};

TEST_F(NativeTextEditorTest, AcceptedTextBecomesTheValueWithOneChange)
{
    HTMLInputElement* name = static_cast<HTMLInputElement*>(element("name"));
    // The listener keeps a reference to this local, so it has to stay in scope for as long as
    // change events can be fired at the element.
    int changes = 0;
    name->addEventListener(eventNames().changeEvent, adoptRef(new CountingListener(changes)), false);
    RenderTextControl control(name);
    control.openNativeTextEditor();
    // Opening while a session is running must not make a second control, which the count of one
    // below checks.
    control.openNativeTextEditor();
    ASSERT_EQ(1u, controls().edits().size());
    KrtHandle edit = openEdit();
    EXPECT_FALSE(controls().edit(edit)->secret);
    EXPECT_EQ(u"old", controls().edit(edit)->text);
    // The control opened with "old" in it; emptying it first leaves "hello" as the whole text.
    controls().editSetText(edit, nullptr);
    controls().type(edit, "hello");
    // Typing stays in the native control. The element changes only once the accept notification is
    // handled.
    EXPECT_EQ("old", name->value());
    controls().notifyEdit(edit, KRT_UI_EDIT_ACCEPT);
    EXPECT_FALSE(control.isEditing());
    EXPECT_TRUE(controls().edits().empty());
    EXPECT_EQ("hello", name->value());
    EXPECT_EQ(1, changes);
}

TEST_F(NativeTextEditorTest, CancelAndTheEndKeyLeaveTheValue)
{
    HTMLInputElement* name = static_cast<HTMLInputElement*>(element("name"));
    RenderTextControl control(name);
    // Both passes use the same control, so the second one also shows that a cancelled session can
    // be followed by a new one.
    for (bool endKey : { false, true }) {
        control.openNativeTextEditor();
        KrtHandle edit = openEdit();
        controls().type(edit, "typed");
        if (endKey)
            controls().pressEditKey(edit, 212);
        else
            controls().notifyEdit(edit, KRT_UI_EDIT_CANCEL);
        EXPECT_FALSE(control.isEditing()) << endKey;
        EXPECT_EQ("old", name->value()) << endKey;
        EXPECT_TRUE(controls().edits().empty()) << endKey;
    }
}

TEST_F(NativeTextEditorTest, PasswordIsEditedSecretlyAndNeverTraced)
{
    HTMLInputElement* pin = static_cast<HTMLInputElement*>(element("pin"));
    RenderTextControl control(pin);
    control.openNativeTextEditor();
    KrtHandle edit = openEdit();
    ASSERT_NE(KRT_INVALID_HANDLE, edit);
    EXPECT_TRUE(controls().edit(edit)->secret);
    // The field sets no maxlength, so this is the password limit of controlMaxLength, the one that
    // cuts 5000 to 1023 in the format tests.
    EXPECT_EQ(1023, controls().edit(edit)->maxLength);
    controls().type(edit, "s3cretpw");
    // Keys are pressed as well as text typed, because a key handler could trace the code of each
    // key. The casts give the list a single element type.
    for (int key : { int('s'), int('3'), 1483 })
        controls().pressEditKey(edit, key);
    controls().notifyEdit(edit, KRT_UI_EDIT_ACCEPT);
    EXPECT_EQ("s3cretpw", pin->value());
    for (const auto& line : platform().debug().traces()) {
        EXPECT_EQ(std::string::npos, line.text.find("s3cret")) << line.text;
        // 115 is the code of 's', the first key pressed above.
        EXPECT_EQ(std::string::npos, line.text.find("key 115")) << line.text;
    }
}

TEST_F(NativeTextEditorTest, TextAreaKeepsLineBreaksAndItsLengthAndFieldsDropThem)
{
    HTMLTextAreaElement* notes = static_cast<HTMLTextAreaElement*>(element("notes"));
    RenderTextControl area(notes);
    area.openNativeTextEditor();
    KrtHandle edit = openEdit();
    // The limit of 12 counts line breaks: "one\n" and "two\n" take 8 characters, which leaves 4
    // for "thre".
    controls().type(edit, "one\ntwo\nthree four");
    controls().notifyEdit(edit, KRT_UI_EDIT_ACCEPT);
    EXPECT_EQ("one\ntwo\nthre", notes->value());

    HTMLInputElement* name = static_cast<HTMLInputElement*>(element("name"));
    RenderTextControl field(name);
    field.openNativeTextEditor();
    edit = openEdit();
    controls().editSetText(edit, nullptr);
    controls().type(edit, "a\nb");
    controls().notifyEdit(edit, KRT_UI_EDIT_ACCEPT);
    // A single-line field removes the break and puts no space in its place.
    EXPECT_EQ("ab", name->value());
}

TEST_F(NativeTextEditorTest, FormatMaskLimitsTheEditControl)
{
    RenderTextControl control(element("code"));
    control.openNativeTextEditor();
    KrtHandle edit = openEdit();
    // Three mask letters give a length of 3, so "12345" is cut to "123" below. Input mode 5 is
    // what platformInputMode makes of the mode 0 that an N mask selects.
    EXPECT_EQ(3, controls().edit(edit)->maxLength);
    EXPECT_EQ(5, controls().edit(edit)->inputMode);
    controls().type(edit, "12345");
    controls().notifyEdit(edit, KRT_UI_EDIT_ACCEPT);
    EXPECT_EQ("123", static_cast<HTMLInputElement*>(element("code"))->value());
}

TEST_F(NativeTextEditorTest, FailedWindowLeavesTheFieldEditableAgain)
{
    // One pass fails a window creation and the other the edit control's. Either way the editor has
    // to end up closed, with its main window handle back at -1.
    for (bool editControlFails : { false, true }) {
        SCOPED_TRACE(editControlFails);
        RenderTextControl control(element("name"));
        if (editControlFails)
            controls().failNextEditCreations(1);
        else
            controls().failNextCreations(1);
        control.openNativeTextEditor();
        EXPECT_FALSE(control.isEditing());
        EXPECT_TRUE(controls().edits().empty());
        EXPECT_FALSE(control.editor()->isOpen());
        EXPECT_EQ(-1, control.editor()->mainWindow());
        // Only one failure was armed, so this second try on the same control succeeds unless the
        // first left some editing state behind.
        control.openNativeTextEditor();
        EXPECT_TRUE(control.isEditing());
        EXPECT_EQ(1u, controls().edits().size());
        // Ends the session directly, without a notification from the edit control.
        control.nativeEditingEnded(false, false);
    }
    // The two failures trace different messages, so both are searched for and summed: one line
    // from each pass makes 2. The successful retries must add none.
    int traced = 0;
    for (const auto& line : platform().debug().traces()) {
        traced += line.text.find("createMainWindow:Window creation failed") != std::string::npos;
        traced += line.text.find("createSelfWindow:Window creation failed") != std::string::npos;
    }
    EXPECT_EQ(2, traced);
}

TEST_F(NativeTextEditorTest, ReadOnlyFieldAndDestroyedControlOpenNothing)
{
    RenderTextControl fixed(element("fixed"));
    fixed.openNativeTextEditor();
    EXPECT_FALSE(fixed.isEditing());
    EXPECT_TRUE(controls().edits().empty());
    {
        // The control goes out of scope in mid-session. Its destruction has to close the native
        // edit and drop "lost" instead of storing it.
        RenderTextControl control(element("name"));
        control.openNativeTextEditor();
        controls().type(openEdit(), "lost");
    }
    EXPECT_TRUE(controls().edits().empty());
    EXPECT_EQ("old", static_cast<HTMLInputElement*>(element("name"))->value());
}

} // namespace
