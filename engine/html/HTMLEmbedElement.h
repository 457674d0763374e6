#pragma once

#include "engine/html/HTMLElement.h"

namespace WebCore {

// Embedded plug-in content.
class HTMLEmbedElement : public HTMLElement {
public:
    HTMLEmbedElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }
    String src() const { return getAttribute(HTMLNames::srcAttr); }
    String type() const { return getAttribute(HTMLNames::typeAttr); }
    String width() const { return getAttribute(HTMLNames::widthAttr); }
    String height() const { return getAttribute(HTMLNames::heightAttr); }
};

} // namespace WebCore
