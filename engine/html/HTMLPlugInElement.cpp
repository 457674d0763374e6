/*
 * Creates the plug-in view on the first pluginView() call inside a document and offers it events
 * before the default handling. Removal destroys the view and allows a new try after the next
 * insertion.
 */
#include "engine/html/HTMLPlugInElement.h"

#include "engine/dom/Document.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/MouseEvent.h"
#include "engine/platform/plugins/PluginView.h"

namespace WebCore {

HTMLPlugInElement::HTMLPlugInElement(const QualifiedName& name, Document* document)
    : HTMLElement(name, document)
{
}

// Defined here, where PluginView is a complete type, as unique_ptr needs to delete it.
HTMLPlugInElement::~HTMLPlugInElement() = default;

PluginView* HTMLPlugInElement::pluginView()
{
    if (!m_triedView && inDocument()) {
        // Set before the attempt, so a failure is not retried on each call and a nested call gets
        // null instead of starting a second view.
        m_triedView = true;
        m_view = PluginView::create(this, url(), serviceType());
        if (m_view && !m_view->start())
            m_view = nullptr;
    }
    return m_view.get();
}

void HTMLPlugInElement::defaultEventHandler(Event* event)
{
    // Uses m_view directly, so an event does not create a view.
    if (m_view && event->type() == eventNames().DOMActivateEvent) {
        m_view->sendNavigationEvent();
        event->setDefaultHandled();
        return;
    }
    if (m_view && event->isMouseEvent()) {
        auto* mouse = static_cast<MouseEvent*>(event);
        if (m_view->handleMouseEvent(event->type(), mouse->clientX(), mouse->clientY())) {
            event->setDefaultHandled();
            return;
        }
    }
    HTMLElement::defaultEventHandler(event);
}

void HTMLPlugInElement::removedFromDocument()
{
    // The plug-in goes with its element; a new insertion starts a new instance.
    m_view = nullptr;
    m_triedView = false;
    HTMLElement::removedFromDocument();
}

} // namespace WebCore
