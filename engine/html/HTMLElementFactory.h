#pragma once

#include "engine/dom/QualifiedName.h"
#include "engine/wtf/PassRefPtr.h"

namespace WebCore {

class Document;
class HTMLElement;
class HTMLFormElement;

typedef PassRefPtr<HTMLElement> (*HTMLElementConstructor)(const QualifiedName&, Document*, HTMLFormElement*, bool createdByParser);

// Makes the element class for a tag; unknown tags give a plain HTMLElement.
class HTMLElementFactory {
public:
    static PassRefPtr<HTMLElement> createHTMLElement(const QualifiedName&, Document*, HTMLFormElement* = nullptr, bool createdByParser = true);
    // Adds or replaces the constructor of a tag (lower-case local name).
    static void registerConstructor(const AtomicString& localName, HTMLElementConstructor);
};

} // namespace WebCore
