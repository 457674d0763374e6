/*
 * Presents a select element's list to a platform popup and writes the choice back to the element.
 * Indexes count every entry of listItems(), including group labels and separators, not just
 * options. showPopup records the selection, valueChanged alters it while the list is open, and
 * hidePopup compares the two and fires the change event if they differ.
 */
#include "engine/rendering/RenderListBox.h"

#include "engine/dom/EventNames.h"
#include "engine/html/HTMLOptGroupElement.h"
#include "engine/html/HTMLOptionElement.h"
#include "engine/html/HTMLSelectElement.h"
#include "engine/platform/PopupMenu.h"
#include "engine/rendering/RenderObject.h"

namespace WebCore {

using namespace HTMLNames;

RenderListBox::RenderListBox(HTMLSelectElement* select)
    : m_select(select)
{
}

// The popup is reference counted and may outlive this object, so it is told to drop its client
// pointer.
RenderListBox::~RenderListBox()
{
    if (!m_popup)
        return;
    m_popup->disconnectClient();
}

// The bounds check for the item queries below: an index past the end gives null, which they turn
// into an empty string or false.
HTMLElement* RenderListBox::listItem(unsigned listIndex) const
{
    const Vector<HTMLElement*>& items = m_select->listItems();
    return listIndex < items.size() ? items[listIndex] : nullptr;
}

Vector<bool> RenderListBox::selectionState() const
{
    // Entries that aren't options are recorded as false, which keeps positions in step with the
    // list so that two states can be compared directly.
    Vector<bool> state;
    for (HTMLElement* item : m_select->listItems())
        state.push_back(item->hasTagName(optionTag) && static_cast<HTMLOptionElement*>(item)->selected());
    return state;
}

void RenderListBox::showPopup()
{
    if (m_popupIsVisible)
        return;
    if (!m_popup)
        m_popup = PopupMenu::create(this, !m_select->usesMenuList());
    m_lastSelection = selectionState();
    m_changedWhileShown = false;
    // Set before show() because hidePopup returns at once while the flag is false, so a close
    // during show() would otherwise be missed. If the list didn't open or has closed again by
    // then, the flag is cleared below.
    m_popupIsVisible = true;
    m_popup->show(IntRect(), nullptr, selectedIndex());
    if (!m_popup->isShown())
        m_popupIsVisible = false;
}

void RenderListBox::hidePopup()
{
    if (!m_popupIsVisible)
        return;
    // Cleared before hide(), so a nested call to hidePopup from there returns at once and can't
    // fire a second event.
    m_popupIsVisible = false;
    m_popup->hide();
    // Choosing the option that was already selected leaves the states equal and fires nothing.
    // Going from the first of two options to the second changes true, false into false, true and
    // fires one event.
    if (m_changedWhileShown && selectionState() != m_lastSelection)
        m_select->dispatchHTMLEvent(eventNames().changeEvent, true, false);
    m_changedWhileShown = false;
}

void RenderListBox::valueChanged(int listIndex, bool)
{
    // Only the first report after opening clears the old selection. Later ones add to it, so a
    // list with several choices can report them one by one.
    if (!m_changedWhileShown) {
        for (HTMLElement* item : m_select->listItems()) {
            if (item->hasTagName(optionTag))
                static_cast<HTMLOptionElement*>(item)->setSelectedState(false);
        }
        m_changedWhileShown = true;
    }
    // A negative index selects nothing, so as a first report it leaves the element without a
    // selection.
    HTMLElement* item = listIndex < 0 ? nullptr : listItem(listIndex);
    if (item && item->hasTagName(optionTag))
        static_cast<HTMLOptionElement*>(item)->setSelectedState(true);
    m_select->setChanged();
    if (RenderObject* renderer = m_select->renderer())
        renderer->repaint();
}

String RenderListBox::itemText(unsigned listIndex) const
{
    HTMLElement* item = listItem(listIndex);
    if (!item)
        return String();
    if (item->hasTagName(optionTag))
        return static_cast<HTMLOptionElement*>(item)->text();
    if (item->hasTagName(optgroupTag))
        return static_cast<HTMLOptGroupElement*>(item)->label();
    return String();
}

bool RenderListBox::itemIsEnabled(unsigned listIndex) const
{
    HTMLElement* item = listItem(listIndex);
    if (!item || !item->hasTagName(optionTag) || static_cast<HTMLOptionElement*>(item)->disabled())
        return false;
    // An option is also disabled by its group, so the parent counts when it is an optgroup.
    Node* parent = item->parentNode();
    return !parent || !parent->hasTagName(optgroupTag) || !static_cast<HTMLOptGroupElement*>(parent)->disabled();
}

int RenderListBox::listSize() const
{
    return static_cast<int>(m_select->listItems().size());
}

int RenderListBox::selectedIndex() const
{
    const Vector<HTMLElement*>& items = m_select->listItems();
    // Finds the first selected option. With a group label followed by two options, the second one
    // selected gives 2. Without a selection the result is -1.
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i]->hasTagName(optionTag) && static_cast<HTMLOptionElement*>(items[i])->selected())
            return static_cast<int>(i);
    }
    return -1;
}

bool RenderListBox::itemIsSeparator(unsigned listIndex) const
{
    HTMLElement* item = listItem(listIndex);
    return item && item->hasTagName(hrTag);
}

bool RenderListBox::itemIsLabel(unsigned listIndex) const
{
    HTMLElement* item = listItem(listIndex);
    return item && item->hasTagName(optgroupTag);
}

bool RenderListBox::itemIsSelected(unsigned listIndex) const
{
    HTMLElement* item = listItem(listIndex);
    return item && item->hasTagName(optionTag) && static_cast<HTMLOptionElement*>(item)->selected();
}

void RenderListBox::setTextFromItem(unsigned)
{
}

String RenderListBox::popupTitle() const
{
    return m_select->getAttribute(nameAttr);
}

} // namespace WebCore
