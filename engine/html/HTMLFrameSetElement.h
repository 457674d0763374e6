/*
 * Keeps the row and column lengths parsed from the attributes, while the border and resize
 * settings are read from the attributes on each call.
 */
#pragma once

#include "engine/html/HTMLElement.h"

namespace WebCore {

// Rows and columns of frames. Lengths are kept as given ("*", "2*", "30%", "100").
class HTMLFrameSetElement : public HTMLElement {
public:
    HTMLFrameSetElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }

    const Vector<String>& rowLengths() const { return m_rows; }
    const Vector<String>& colLengths() const { return m_cols; }
    int border() const;
    // Only the exact values "0" and "no" turn borders off; a missing attribute leaves them on.
    bool hasFrameBorder() const { return getAttribute(HTMLNames::frameborderAttr) != "0" && getAttribute(HTMLNames::frameborderAttr) != "no"; }
    bool noResize() const { return hasAttribute(HTMLNames::noresizeAttr); }
    void parseMappedAttribute(MappedAttribute*) override;

private:
    Vector<String> m_rows;
    Vector<String> m_cols;
};

} // namespace WebCore
