// Activating form controls on a page: a text field or text area opens the native editor and
// leaving it keeps what was typed; a select opens the native list; the user's keys reach
// whichever of them is open.
#include "engine/dom/Event.h"
#include "engine/dom/EventNames.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/html/HTMLSelectElement.h"
#include "engine/html/HTMLTextAreaElement.h"
#include "engine/rendering/RenderListBox.h"
#include "engine/rendering/RenderTextControl.h"
#include "tests/forms/FormPageTest.h"

#include <gtest/gtest.h>

using namespace WebCore;
using krtsim::SimNativeControls;

namespace {

using formstest::CountingListener;

// Drives one small form through simulated clicks and keys, and checks both sides of an activation:
// the native controls that are open, and the state of the DOM elements behind them. A click on an
// element opens an edit or a list in the simulator, typed text and keys go to whatever is open,
// and closing it passes the result back to the element. Listeners count change events, so a silent
// or repeated notification shows up as well as a wrong value.
class FormActivationTest : public formstest::FormPageTest {
protected:
    const char* page() const override
    {
        return "<form><input id=name name=name><input id=locked name=locked readonly><input id=box type=checkbox>"
               "<textarea id=notes name=notes></textarea>"
               "<select id=one name=one><option>a<option>b<option>c</select></form>";
    }
};

TEST_F(FormActivationTest, ActivationOpensTheEditorOnlyForEditableTextControls)
{
    const struct {
        const char* id;
        bool edits;
    } cases[] = { { "name", true }, { "notes", true }, { "locked", false }, { "box", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The cases share one page, so the Back key at the end of the loop must leave nothing open
        // for the next one.
        element(c.id)->dispatchSimulatedClick(nullptr);
        EXPECT_EQ(controls().edits().size(), c.edits ? 1u : 0u);
        // The checkbox has no text control, hence the null check before asking whether it is
        // editing.
        EXPECT_EQ(element(c.id)->textControl() && element(c.id)->textControl()->isEditing(), c.edits);
        controls().userKey(SimNativeControls::KeyBack);
        EXPECT_TRUE(controls().edits().empty());
    }
}

TEST_F(FormActivationTest, TypedTextIsKeptWhenTheFieldLosesFocusOrLeavesThePage)
{
    auto* name = static_cast<HTMLInputElement*>(element("name"));
    auto* notes = static_cast<HTMLTextAreaElement*>(element("notes"));
    int changes = 0;
    name->addEventListener(eventNames().changeEvent, adoptRef(new CountingListener(changes)), false);
    name->focus();
    name->dispatchSimulatedClick(nullptr);
    ASSERT_TRUE(controls().typeInOpenEdit("typed"));
    // Moving the focus is what commits here: no key closes the editor, yet the value arrives with
    // exactly one change event.
    notes->focus();
    EXPECT_EQ("typed", name->value());
    EXPECT_EQ(1, changes);
    EXPECT_TRUE(controls().edits().empty());

    notes->dispatchSimulatedClick(nullptr);
    ASSERT_TRUE(controls().typeInOpenEdit("one\ntwo"));
    // The page may hold the last reference to the text area, and its value is read after the
    // removal, so the test keeps one of its own.
    RefPtr<Node> keep = notes;
    ExceptionCode ec = 0;
    notes->parentNode()->removeChild(notes, ec);
    EXPECT_EQ("one\ntwo", notes->value());
    EXPECT_TRUE(controls().edits().empty());
}

TEST_F(FormActivationTest, ASelectOpensTheListAndTheKeysChoose)
{
    auto* one = static_cast<HTMLSelectElement*>(element("one"));
    int changes = 0;
    one->addEventListener(eventNames().changeEvent, adoptRef(new CountingListener(changes)), false);
    EXPECT_FALSE(controls().userKey(SimNativeControls::KeyDown)) << "nothing is open";
    one->dispatchSimulatedClick(nullptr);
    ASSERT_EQ(1u, controls().lists().size());
    EXPECT_TRUE(one->listBox()->popupIsVisible());
    controls().userKey(SimNativeControls::KeyDown);
    controls().userKey(SimNativeControls::KeyDown);
    // The list opens on option 0, the default of a single select; two steps down and Select give
    // index 2.
    controls().userKey(SimNativeControls::KeySelect);
    EXPECT_TRUE(controls().lists().empty());
    EXPECT_EQ(2, one->selectedIndex());
    EXPECT_EQ(1, changes);
    // Back closes the list without a choice.
    one->dispatchSimulatedClick(nullptr);
    // The highlight moves off index 2 before Back, so an unchanged selection shows that the move
    // was discarded, and no further change event is sent.
    controls().userKey(SimNativeControls::KeyUp);
    controls().userKey(SimNativeControls::KeyBack);
    EXPECT_TRUE(controls().lists().empty());
    EXPECT_EQ(2, one->selectedIndex());
    EXPECT_EQ(1, changes);
}

} // namespace
