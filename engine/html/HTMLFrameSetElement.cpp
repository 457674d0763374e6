/*
 * Splits the rows and cols attributes into trimmed length strings and works out the border width;
 * the lengths are not interpreted here.
 */
#include "engine/html/HTMLFrameSetElement.h"

namespace WebCore {

using namespace HTMLNames;

// A frameset may not split into more parts than any screen could show.
static const size_t maximumFramesetParts = 256;

static void parseLengths(const String& value, Vector<String>& lengths)
{
    lengths.clear();
    Vector<String> parts;
    value.split(',', parts);
    for (const String& part : parts) {
        // Parts after the 256th are dropped, which bounds the list however long the attribute is.
        if (lengths.size() >= maximumFramesetParts)
            break;
        lengths.push_back(part.stripWhiteSpace());
    }
}

int HTMLFrameSetElement::border() const
{
    // A disabled frame border overrides any border attribute.
    if (!hasFrameBorder())
        return 0;
    bool ok = false;
    int value = getAttribute(borderAttr).string().toInt(&ok);
    // "-3" gives 0, while a missing or non-numeric value gives the default of 6.
    return ok ? std::max(0, value) : 6;
}

void HTMLFrameSetElement::parseMappedAttribute(MappedAttribute* attribute)
{
    if (attribute->name().matches(rowsAttr)) {
        parseLengths(attribute->value(), m_rows);
        setChanged();
        return;
    }
    if (attribute->name().matches(colsAttr)) {
        parseLengths(attribute->value(), m_cols);
        setChanged();
        return;
    }
    HTMLElement::parseMappedAttribute(attribute);
}

} // namespace WebCore
