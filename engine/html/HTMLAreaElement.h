#pragma once

#include "engine/html/HTMLAnchorElement.h"

namespace WebCore {

// An image-map region; with nohref it names a dead area that is no link.
class HTMLAreaElement : public HTMLAnchorElement {
public:
    HTMLAreaElement(const QualifiedName& name, Document* document)
        : HTMLAnchorElement(name, document)
    {
    }

    bool noHref() const { return hasAttribute(HTMLNames::nohrefAttr); }
    String shape() const { return getAttribute(HTMLNames::shapeAttr); }
    String coords() const { return getAttribute(HTMLNames::coordsAttr); }
    String alt() const { return getAttribute(HTMLNames::altAttr); }
    void parseMappedAttribute(MappedAttribute* attribute) override
    {
        HTMLAnchorElement::parseMappedAttribute(attribute);
        setIsLink(hasAttribute(HTMLNames::hrefAttr) && !noHref());
    }
};

} // namespace WebCore
