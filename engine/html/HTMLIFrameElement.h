/*
 * An iframe is the shared frame element plus its size attributes.
 */
#pragma once

#include "engine/html/HTMLFrameElementBase.h"

namespace WebCore {

class HTMLIFrameElement : public HTMLFrameElementBase {
public:
    HTMLIFrameElement(const QualifiedName& name, Document* document)
        : HTMLFrameElementBase(name, document)
    {
    }
    // The raw attribute text, so "50%" is returned unparsed.
    String width() const { return getAttribute(HTMLNames::widthAttr); }
    String height() const { return getAttribute(HTMLNames::heightAttr); }
};

} // namespace WebCore
