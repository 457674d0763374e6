#include "engine/html/HTMLDocument.h"

#include "engine/dom/Element.h"
#include "engine/html/HTMLNames.h"
#include "engine/html/HTMLTokenizer.h"

namespace WebCore {

HTMLDocument::HTMLDocument(DOMImplementation* implementation, Frame* frame)
    : Document(implementation, frame, HTMLKind)
{
}

PassRefPtr<Element> HTMLDocument::createElement(const String& tagName, ExceptionCode& ec)
{
    RefPtr<Element> probe = Document::createElement(tagName, ec);
    if (!probe)
        return nullptr;
    return Document::createElement(QualifiedName(nullAtom, tagName.lower(), HTMLNames::xhtmlNamespaceURI), false);
}

Tokenizer* HTMLDocument::createTokenizer() { return new HTMLTokenizer(this); }

} // namespace WebCore
