/*
 * Stores frame attributes as they are parsed and asks the parent frame's loader for the child
 * frame. A src seen before insertion is only remembered, and insertedIntoDocument then opens it; a
 * later change opens the new address at once.
 */
#include "engine/html/HTMLFrameElementBase.h"

#include "engine/dom/Document.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"

namespace WebCore {

using namespace HTMLNames;

void HTMLFrameElementBase::setLocation(const String& url)
{
    m_URL = url.stripWhiteSpace();
    if (inDocument())
        openURL();
}

void HTMLFrameElementBase::parseMappedAttribute(MappedAttribute* attribute)
{
    const QualifiedName& name = attribute->name();
    if (name.matches(srcAttr)) {
        setLocation(attribute->value());
        return;
    }
    if (name.matches(idAttr) || name.matches(nameAttr)) {
        // The name attribute names the frame; the id only when there is no name.
        if (name.matches(nameAttr) || getAttribute(nameAttr).isNull())
            m_frameName = attribute->value();
        // The base class still gets id and name, as the frame name is only an additional use of
        // them.
        HTMLFrameOwnerElement::parseMappedAttribute(attribute);
        return;
    }
    if (name.matches(scrollingAttr)) {
        String value = attribute->value().string().lower();
        m_scrolling = value == "no" || value == "off" || value == "noscroll" ? ScrollbarAlwaysOff : value == "yes" ? ScrollbarAlwaysOn
                                                                                                                   : ScrollbarAuto;
        return;
    }
    if (name.matches(marginwidthAttr)) {
        // Negative margins become 0, which keeps -1 free to mean that none was given.
        m_marginWidth = std::max(0, attribute->value().string().toIntPrefix());
        return;
    }
    if (name.matches(marginheightAttr)) {
        m_marginHeight = std::max(0, attribute->value().string().toIntPrefix());
        return;
    }
    if (name.matches(noresizeAttr)) {
        // Presence alone counts, whatever the value; a null value means the attribute was removed.
        m_noResize = !attribute->isNull();
        return;
    }
    HTMLFrameOwnerElement::parseMappedAttribute(attribute);
}

void HTMLFrameElementBase::insertedIntoDocument()
{
    HTMLFrameOwnerElement::insertedIntoDocument();
    openURL();
}

void HTMLFrameElementBase::openURL()
{
    Frame* parentFrame = document()->frame();
    if (!parentFrame)
        return;
    // A frame without an address still gets a document, the blank one.
    String url = m_URL.isEmpty() ? String("about:blank") : m_URL;
    parentFrame->loader()->requestFrame(this, url, m_frameName);
}

} // namespace WebCore
