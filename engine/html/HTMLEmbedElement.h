/*
 * Reads its address, type and size straight from the attributes and answers the plug-in base class
 * through url() and serviceType().
 */
#pragma once

#include "engine/html/HTMLPlugInElement.h"

namespace WebCore {

// Embedded plug-in content.
class HTMLEmbedElement : public HTMLPlugInElement {
public:
    HTMLEmbedElement(const QualifiedName& name, Document* document)
        : HTMLPlugInElement(name, document)
    {
    }
    String src() const { return getAttribute(HTMLNames::srcAttr); }
    String type() const { return getAttribute(HTMLNames::typeAttr); }
    String url() const override { return src(); }
    String serviceType() const override { return type(); }
    // Width and height are the raw attribute text, not parsed numbers.
    String width() const { return getAttribute(HTMLNames::widthAttr); }
    String height() const { return getAttribute(HTMLNames::heightAttr); }
};

} // namespace WebCore
