/*
 * Fetches an external script when the element enters a document and reports the result as a load
 * or error event. The cached script is kept until destruction, and scriptContent() prefers it to
 * the inline text.
 */
#include "engine/html/HTMLScriptElement.h"

#include "engine/dom/Document.h"
#include "engine/dom/EventNames.h"
#include "engine/loader/CachedScript.h"
#include "engine/loader/DocLoader.h"

namespace WebCore {

HTMLScriptElement::HTMLScriptElement(const QualifiedName& name, Document* document)
    : HTMLElement(name, document)
{
}

HTMLScriptElement::~HTMLScriptElement()
{
    // Ends the registration made on insertion, so the cached script does not call a destroyed
    // element.
    if (m_cachedScript)
        m_cachedScript->removeClient(this);
}

bool HTMLScriptElement::isLoading() const { return m_cachedScript && m_cachedScript->isLoading(); }

String HTMLScriptElement::scriptContent() const
{
    if (m_cachedScript)
        return m_cachedScript->script();
    return text();
}

void HTMLScriptElement::insertedIntoDocument()
{
    HTMLElement::insertedIntoDocument();
    String url = src().stripWhiteSpace();
    // An existing script stops a second request when the element is moved or inserted again.
    if (m_cachedScript || url.isEmpty() || !document()->docLoader())
        return;
    m_cachedScript = document()->docLoader()->requestScript(url, charset());
    if (m_cachedScript)
        m_cachedScript->addClient(this);
}

void HTMLScriptElement::notifyFinished(CachedResource* resource)
{
    if (resource != m_cachedScript)
        return;
    dispatchHTMLEvent(resource->errorOccurred() ? eventNames().errorEvent : eventNames().loadEvent, false, false);
}

} // namespace WebCore
