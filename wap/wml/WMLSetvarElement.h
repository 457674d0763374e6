/*
 * Reads the name and value afresh through substitutedAttribute on each call; the element keeps no
 * copy, so a changed variable shows up in the next event.
 */
#pragma once

#include "wap/wml/WMLElement.h"

namespace WebCore {

// Sets a variable when the enclosing task runs.
class WMLSetvarElement : public WMLElement {
public:
    WMLSetvarElement(const QualifiedName& name, Document* document)
        : WMLElement(name, document)
    {
    }

    String name() const { return substitutedAttribute("name"); }
    String value() const { return substitutedAttribute("value"); }
    void parseMappedAttribute(MappedAttribute*) override;
    bool handleWMLEvent(int kind, bool flag, bool* handled) override;
};

} // namespace WebCore
