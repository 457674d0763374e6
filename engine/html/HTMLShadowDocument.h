#pragma once

#include "engine/html/HTMLDocument.h"

namespace WebCore {

// The mirror of a page's HTML document: the same source text, address and decoder, parsed
// into a tree of its own. It belongs to no frame, so nothing in it runs scripts, loads frames
// or renders, and it never has a shadow of its own.
class HTMLShadowDocument final : public HTMLDocument {
public:
    static PassRefPtr<HTMLShadowDocument> create(DOMImplementation* implementation) { return adoptRef(new HTMLShadowDocument(implementation)); }

    bool isShadowDocument() const override { return true; }

private:
    explicit HTMLShadowDocument(DOMImplementation*);
};

} // namespace WebCore
