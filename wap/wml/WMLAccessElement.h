#pragma once

#include "wap/wml/WMLElement.h"

namespace WebCore {

// The deck's access control: which referring pages (domain and path) may reach this deck.
class WMLAccessElement : public WMLElement {
public:
    WMLAccessElement(const QualifiedName&, Document*);

    void parseMappedAttribute(MappedAttribute*) override;
    void finishParsingChildren() override;
    // Checks the referring page of the current load against the access domain and path.
    bool checkAccess() const;
};

} // namespace WebCore
