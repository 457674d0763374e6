// A select element chosen in the native list: the DOM selection, one change event, and the
// form data that a submission would send.
#include "engine/dom/DOMImplementation.h"
#include "engine/dom/Document.h"
#include "engine/dom/EventListener.h"
#include "engine/dom/EventNames.h"
#include "engine/html/FormDataList.h"
#include "engine/html/HTMLSelectElement.h"
#include "engine/platform/text/TextEncoding.h"
#include "engine/rendering/RenderListBox.h"
#include "sim/SimNativeControls.h"
#include "tests/forms/FormPageTest.h"

#include <gtest/gtest.h>

using namespace WebCore;
using krtsim::SimNativeControls;

namespace {

using formstest::CountingListener;

// Drives a select element through RenderListBox and the simulated list, then reads the result back
// from the DOM or from the form data.
class SelectPopupTest : public formstest::FormPageTest {
protected:
    const char* page() const override
    {
        // The optgroup label takes a row in the native list but is no option, so rows and option
        // indexes differ by one in the first select.
        return "<form><select id=one name=colour><optgroup label=Warm><option value=r>Red<option value=o disabled>Orange</optgroup>"
               "<option value=b selected>Blue</select>"
               "<select id=many name=sizes multiple><option value=s selected>Small<option value=m>Medium<option value=l>Large</select></form>";
    }
    HTMLSelectElement* select(const char* id) { return static_cast<HTMLSelectElement*>(m_document->getElementById(id)); }
    KrtHandle shownList()
    {
        std::vector<KrtHandle> lists = controls().lists();
        return lists.empty() ? KRT_INVALID_HANDLE : lists.back();
    }
    // Joins the data items in order, each followed by ";". Names and values are separate items, so
    // one chosen option reads "sizes;m;".
    std::string formData(HTMLSelectElement* element)
    {
        FormDataList list(UTF8Encoding());
        element->appendFormData(list, false);
        std::string out;
        for (const FormDataList::Item& item : list.items())
            out += item.data.toStdString() + ";";
        return out;
    }
};

TEST_F(SelectPopupTest, ChoiceInTheListSelectsTheOptionAndFiresOneChange)
{
    HTMLSelectElement* one = select("one");
    int changes = 0;
    one->addEventListener(eventNames().changeEvent, adoptRef(new CountingListener(changes)), false);
    RenderListBox box(one);
    box.showPopup();
    KrtHandle list = shownList();
    ASSERT_NE(KRT_INVALID_HANDLE, list);
    // The list's title comes from the select's name attribute.
    EXPECT_EQ(u"colour", controls().windowTitle(controls().list(list)->window));
    // Rows: the group label, Red, Orange (disabled), Blue; Blue is current.
    EXPECT_EQ(3, controls().list(list)->current);
    // The simulator refuses to move to a row that cannot be chosen, here the disabled Orange.
    EXPECT_FALSE(controls().moveTo(list, 2));
    EXPECT_TRUE(controls().moveTo(list, 1));
    controls().pressKey(list, SimNativeControls::KeyConfirm);
    EXPECT_FALSE(box.popupIsVisible());
    // selectedIndex counts options only: row 1 of the list is option 0, because the group label
    // took row 0.
    EXPECT_EQ(0, one->selectedIndex());
    EXPECT_EQ("r", one->value());
    EXPECT_EQ(1, changes);

    // Cancelling leaves the choice and fires nothing.
    box.showPopup();
    list = shownList();
    // The list reopens with Red chosen. Moving to Blue before going back shows that moving alone
    // selects nothing.
    controls().moveTo(list, 3);
    controls().pressKey(list, SimNativeControls::KeyBack);
    EXPECT_EQ("r", one->value());
    EXPECT_EQ(1, changes);
}

TEST_F(SelectPopupTest, MultipleSelectTakesTheCheckedOptions)
{
    HTMLSelectElement* many = select("many");
    RenderListBox box(many);
    box.showPopup();
    KrtHandle list = shownList();
    // Small starts out selected, so its toggle unchecks it while the other two become checked. The
    // form data then holds m and l but no s.
    controls().toggle(list, 0);
    controls().toggle(list, 1);
    controls().toggle(list, 2);
    controls().pressKey(list, SimNativeControls::KeySoftLeft);
    EXPECT_EQ("sizes;m;sizes;l;", formData(many));
}

TEST_F(SelectPopupTest, ListGoesAwayWithItsElementsClient)
{
    {
        // The box dies at the end of this block with its list open and no key pressed; its
        // destruction has to close the native window.
        RenderListBox box(select("one"));
        box.showPopup();
        EXPECT_EQ(1u, controls().lists().size());
    }
    EXPECT_TRUE(controls().lists().empty());
}

} // namespace
