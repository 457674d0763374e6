/*
 * Ties a text field to the WML variable it names and checks its text against an input mask. The
 * mask is parsed again for each check, into a list of fixed positions and an optional counted
 * class at the end. When the field is attached, the variable's value goes into the field; on input
 * and change events the field's text goes back into the variable if it fits the whole mask.
 * m_initialized limits the first step to once between attach and detach.
 */
#include "wap/wml/WMLInputElement.h"

#include "engine/dom/Attribute.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/KeyboardEvent.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"

#include <cwctype>

namespace WebCore {

namespace {

    // One position of a parsed mask: a class letter or a literal character.
    struct MaskEntry {
        UChar character;
        bool literal;
    };

    struct Mask {
        Vector<MaskEntry> fixed;
        // The final "*f" (any number, repeatMax -1) or "nf" (up to n) entry.
        MaskEntry repeat { 0, false };
        // Zero means the mask has no counted end, so fitsFormat refuses text longer than the fixed
        // part.
        int repeatMax { 0 };
    };

    bool isClassLetter(UChar c) { return c == 'A' || c == 'a' || c == 'N' || c == 'X' || c == 'x' || c == 'M' || c == 'm'; }

    // Reads the mask left to right: "NN3A" gives two fixed N entries and a repeat of A up to 3
    // times. On false, the entries read so far are still in mask, so callers must not use it then.
    bool parseMask(const String& text, Mask& mask)
    {
        unsigned length = text.length();
        if (!length)
            return false;
        for (unsigned i = 0; i < length; ++i) {
            UChar c = text[i];
            if (c == '\\') {
                if (i + 1 >= length)
                    return false;
                // The step past the backslash takes the next character as it is, so an escaped N
                // is a literal and not the digit class.
                mask.fixed.push_back({ text[++i], true });
                continue;
            }
            if (isClassLetter(c)) {
                mask.fixed.push_back({ c, false });
                continue;
            }
            // A count applies to the last entry of the mask only.
            bool counted = c == '*' || (c >= '1' && c <= '9');
            // The count must be the last character but one: in "3AN" it stands at 0, and 0 + 2 is
            // not 3, so the mask is refused.
            if (!counted || i + 2 != length || !isClassLetter(text[i + 1]))
                return false;
            mask.repeat = { text[i + 1], false };
            mask.repeatMax = c == '*' ? -1 : c - '0';
            return true;
        }
        return true;
    }

    bool isUpper(UChar c) { return std::iswupper(c); }
    bool isLower(UChar c) { return std::iswlower(c); }
    bool isDigit(UChar c) { return c >= '0' && c <= '9'; }
    // Symbols and punctuation: printable characters that are neither letters nor digits.
    bool isSymbol(UChar c) { return !std::iswalnum(c) && !std::iswspace(c) && std::iswprint(c); }

