/*
 * Maps a tag's local name to a function that constructs its element class. The table is built on
 * the first lookup or registration and then lives as long as the process; registerConstructor()
 * changes the same table, so it affects later elements, not those already made. The constructors
 * share one signature, and the two templates adapt it to classes that take a form and those that
 * do not.
 */
#include "engine/html/HTMLElementFactory.h"

#include "engine/html/HTMLAnchorElement.h"
#include "engine/html/HTMLAreaElement.h"
#include "engine/html/HTMLBaseElement.h"
#include "engine/html/HTMLButtonElement.h"
#include "engine/html/HTMLEmbedElement.h"
#include "engine/html/HTMLFormElement.h"
#include "engine/html/HTMLFrameElement.h"
#include "engine/html/HTMLFrameSetElement.h"
#include "engine/html/HTMLHtmlElement.h"
#include "engine/html/HTMLIFrameElement.h"
#include "engine/html/HTMLImageElement.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/html/HTMLLinkElement.h"
#include "engine/html/HTMLMetaElement.h"
#include "engine/html/HTMLObjectElement.h"
#include "engine/html/HTMLOptGroupElement.h"
#include "engine/html/HTMLOptionElement.h"
#include "engine/html/HTMLScriptElement.h"
#include "engine/html/HTMLSelectElement.h"
#include "engine/html/HTMLStyleElement.h"
#include "engine/html/HTMLTextAreaElement.h"
#include "engine/html/HTMLTitleElement.h"
#include "engine/wtf/HashMap.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

using namespace HTMLNames;

// For classes that need no form; the form and the parser flag are dropped here.
template <typename T>
static PassRefPtr<HTMLElement> construct(const QualifiedName& name, Document* document, HTMLFormElement*, bool)
{
    return adoptRef(new (document) T(name, document));
}

// Form controls receive the form so that they can register with it while being constructed; it may
// be null.
template <typename T>
static PassRefPtr<HTMLElement> constructFormControl(const QualifiedName& name, Document* document, HTMLFormElement* form, bool)
{
    return adoptRef(new (document) T(name, document, form));
}

typedef HashMap<AtomicString, HTMLElementConstructor> ConstructorMap;

static ConstructorMap& constructors()
{
    // The lambda runs once, as the initializer of a static local. The table is not deleted, so
    // references to it stay valid until exit.
    static ConstructorMap* map = [] {
        // Opened before the allocation so that it covers the table and the inserts below, which
        // may grow it.
        WTF::ProcessWideAllocationScope scope;
        auto* m = new ConstructorMap;
        (*m)["a"] = construct<HTMLAnchorElement>;
        (*m)["area"] = construct<HTMLAreaElement>;
        (*m)["base"] = construct<HTMLBaseElement>;
        (*m)["button"] = constructFormControl<HTMLButtonElement>;
        (*m)["embed"] = construct<HTMLEmbedElement>;
        (*m)["form"] = construct<HTMLFormElement>;
        (*m)["frame"] = construct<HTMLFrameElement>;
        (*m)["frameset"] = construct<HTMLFrameSetElement>;
        (*m)["html"] = construct<HTMLHtmlElement>;
        (*m)["iframe"] = construct<HTMLIFrameElement>;
        (*m)["img"] = construct<HTMLImageElement>;
        (*m)["image"] = construct<HTMLImageElement>;
        (*m)["input"] = constructFormControl<HTMLInputElement>;
        (*m)["link"] = construct<HTMLLinkElement>;
        (*m)["meta"] = construct<HTMLMetaElement>;
        (*m)["object"] = construct<HTMLObjectElement>;
        (*m)["optgroup"] = construct<HTMLOptGroupElement>;
        (*m)["option"] = construct<HTMLOptionElement>;
        (*m)["script"] = construct<HTMLScriptElement>;
        (*m)["select"] = constructFormControl<HTMLSelectElement>;
        (*m)["style"] = construct<HTMLStyleElement>;
        (*m)["textarea"] = constructFormControl<HTMLTextAreaElement>;
        (*m)["title"] = construct<HTMLTitleElement>;
        return m;
    }();
    return *map;
}

PassRefPtr<HTMLElement> HTMLElementFactory::createHTMLElement(const QualifiedName& name, Document* document, HTMLFormElement* form, bool createdByParser)
{
    ConstructorMap& map = constructors();
    // The lookup takes the name as given and does not fold case: "INPUT" would miss the "input"
    // entry and give a plain HTMLElement.
    auto it = map.find(name.localName());
    if (it != map.end())
        return it->second(name, document, form, createdByParser);
    return HTMLElement::create(name, document);
}

void HTMLElementFactory::registerConstructor(const AtomicString& localName, HTMLElementConstructor constructor)
{
    // A new entry may make the table grow, so this allocation needs the same scope as the first
    // ones.
    WTF::ProcessWideAllocationScope scope;
    constructors()[localName] = constructor;
}

} // namespace WebCore
