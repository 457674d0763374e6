/*
 * Adds a border flag to the shared frame element.
 */
#pragma once

#include "engine/html/HTMLFrameElementBase.h"

namespace WebCore {

class HTMLFrameElement : public HTMLFrameElementBase {
public:
    HTMLFrameElement(const QualifiedName& name, Document* document)
        : HTMLFrameElementBase(name, document)
    {
    }
    // Only the exact value "0" turns the border off; "no" does not.
    bool hasFrameBorder() const { return getAttribute(HTMLNames::frameborderAttr) != "0"; }
};

} // namespace WebCore