    bool fits(const MaskEntry& entry, UChar c)
    {
        if (entry.literal)
            return c == entry.character;
        switch (entry.character) {
        case 'A':
            return isUpper(c) || isSymbol(c);
        case 'a':
            return isLower(c) || isSymbol(c);
        case 'N':
            return isDigit(c);
        case 'X':
            return isUpper(c) || isDigit(c) || isSymbol(c);
        case 'x':
            return isLower(c) || isDigit(c) || isSymbol(c);
        // Only M and m come here, as parseMask lets no other class letter through.
        default:
            return true;
        }
    }

} // namespace

bool WMLInputElement::isValidFormat(const String& text)
{
    Mask mask;
    return parseMask(text, mask);
}

bool WMLInputElement::fitsFormat(const String& text, const String& value, bool partial)
{
    Mask mask;
    // A mask that does not parse, the empty one included, sets no limit.
    if (!parseMask(text, mask))
        return true;
    unsigned length = value.length();
    unsigned fixed = static_cast<unsigned>(mask.fixed.size());
    for (unsigned i = 0; i < length && i < fixed; ++i) {
        if (!fits(mask.fixed[i], value[i]))
            return false;
    }
    // With "NNN" the text "12" is a good beginning, so it passes while typing but not as a final
    // value.
    if (length < fixed)
        return partial;
    unsigned extra = length - fixed;
    if (extra && !mask.repeatMax)
        return false;
    // For "N2N" and "1234" the fixed part is 1 and extra is 3, above 2, so the text fails. The -1
    // of "*f" skips this test.
    if (mask.repeatMax > 0 && extra > static_cast<unsigned>(mask.repeatMax))
        return false;
    for (unsigned i = fixed; i < length; ++i) {
        if (!fits(mask.repeat, value[i]))
            return false;
    }
    return true;
}

String WMLInputElement::variableName() const { return getAttribute(HTMLNames::nameAttr).string().stripWhiteSpace(); }

static WMLBrowserContext* contextOf(const Element* element)
{
    WMLDocument* document = WMLDocument::from(element->document());
    return document ? document->browserContext() : nullptr;
}

void WMLInputElement::parseMappedAttribute(MappedAttribute* attribute)
{
    if (attribute->name().matches(HTMLNames::nameAttr)) {
        WMLBrowserContext* context = contextOf(this);
        String name = attribute->value().string().stripWhiteSpace();
        if (context && !name.isEmpty())
            context->addVariable(name, getAttribute(HTMLNames::valueAttr), WMLBrowserContext::NoEscape);
    } else if (attribute->name().matches(QualifiedName(nullAtom, "format", nullAtom))) {
        // A mask the deck gets wrong is no mask at all.
        String mask = attribute->value();
        m_format = isValidFormat(mask) ? mask : String();
    }
    HTMLInputElement::parseMappedAttribute(attribute);
}

void WMLInputElement::attach()
{
    WMLBrowserContext* context = contextOf(this);
    String name = variableName();
    // The variable comes before the value attribute, which counts only when the variable is empty.
    // detach clears the flag, so the next attach reads the variable again.
    if (!m_initialized && context && !name.isEmpty()) {
        String value = context->variable(name);
        if (value.isEmpty())
            value = getAttribute(HTMLNames::valueAttr);
        setValue(value.isNull() ? String("") : value);
        m_initialized = true;
    }
    HTMLInputElement::attach();
}

void WMLInputElement::detach()
{
    HTMLInputElement::detach();
    m_initialized = false;
}

bool WMLInputElement::isAcceptableValue(const String& value) const { return m_format.isEmpty() || fitsFormat(m_format, value, true); }

void WMLInputElement::updateWMLVariable()
{
    WMLBrowserContext* context = contextOf(this);
    String name = variableName();
    if (!context || name.isEmpty())
        return;
    String value = this->value();
    if (value.isEmpty() && getAttribute(String("emptyok")) == "false")
        return;
    // An empty text skips the mask, since emptyok alone decides about it.
    if (!value.isEmpty() && !m_format.isEmpty() && !fitsFormat(m_format, value, false))
        return;
    context->addVariable(name, "", WMLBrowserContext::NoEscape);
    context->setVariable(name, value);
}

void WMLInputElement::defaultEventHandler(Event* event)
{
    if (!isTextField()) {
        HTMLInputElement::defaultEventHandler(event);
        return;
    }
    // Characters typed on the handset's keys go into the text.
    if (event->type() == eventNames().keypressEvent && event->isKeyboardEvent()) {
        UChar typed = static_cast<UChar>(static_cast<KeyboardEvent*>(event)->charCode());
        // Control characters such as backspace (8) and delete (127) are not text and go on to the
        // base class below.
        if (typed >= ' ' && typed != 127) {
            String text = value() + String(&typed, 1);
            setValueFromUser(text);
            event->setDefaultHandled();
            return;
        }
    }
    if (event->type() == eventNames().inputEvent || event->type() == eventNames().changeEvent)
        updateWMLVariable();
    HTMLInputElement::defaultEventHandler(event);
}

} // namespace WebCore
