/*
 * Insertion into a document and later changes of href or target both lead to process(), which
 * passes the values on to the document.
 */
#pragma once

#include "engine/html/HTMLElement.h"

namespace WebCore {

// Sets the document's base address and default target.
class HTMLBaseElement : public HTMLElement {
public:
    HTMLBaseElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }
    String href() const { return getAttribute(HTMLNames::hrefAttr); }
    String target() const { return getAttribute(HTMLNames::targetAttr); }
    void insertedIntoDocument() override;
    void parseMappedAttribute(MappedAttribute*) override;

private:
    // Empty values leave the document's settings alone.
    void process();
};

} // namespace WebCore
