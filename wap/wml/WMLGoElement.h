#pragma once

#include "engine/html/HTMLAnchorElement.h"
#include "engine/platform/network/ResourceRequest.h"

namespace WebCore {

// The go task: switches to a card of this deck, calls a WMLScript function (an href naming a
// ".wmls" unit and a call behind the '#'), or loads its href with its postfields as the query
// (GET) or the body (POST, url-encoded or multipart).
class WMLGoElement : public HTMLAnchorElement {
public:
    WMLGoElement(const QualifiedName& name, Document* document)
        : HTMLAnchorElement(name, document)
    {
    }

    bool isWMLElement() const override { return true; }
    bool rendererIsNeeded() const override { return false; }
    void parseMappedAttribute(MappedAttribute*) override;
    // Runs the setvar children, then the task.
    bool handleWMLEvent(int kind, bool flag, bool* handled) override;
    // The request the task sends for url, the postfields and attributes applied.
    ResourceRequest buildRequest(const KURL& url) const;
    // Appends text form-encoded: letters, digits and "-._*" stay, a space is '+', a line break
    // (LF, CR or CRLF) is "%0D%0A", every other byte "%XX".
    static void formURLEncode(Vector<char>& out, const CString& text);

private:
    void execute(bool* handled);
};

// Whether url names a WMLScript unit: its part before the fragment ends in ".wmls".
bool isWMLScriptURL(const KURL& url);

} // namespace WebCore
