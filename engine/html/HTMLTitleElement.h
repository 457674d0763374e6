/*
 * Ties the document's title to an element's text by overriding its tree and parsing hooks; the
 * text is read afresh each time, not stored here.
 */
#pragma once

#include "engine/html/HTMLElement.h"

namespace WebCore {

class HTMLTitleElement : public HTMLElement {
public:
    HTMLTitleElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }
    String text() const { return textContent(); }
    void insertedIntoDocument() override;
    void removedFromDocument() override;
    void childrenChanged(bool changedByParser) override;
    void finishParsingChildren() override;
};

} // namespace WebCore
