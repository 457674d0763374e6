/*
 * Turns a link's rel and href attributes into a style sheet request or a site icon address.
 * Insertion and changes to rel, href, type or media lead to process(), which does nothing outside
 * a document. setSheet() is the one place that changes m_sheet, so that client registration
 * follows the pointer. When the sheet finishes, notifyFinished() asks for a style recalculation
 * and reports load or error.
 */
#include "engine/html/HTMLLinkElement.h"

#include "engine/dom/Document.h"
#include "engine/dom/EventNames.h"
#include "engine/loader/CachedCSSStyleSheet.h"
#include "engine/loader/DocLoader.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"

namespace WebCore {

using namespace HTMLNames;

HTMLLinkElement::HTMLLinkElement(const QualifiedName& name, Document* document)
    : HTMLElement(name, document)
{
}

// Unregisters from the sheet, which would otherwise keep a client pointer to a destroyed element.
HTMLLinkElement::~HTMLLinkElement() { setSheet(nullptr); }

KURL HTMLLinkElement::href() const { return document()->completeURL(getAttribute(hrefAttr).string().stripWhiteSpace()); }

// Compares whole words without regard to case: "Shortcut  ICON" splits into two words and matches
// "icon", while "icons" does not.
bool HTMLLinkElement::relContains(const char* word) const
{
    Vector<String> words;
    rel().simplifyWhiteSpace().split(' ', words);
    for (const String& w : words) {
        if (equalIgnoringCase(w, word))
            return true;
    }
    return false;
}

bool HTMLLinkElement::isStyleSheet() const { return relContains("stylesheet") && !relContains("alternate"); }

bool HTMLLinkElement::isIcon() const { return relContains("icon"); }

bool HTMLLinkElement::isFeed() const
{
    String t = type().lower();
    return relContains("alternate") && (t == "application/rss+xml" || t == "application/atom+xml");
}

bool HTMLLinkElement::isLoading() const { return m_sheet && m_sheet->isLoading(); }

void HTMLLinkElement::setSheet(CachedCSSStyleSheet* sheet)
{
    if (sheet == m_sheet)
        return;
    // m_sheet changes before addClient(), so a notification arriving during registration passes
    // the check in notifyFinished(). The new sheet gains its client before the old one loses it.
    CachedCSSStyleSheet* old = m_sheet;
    m_sheet = sheet;
    if (m_sheet)
        m_sheet->addClient(this);
    if (old)
        old->removeClient(this);
}

void HTMLLinkElement::process()
{
    // Attributes set before insertion end here; insertedIntoDocument() runs this again once the
    // element is in the document.
    if (!inDocument())
        return;
    String url = getAttribute(hrefAttr).string().stripWhiteSpace();
    if (isIcon() && document()->frame() && !url.isEmpty())
        document()->frame()->loader()->setIconURL(document()->completeURL(url));
    // Also drops a sheet held from before, for example when rel changes from "stylesheet" to
    // "icon".
    if (!isStyleSheet() || url.isEmpty()) {
        setSheet(nullptr);
        return;
    }
    String charset = getAttribute(charsetAttr);
    setSheet(document()->docLoader()->requestCSSStyleSheet(url, charset));
}

void HTMLLinkElement::parseMappedAttribute(MappedAttribute* attribute)
{
    const QualifiedName& name = attribute->name();
    if (name.matches(relAttr) || name.matches(hrefAttr) || name.matches(typeAttr) || name.matches(mediaAttr)) {
        process();
        return;
    }
    HTMLElement::parseMappedAttribute(attribute);
}

void HTMLLinkElement::insertedIntoDocument()
{
    HTMLElement::insertedIntoDocument();
    process();
}

void HTMLLinkElement::removedFromDocument()
{
    HTMLElement::removedFromDocument();
    setSheet(nullptr);
}

void HTMLLinkElement::notifyFinished(CachedResource* resource)
{
    // Ignores a resource this link has since replaced or let go.
    if (resource != m_sheet)
        return;
    document()->setNeedsStyleRecalc();
    dispatchHTMLEvent(resource->errorOccurred() ? eventNames().errorEvent : eventNames().loadEvent, false, false);
}

} // namespace WebCore
