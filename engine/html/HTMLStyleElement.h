#pragma once

#include "engine/dom/Document.h"
#include "engine/html/HTMLElement.h"

namespace WebCore {

// A style sheet written in the page.
class HTMLStyleElement : public HTMLElement {
public:
    HTMLStyleElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }
    String media() const { return getAttribute(HTMLNames::mediaAttr); }
    String type() const { return getAttribute(HTMLNames::typeAttr); }
    // The sheet's text as the page wrote it.
    String sheetText() const { return textContent(); }
    void finishParsingChildren() override
    {
        if (document())
            document()->setNeedsStyleRecalc();
    }
};

} // namespace WebCore
