/*
 * Exposes a meta element's attributes, read afresh on each call, and hooks insertion so that an
 * http-equiv pair reaches the document.
 */
#pragma once

#include "engine/html/HTMLElement.h"

namespace WebCore {

class HTMLMetaElement : public HTMLElement {
public:
    HTMLMetaElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }
    String httpEquiv() const { return getAttribute(HTMLNames::httpequivAttr); }
    String content() const { return getAttribute(HTMLNames::contentAttr); }
    String name() const { return getAttribute(HTMLNames::nameAttr); }
    void insertedIntoDocument() override;
};

} // namespace WebCore
