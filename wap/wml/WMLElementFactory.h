#pragma once

#include "engine/dom/QualifiedName.h"
#include "engine/wtf/PassRefPtr.h"

namespace WebCore {

class Document;
class Element;

// Makes the WML element classes: for the elements of WML decks, and through the engine's
// HTML element factory for XHTML-namespace names in any document (a, input, select and option
// become their WML forms only inside WML decks).
class WMLElementFactory {
public:
    // Installs the factories and the WML document kind and builds the name tables; later calls
    // do nothing. The first deck does it when nobody did before.
    static void init();
    // The element for a name in a WML document; tags that are not WML's give the engine's
    // HTML element of that name (a plain element when there is none).
    static PassRefPtr<Element> createWMLElement(const QualifiedName&, Document*, bool createdByParser);
};

} // namespace WebCore
