/*
 * Manages the choices of a select through the flags of its options; the select itself stores no
 * selected index. Lookups, form data and reset walk listItems(), a flat list rebuilt when the
 * document's tree version changes. Selection changes go through setSelectedIndex(), while
 * ensureSelection() gives a menu list a default once parsing ends, after a reset or when script
 * changes the children.
 */
#include "engine/html/HTMLSelectElement.h"

#include "engine/dom/Document.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventNames.h"
#include "engine/html/FormDataList.h"
#include "engine/html/HTMLOptionElement.h"
#include "engine/rendering/RenderListBox.h"

namespace WebCore {

using namespace HTMLNames;

HTMLSelectElement::HTMLSelectElement(const QualifiedName& name, Document* document, HTMLFormElement* form)
    : HTMLFormControlElement(name, document, form)
{
}

// A negative size counts as 0, which usesMenuList() treats like 1.
int HTMLSelectElement::size() const { return std::max(0, getAttribute(sizeAttr).string().toIntPrefix()); }

void HTMLSelectElement::recalcListItems() const
{
    // The list holds raw pointers, valid for one tree version; any change to the document's tree
    // makes the next call rebuild it.
    uint64_t version = document()->domTreeVersion();
    if (version == m_listVersion)
        return;
    m_listItems.clear();
    for (Node* n = firstChild(); n; n = n->traverseNextNode(this)) {
        if (n->hasTagName(optionTag) || n->hasTagName(optgroupTag)) {
            m_listItems.push_back(static_cast<HTMLElement*>(n));
            // Moves to the end of the option's content, so the walk goes on after it. A group is
            // not skipped, so its options follow it in the list.
            if (n->hasTagName(optionTag))
                n = n->lastDescendant();
            continue;
        }
        // Anything but a group hides what it holds from the list.
        if (n->isElementNode())
            n = n->lastDescendant();
    }
    m_listVersion = version;
}

const Vector<HTMLElement*>& HTMLSelectElement::listItems() const
{
    recalcListItems();
    return m_listItems;
}

unsigned HTMLSelectElement::length() const
{
    unsigned count = 0;
    for (HTMLElement* item : listItems())
        count += item->hasTagName(optionTag);
    return count;
}

// Groups take no index: for a list of group, A, B, item(0) is A and item(1) is B. An index past
// the end gives null.
HTMLOptionElement* HTMLSelectElement::item(unsigned index) const
{
    unsigned i = 0;
    for (HTMLElement* item : listItems()) {
        if (!item->hasTagName(optionTag))
            continue;
        if (i++ == index)
            return static_cast<HTMLOptionElement*>(item);
    }
    return nullptr;
}

// Gives the first selected option, also in a multiple list; -1 when none is selected.
int HTMLSelectElement::selectedIndex() const
{
    int i = 0;
    for (HTMLElement* item : listItems()) {
        if (!item->hasTagName(optionTag))
            continue;
        if (static_cast<HTMLOptionElement*>(item)->selected())
            return i;
        ++i;
    }
    return -1;
}

void HTMLSelectElement::setSelectedIndex(int index, bool deselect, bool fireOnChange)
{
    // Taken before the flags change, so the change event can be held back when the selected index
    // stays the same.
    int previous = selectedIndex();
    int i = 0;
    for (HTMLElement* item : listItems()) {
        if (!item->hasTagName(optionTag))
            continue;
        HTMLOptionElement* option = static_cast<HTMLOptionElement*>(item);
        // With three options in a single-choice list, index 1 leaves the flags off, on, off. Index
        // -1 matches none, so they all go off. setSelectedState() is used because setSelected()
        // would call back into this method.
        if (i == index)
            option->setSelectedState(true);
        else if (deselect || !multiple())
            option->setSelectedState(false);
        ++i;
    }
    setChanged();
    if (fireOnChange && previous != selectedIndex())
        dispatchHTMLEvent(eventNames().changeEvent, true, false);
}

String HTMLSelectElement::value() const
{
    HTMLOptionElement* option = item(selectedIndex() < 0 ? 0 : selectedIndex());
    // No selection gives an empty string, not the first option's value.
    return option && selectedIndex() >= 0 ? option->value() : String("");
}

void HTMLSelectElement::optionInserted(HTMLOptionElement* option)
{
    // A newly inserted selected option takes over from the earlier choice in a single-choice list.
    if (option->selected() && !multiple())
        setSelectedIndex(option->index());
}

// A single-choice list shows something chosen: the first option when none is.
void HTMLSelectElement::ensureSelection()
{
    // Multiple lists and lists showing more than one row may stay without a choice.
    if (usesMenuList() && selectedIndex() < 0 && length())
        item(0)->setSelectedState(true);
}

bool HTMLSelectElement::appendFormData(FormDataList& list, bool)
{
    // A select without a name adds nothing. Otherwise each selected, enabled option adds its own
    // pair under that name, so a multiple list can send several.
    if (name().isEmpty())
        return false;
    bool appended = false;
    for (HTMLElement* element : listItems()) {
        if (!element->hasTagName(optionTag))
            continue;
        HTMLOptionElement* option = static_cast<HTMLOptionElement*>(element);
        if (option->selected() && !option->disabled()) {
            list.appendData(name(), option->value());
            appended = true;
        }
    }
    return appended;
}

void HTMLSelectElement::reset()
{
    for (HTMLElement* element : listItems()) {
        if (element->hasTagName(optionTag))
            static_cast<HTMLOptionElement*>(element)->setSelectedState(static_cast<HTMLOptionElement*>(element)->defaultSelected());
    }
    // Runs after the defaults are restored, since a menu list may have no option marked selected.
    ensureSelection();
    setChanged();
}

void HTMLSelectElement::childrenChanged(bool changedByParser)
{
    HTMLFormControlElement::childrenChanged(changedByParser);
    // During parsing a default would come too early, as a later option may be marked selected;
    // finishParsingChildren() makes the choice then.
    if (!changedByParser)
        ensureSelection();
}

void HTMLSelectElement::finishParsingChildren()
{
    // With several options marked selected in a single-choice list, the last one wins.
    if (!multiple()) {
        // Options 1 and 3 of four marked selected give last = 3, and setSelectedIndex(3) clears
        // option 1. With none marked, last stays -1 and ensureSelection() decides.
        int last = -1;
        int i = 0;
        for (HTMLElement* element : listItems()) {
            if (!element->hasTagName(optionTag))
                continue;
            if (static_cast<HTMLOptionElement*>(element)->selected())
                last = i;
            ++i;
        }
        if (last >= 0)
            setSelectedIndex(last);
    }
    ensureSelection();
}

// Defined here, where RenderListBox is complete, because unique_ptr deletes it.
HTMLSelectElement::~HTMLSelectElement() = default;

void HTMLSelectElement::defaultEventHandler(Event* event)
{
    if (event->type() != eventNames().DOMActivateEvent || disabled()) {
        HTMLFormControlElement::defaultEventHandler(event);
        return;
    }
    // Made at the first activation and reused for later ones until the select leaves the document.
    if (!m_listBox)
        m_listBox = std::make_unique<RenderListBox>(this);
    event->setDefaultHandled();
    m_listBox->showPopup();
}

void HTMLSelectElement::removedFromDocument()
{
    // A list shown for a select that left the page closes without a choice.
    m_listBox.reset();
    HTMLFormControlElement::removedFromDocument();
}

} // namespace WebCore
