/*
 * Keeps the chosen options and the two variables that mirror them in step. Attaching runs
 * initVariables, which tries its sources in turn and stores the outcome; later choices reach
 * selectionChanged through chooseOption or a change event. storeSelection also records each
 * option's state in m_lastSelection, and selectionChanged compares against the earlier record to
 * find the option to act on. Option values go through variable substitution before they are
 * compared or stored.
 */
#include "wap/wml/WMLSelectElement.h"

#include "engine/dom/Attribute.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventNames.h"
#include "engine/html/HTMLOptionElement.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElement.h"

namespace WebCore {

static const QualifiedName& inameAttr()
{
    static const QualifiedName name(nullAtom, "iname", nullAtom);
    return name;
}

static WMLBrowserContext* contextOf(const Element* element)
{
    WMLDocument* document = WMLDocument::from(element->document());
    return document ? document->browserContext() : nullptr;
}

static String substituted(const Element* element, const String& text) { return substituteVariables(element->document()->frame(), text, WMLBrowserContext::NoEscape); }

void WMLSelectElement::parseMappedAttribute(MappedAttribute* attribute)
{
    if (attribute->name().matches(HTMLNames::nameAttr) || attribute->name().matches(inameAttr())) {
        WMLBrowserContext* context = contextOf(this);
        String name = attribute->value().string().stripWhiteSpace();
        if (context && !name.isEmpty())
            context->addVariable(name, "", WMLBrowserContext::NoEscape);
    }
    HTMLSelectElement::parseMappedAttribute(attribute);
}

Vector<HTMLOptionElement*> WMLSelectElement::options() const
{
    // listItems() can hold entries other than options, so these are filtered out; positions in the
    // result are then plain option numbers, as setSelectedIndex takes them.
    Vector<HTMLOptionElement*> result;
    for (HTMLElement* item : listItems()) {
        if (item->hasTagName(HTMLNames::optionTag))
            result.push_back(static_cast<HTMLOptionElement*>(item));
    }
    return result;
}

static Vector<String> splitList(const String& text, bool multiple)
{
    Vector<String> parts;
    // A single select keeps the text whole, so a value that itself contains ';' can still match.
    // For a multiple one "1;;3" gives "1", "" and "3", and an empty text gives one empty part.
    if (!multiple) {
        parts.push_back(text);
        return parts;
    }
    int start = 0;
    while (true) {
        int end = text.find(';', start);
        parts.push_back(text.substring(start, end < 0 ? text.length() - start : end - start));
        if (end < 0)
            return parts;
        start = end + 1;
    }
}

bool WMLSelectElement::selectIndexes(const String& list)
{
    Vector<HTMLOptionElement*> all = options();
    bool any = false;
    for (const String& part : splitList(list, multiple())) {
        bool ok = false;
        int number = part.stripWhiteSpace().toInt(&ok);
        // Positions count from 1, and unusable parts are passed over: in a multiple list of three
        // options, "2;9;x" selects just the second.
        if (!ok || number < 1 || number > static_cast<int>(all.size()))
            continue;
        // The old selection is dropped at the first usable part, not before, so a list without one
        // changes nothing and the caller can try its next source.
        if (!any)
            setSelectedIndex(-1);
        // In a multiple list the second argument is false, which keeps the options chosen by
        // earlier parts.
        setSelectedIndex(number - 1, !multiple());
        any = true;
    }
    return any;
}

bool WMLSelectElement::selectValues(const String& list)
{
    Vector<HTMLOptionElement*> all = options();
    bool any = false;
    for (const String& part : splitList(list, multiple())) {
        // An empty variable or attribute therefore chooses nothing, not even an option whose value
        // is empty.
        if (part.isEmpty())
            continue;
        for (size_t i = 0; i < all.size(); ++i) {
            if (substituted(all[i], all[i]->value()) != part)
                continue;
            if (!any)
                setSelectedIndex(-1);
            setSelectedIndex(static_cast<int>(i), !multiple());
            any = true;
            // The first option with the value wins; later duplicates stay unselected.
            break;
        }
    }
    return any;
}

void WMLSelectElement::initVariables()
{
    WMLBrowserContext* context = contextOf(this);
    if (!context)
        return;
    // While this is set, defaultEventHandler ignores change events, so setting up the selection
    // never runs an onpick.
    m_initializing = true;
    String iname = getAttribute(inameAttr()).string().stripWhiteSpace();
    String name = getAttribute(HTMLNames::nameAttr).string().stripWhiteSpace();
    // Each source is tried only when those before it chose nothing. With three options and "7" in
    // the iname variable, selectIndexes returns false and ivalue is looked at next.
    bool chosen = !iname.isEmpty() && selectIndexes(context->variable(iname));
    chosen = chosen || selectIndexes(getAttribute(String("ivalue")));
    chosen = chosen || (!name.isEmpty() && selectValues(context->variable(name)));
    chosen = chosen || selectValues(substituted(this, getAttribute(HTMLNames::valueAttr)));
    // A single select must not start without a choice, so it falls back to its first option; a
    // multiple one may stay empty.
    if (!chosen && !multiple() && selectedIndex() < 0 && !options().empty())
        setSelectedIndex(0);
    // The starting choice fills variables still empty; a choice made before stays.
    storeSelection(true);
    m_initializing = false;
}

void WMLSelectElement::storeSelection(bool onlyEmpty)
{
    WMLBrowserContext* context = contextOf(this);
    Vector<HTMLOptionElement*> all = options();
    String values;
    String indexes;
    // The record is rebuilt even without a browser context, because selectionChanged depends on
    // it.
    m_lastSelection.assign(all.size(), false);
    for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i]->selected())
            continue;
        m_lastSelection[i] = true;
        String value = substituted(all[i], all[i]->value());
        // The position stored is that of the first option with the same value.
        size_t first = i;
        // The search stops at the first match: with values x, y, x and the third option chosen,
        // the position stored is 1. Options with an empty value keep their own position.
        for (size_t j = 0; j < i && first == i; ++j) {
            if (!value.isEmpty() && substituted(all[j], all[j]->value()) == value)
                first = j;
        }
        // Null means that nothing was added yet, which differs from an empty first value. Choosing
        // the first and third of a, b, c yields "a;c" and "1;3".
        String separator = values.isNull() ? String("") : String(";");
        values = values.isNull() ? value : values + separator + value;
        indexes = indexes.isNull() ? String::number(static_cast<int>(first + 1)) : indexes + separator + String::number(static_cast<int>(first + 1));
    }
    if (!context)
        return;
    String name = getAttribute(HTMLNames::nameAttr).string().stripWhiteSpace();
    String iname = getAttribute(inameAttr()).string().stripWhiteSpace();
    // With onlyEmpty the two variables are tested separately, so one can be filled while the other
    // keeps its content.
    if (!name.isEmpty() && (!onlyEmpty || context->variable(name).isEmpty()))
        context->setVariable(name, values);
    if (!iname.isEmpty() && (!onlyEmpty || context->variable(iname).isEmpty()))
        context->setVariable(iname, indexes);
}

