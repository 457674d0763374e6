/*
 * Answers the host's questions about an element by copying engine strings into the host's buffer.
 * Each text method here first empties the buffer, then checks that the wrapped node is an element,
 * and leaves the copying and its result code to copyWholeText.
 */
#include "control/DOMElement.h"

#include "control/WebTextCopy.h"
#include "engine/dom/Element.h"
#include "engine/dom/NamedAttrMap.h"
#include "platform/QVBalDebug.h"

namespace WebControl {

DOMElement::DOMElement(WebCore::Element* element)
    : m_node(element)
{
}

// The type is checked before the cast, so null means no node or one of another kind.
WebCore::Element* DOMElement::element() const
{
    WebCore::Node* node = m_node.node();
    return node && node->isElementNode() ? static_cast<WebCore::Element*>(node) : nullptr;
}

// Clears the first byte so that a refused copy leaves an empty text.
static void clearBuffer(char* buffer, int32_t size)
{
    if (buffer && size > 0)
        buffer[0] = '\0';
}

int32_t DOMElement::getTagName(char* buffer, int32_t size)
{
    clearBuffer(buffer, size);
    if (!element())
        return WEBCONTROL_MISSING;
    return copyWholeText(element()->tagName(), buffer, size);
}

int32_t DOMElement::getText(char* buffer, int32_t size)
{
    clearBuffer(buffer, size);
    if (!element())
        return WEBCONTROL_MISSING;
    return copyWholeText(element()->innerText(), buffer, size);
}

int32_t DOMElement::getAttribute(char* buffer, int32_t size, const char* name)
{
    clearBuffer(buffer, size);
    if (!element())
        return WEBCONTROL_MISSING;
    if (!name)
        return WEBCONTROL_NULL_POINTER;
    WebCore::String value = element()->getAttribute(WebCore::String::fromUTF8(name));
    // A missing attribute is passed on as an empty text, so the host cannot tell it from an empty
    // value.
    return copyWholeText(value.isNull() ? WebCore::String("") : value, buffer, size);
}

int32_t DOMElement::reservedElement10()
{
    QVBAL_NEVER_GET_HERE();
    return WEBCONTROL_NOT_SUPPORTED;
}

int32_t DOMElement::getAttributes(char* buffer, int32_t size)
{
    clearBuffer(buffer, size);
    if (!element())
        return WEBCONTROL_MISSING;
    WebCore::NamedAttrMap* attributes = element()->attributes();
    WebCore::String text;
    // An element without an attribute map skips the loop.
    for (unsigned i = 0; attributes && i < attributes->length(); ++i) {
        const WebCore::Attribute* attribute = attributes->attributeItem(i);
        text.append(attribute->name().toString());
        text.append(";&:; ");
        text.append(attribute->value().string());
        text.append("\r\n");
    }
    // A blank line ends the list: id="a" gives "id;&:; a\r\n\r\n", and no attributes give "\r\n"
    // alone.
    text.append("\r\n");
    return copyWholeText(text, buffer, size);
}

} // namespace WebControl
