/*
 * Ties an image element to a cached image and reports the outcome of its load as an event. A src
 * change or insertion into a document leads to updateFromElement, which requests the image, and
 * setCachedImage moves this element's client registration to it. When the load ends,
 * notifyFinished fires load or error.
 */
#include "engine/html/HTMLImageElement.h"

#include "engine/dom/Document.h"
#include "engine/dom/EventNames.h"
#include "engine/loader/CachedImage.h"
#include "engine/loader/DocLoader.h"

namespace WebCore {

using namespace HTMLNames;

HTMLImageElement::HTMLImageElement(const QualifiedName& name, Document* document)
    : HTMLElement(name, document)
{
}

// Dropping the image unregisters this client, so the cache is not left with a pointer to a
// destroyed element.
HTMLImageElement::~HTMLImageElement() { setCachedImage(nullptr); }

KURL HTMLImageElement::src() const { return document()->completeURL(sourceText()); }

String HTMLImageElement::sourceText() const { return document()->displayText(getAttribute(srcAttr)).stripWhiteSpace(); }

void HTMLImageElement::setCachedImage(CachedImage* image)
{
    if (image == m_cachedImage)
        return;
    CachedImage* old = m_cachedImage;
    // The member is set before addClient, so a notice sent during that call already passes the
    // check in notifyFinished.
    m_cachedImage = image;
    if (m_cachedImage)
        m_cachedImage->addClient(this);
    if (old)
        old->removeClient(this);
}

void HTMLImageElement::updateFromElement()
{
    // A src parsed before insertion does nothing yet; insertedIntoDocument calls this again.
    if (!inDocument() || !document()->docLoader())
        return;
    String url = sourceText();
    // The same address is not requested twice while an image is held. If the last request gave
    // none, it is tried again.
    if (url == m_loadedURL && m_cachedImage)
        return;
    m_loadedURL = url;
    if (url.isEmpty()) {
        setCachedImage(nullptr);
        return;
    }
    setCachedImage(document()->docLoader()->requestImage(url));
}

void HTMLImageElement::parseMappedAttribute(MappedAttribute* attribute)
{
    if (attribute->name().matches(srcAttr)) {
        updateFromElement();
        return;
    }
    HTMLElement::parseMappedAttribute(attribute);
}

bool HTMLImageElement::isURLAttribute(Attribute* attribute) const { return attribute->name().matches(srcAttr) || attribute->name().matches(usemapAttr); }

void HTMLImageElement::insertedIntoDocument()
{
    HTMLElement::insertedIntoDocument();
    updateFromElement();
}

IntSize HTMLImageElement::intrinsicSize() const { return m_cachedImage ? m_cachedImage->imageSize() : IntSize(); }

int HTMLImageElement::width() const
{
    bool ok = false;
    int value = getAttribute(widthAttr).string().toInt(&ok);
    // A numeric attribute wins even before the image arrives; otherwise the image's own width is
    // used, 0 until it is known.
    return ok ? value : intrinsicSize().width();
}

int HTMLImageElement::height() const
{
    bool ok = false;
    int value = getAttribute(heightAttr).string().toInt(&ok);
    return ok ? value : intrinsicSize().height();
}

// Having no image counts as complete, since nothing is being waited for.
bool HTMLImageElement::complete() const { return !m_cachedImage || m_cachedImage->isLoaded(); }

void HTMLImageElement::notifyFinished(CachedResource* resource)
{
    // A late notice from an image since replaced must not fire an event for the current one.
    if (resource != m_cachedImage)
        return;
    // The render view hears of the picture itself: its box is laid out or repainted there,
    // without a new render tree.
    dispatchHTMLEvent(resource->errorOccurred() ? eventNames().errorEvent : eventNames().loadEvent, false, false);
}

} // namespace WebCore
