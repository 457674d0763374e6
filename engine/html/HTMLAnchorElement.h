/*
 * Declares the element behind links, whose href, target, name and rel are read from the attributes
 * on each call and not cached. A subclass can override parseMappedAttribute to decide differently
 * when it is a link, and the event and focus code follows.
 */
#pragma once

#include "engine/html/HTMLElement.h"
#include "engine/platform/KURL.h"

namespace WebCore {

class HTMLAnchorElement : public HTMLElement {
public:
    HTMLAnchorElement(const QualifiedName& name, Document* document)
        : HTMLElement(name, document)
    {
    }

    KURL href() const;
    String target() const { return getAttribute(HTMLNames::targetAttr); }
    String name() const { return getAttribute(HTMLNames::nameAttr); }
    String rel() const { return getAttribute(HTMLNames::relAttr); }
    void parseMappedAttribute(MappedAttribute*) override;
    bool isURLAttribute(Attribute*) const override;
    bool isFocusable() const override;
    // A click or Enter on a link follows it in the target frame.
    void defaultEventHandler(Event*) override;
    void accessKeyAction(bool sendToAnyElement);
};

} // namespace WebCore
