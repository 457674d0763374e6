#pragma once

#include "engine/html/HTMLElement.h"

namespace WebCore {

class HTMLHtmlElement : public HTMLElement {
public:
    HTMLHtmlElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }
    // The manifest-free version attribute is all this element carries.
    String version() const { return getAttribute(HTMLNames::versionAttr); }
};

} // namespace WebCore
