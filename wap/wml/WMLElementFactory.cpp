#include "wap/wml/WMLElementFactory.h"

#include "engine/dom/DOMImplementation.h"
#include "engine/html/HTMLAnchorElement.h"
#include "engine/html/HTMLElementFactory.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/html/HTMLOptionElement.h"
#include "engine/html/HTMLSelectElement.h"
#include "wap/wml/HTMLDummyElement.h"
#include "wap/wml/WMLAccessElement.h"
#include "wap/wml/WMLAnchorElement.h"
#include "wap/wml/WMLDoElement.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLGoElement.h"
#include "wap/wml/WMLInputElement.h"
#include "wap/wml/WMLNames.h"
#include "wap/wml/WMLNoopElement.h"
#include "wap/wml/WMLOneventElement.h"
#include "wap/wml/WMLOptionElement.h"
#include "wap/wml/WMLPostfieldElement.h"
#include "wap/wml/WMLPrevElement.h"
#include "wap/wml/WMLRefreshElement.h"
#include "wap/wml/WMLSelectElement.h"
#include "wap/wml/WMLSetvarElement.h"
#include "wap/wml/WMLTemplateElement.h"
#include "wap/wml/WMLTimerElement.h"
#include "wap/wml/WMLaElement.h"
#include "wap/wml/WMLwmlElement.h"
#include "wap/wml/WmlCardElement.h"

namespace WebCore {

template <typename T>
static PassRefPtr<HTMLElement> construct(const QualifiedName& name, Document* document, HTMLFormElement*, bool)
{
    return adoptRef(new T(name, document));
}

// Tags whose class depends on the document: the WML form inside decks, the engine's elsewhere.
template <typename WMLClass, typename HTMLClass>
static PassRefPtr<HTMLElement> constructByKind(const QualifiedName& name, Document* document, HTMLFormElement*, bool)
{
    if (document->isWMLDocument())
        return adoptRef(new WMLClass(name, document));
    return adoptRef(new HTMLClass(name, document));
}

static const struct {
    const char* tag;
    HTMLElementConstructor constructor;
} wmlConstructors[] = {
    { "card", construct<WmlCardElement> },
    { "wml", construct<WMLwmlElement> },
    { "anchor", construct<WMLAnchorElement> },
    { "access", construct<WMLAccessElement> },
    { "template", construct<WMLTemplateElement> },
    { "do", construct<WMLDoElement> },
    { "onevent", construct<WMLOneventElement> },
    { "postfield", construct<WMLPostfieldElement> },
    { "go", construct<WMLGoElement> },
    { "noop", construct<WMLNoopElement> },
    { "prev", construct<WMLPrevElement> },
    { "timer", construct<WMLTimerElement> },
    { "setvar", construct<WMLSetvarElement> },
    { "refresh", construct<WMLRefreshElement> },
    { "dummy", construct<HTMLDummyElement> },
    { "a", constructByKind<WMLaElement, HTMLAnchorElement> },
    { "input", constructByKind<WMLInputElement, HTMLInputElement> },
    { "select", constructByKind<WMLSelectElement, HTMLSelectElement> },
    { "option", constructByKind<WMLOptionElement, HTMLOptionElement> },
};

// The engine asks for WML documents and elements through these hooks from the module's load
// on: they are function pointers, so setting them then allocates nothing. The tables that do
// allocate are built with the first deck.
static const bool s_hooksInstalled = [] {
    Document::setWMLElementFactory(WMLElementFactory::createWMLElement);
    DOMImplementation::setWMLDocumentFactory(WMLDocument::create);
    return true;
}();

void WMLElementFactory::init()
{
    static bool initialized = false;
    if (initialized)
        return;
    initialized = true;
    WMLNames::init();
    for (const auto& entry : wmlConstructors)
        HTMLElementFactory::registerConstructor(entry.tag, entry.constructor);
    Document::setWMLElementFactory(createWMLElement);
    DOMImplementation::setWMLDocumentFactory(WMLDocument::create);
}

PassRefPtr<Element> WMLElementFactory::createWMLElement(const QualifiedName& name, Document* document, bool createdByParser)
{
    init();
    // Deck elements live in the XHTML namespace, so the engine's form and list code knows the
    // WML input, select and option elements as its own.
    QualifiedName xhtmlName(name.prefix(), name.localName(), HTMLNames::xhtmlNamespaceURI);
    return HTMLElementFactory::createHTMLElement(xhtmlName, document, nullptr, createdByParser);
}

} // namespace WebCore