void WMLSelectElement::resetVariables()
{
    WMLBrowserContext* context = contextOf(this);
    String name = getAttribute(HTMLNames::nameAttr).string().stripWhiteSpace();
    if (name.isEmpty())
        name = getAttribute(inameAttr()).string().stripWhiteSpace();
    if (context && !name.isEmpty())
        context->setVariable(name, "");
}

void WMLSelectElement::attach()
{
    // Repeated attaches leave the selection alone; detach clears the flag, so the next attach
    // after it reads the variables again.
    if (!m_initialized) {
        m_initialized = true;
        initVariables();
    }
    HTMLSelectElement::attach();
}

void WMLSelectElement::detach()
{
    HTMLSelectElement::detach();
    m_initialized = false;
}

void WMLSelectElement::chooseOption(int index)
{
    Vector<HTMLOptionElement*> all = options();
    if (index < 0 || index >= static_cast<int>(all.size()))
        return;
    if (multiple())
        all[index]->setSelected(!all[index]->selected());
    else
        setSelectedIndex(index);
    // Should a change event follow for the same choice, m_lastSelection already matches the
    // options and nothing is picked a second time.
    selectionChanged();
}

void WMLSelectElement::defaultEventHandler(Event* event)
{
    if (event->type() == eventNames().changeEvent && !m_initializing)
        selectionChanged();
    HTMLSelectElement::defaultEventHandler(event);
}

void WMLSelectElement::selectionChanged()
{
    // Running the onpick can navigate away and release this element, so a reference is held until
    // the method returns.
    RefPtr<Node> protect(this);
    // The copy has to be taken before storeSelection overwrites the record.
    Vector<bool> before = m_lastSelection;
    storeSelection();
    Vector<HTMLOptionElement*> all = options();
    // The option whose state changed picks: a newly chosen one, or any toggled in a multiple list.
    RefPtr<HTMLOptionElement> picked;
    for (size_t i = 0; i < all.size() && !picked; ++i) {
        bool was = i < before.size() && before[i];
        // Moving a single select from option 1 to option 3 changes both; option 1 is met first but
        // is no longer selected, so option 3 is the one picked.
        if (all[i]->selected() != was && (all[i]->selected() || multiple()))
            picked = all[i];
    }
    WMLDocument* document = WMLDocument::from(this->document());
    if (!picked || !document)
        return;
    String target = substituted(picked.get(), picked->getAttribute(String("onpick"))).stripWhiteSpace();
    // An onpick attribute takes precedence; the pick event goes to the option's children only when
    // there is none.
    if (!target.isEmpty()) {
        document->goToTarget(target, true, false);
        return;
    }
    bool handled = false;
    WMLElement::dispatchWMLEventToChildren(picked.get(), WMLPickEvent, true, &handled);
}

} // namespace WebCore
