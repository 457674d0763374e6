#pragma once

#include "engine/html/HTMLElement.h"

namespace WebCore {

// Embedded content; the plug-in support decides what shows it.
class HTMLObjectElement : public HTMLElement {
public:
    HTMLObjectElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }
    String data() const { return getAttribute(HTMLNames::dataAttr); }
    String type() const { return getAttribute(HTMLNames::typeAttr); }
    String classId() const { return getAttribute(HTMLNames::classidAttr); }
    String codeBase() const { return getAttribute(HTMLNames::codebaseAttr); }
    String width() const { return getAttribute(HTMLNames::widthAttr); }
    String height() const { return getAttribute(HTMLNames::heightAttr); }
};

} // namespace WebCore
