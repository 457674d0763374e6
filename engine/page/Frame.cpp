/*
 * Holds together what belongs to one frame: loader, event handler, view, document, script
 * controller and window. The script controller and the window are made on first request, and
 * setDocument drops the window so that the next request makes one for the new document. Teardown
 * order matters, because the view, the window and the document point back to the frame and must be
 * cut loose before it goes. Small-screen mode and the loss of the page are passed down recursively
 * to child frames.
 */
#include "engine/page/Frame.h"

#include "engine/bindings/ScriptController.h"

#include "engine/dom/Document.h"
#include "engine/html/HTMLFrameOwnerElement.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/DOMWindow.h"
#include "engine/page/EventHandler.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "engine/page/SmartLinkMap.h"

#include <algorithm>

namespace WebCore {

PassRefPtr<Frame> Frame::create(Page* page, HTMLFrameOwnerElement* ownerElement, FrameLoaderClient* client, FrameBridge* bridge)
{
    return adoptRef(new Frame(page, ownerElement, client, bridge));
}

Frame::Frame(Page* page, HTMLFrameOwnerElement* ownerElement, FrameLoaderClient* client, FrameBridge* bridge)
    : m_page(page)
    , m_ownerElement(ownerElement)
    , m_bridge(bridge)
    , m_tree(this, nullptr)
    , m_loader(new FrameLoader(this, client))
    , m_eventHandler(new EventHandler(this))
    , m_smartLinkMap(SmartLinkMap::create(this))
{
    // The owner element takes precedence: a frame with one does not become the main frame, even
    // though a page is given too.
    if (ownerElement)
        ownerElement->setContentFrame(this);
    else if (page)
        page->setMainFrame(this);
}

void Frame::setSelection(Node* node, unsigned start, unsigned end)
{
    m_selectionNode = node;
    m_selectionStart = node ? start : 0;
    // An end before the start is raised to it, so 7 and 3 give the empty range [7, 7) and the end
    // is not below the start.
    m_selectionEnd = node ? std::max(start, end) : 0;
}

Frame::~Frame()
{
    // The script objects hold nodes of the document; they go first.
    m_script.reset();
    // The window is reference counted and may outlive the frame, so it has to be told.
    if (m_domWindow)
        m_domWindow->disconnectFrame();
    // A document that meanwhile belongs to another frame is left alone.
    if (m_document && m_document->frame() == this) {
        m_document->detach();
        m_document->setFrame(nullptr);
    }
    if (m_ownerElement)
        m_ownerElement->setContentFrame(nullptr);
    // Going through setView makes the view forget this frame before it is destroyed.
    setView(nullptr);
    if (m_wmlBrowserContext && m_destroyWMLBrowserContext)
        m_destroyWMLBrowserContext(m_wmlBrowserContext);
}

Settings* Frame::settings() const { return m_page ? m_page->settings() : nullptr; }

Document* Frame::document() const { return m_document.get(); }

void Frame::setDocument(PassRefPtr<Document> document)
{
    // This reference keeps the old document alive until the function returns, beyond the
    // assignment to m_document.
    RefPtr<Document> old = m_document;
    // A new document gets a new window shell.
    if (m_script)
        m_script->clearWindowShell();
    if (old && old->frame() == this) {
        old->detach();
        old->setFrame(nullptr);
    }
    m_document = document;
    // The selected text belonged to the old document.
    setSelection(nullptr, 0, 0);
    if (m_document)
        m_document->setFrame(this);
    // The numbers found belong to the old document.
    m_smartLinkMap->clear();
    // The old document's timers end with it.
    if (m_domWindow) {
        m_domWindow->disconnectFrame();
        m_domWindow = nullptr;
    }
}

ScriptController* Frame::script() const
{
    if (!m_script)
        m_script.reset(new ScriptController(const_cast<Frame*>(this)));
    return m_script.get();
}

DOMWindow* Frame::domWindow() const
{
    if (!m_domWindow)
        m_domWindow = DOMWindow::create(const_cast<Frame*>(this));
    return m_domWindow.get();
}

void Frame::setView(FrameView* view)
{
    if (m_view)
        m_view->clearFrame();
    m_view.reset(view);
}

RenderObject* Frame::contentRenderer() const { return m_document ? m_document->renderer() : nullptr; }

bool Frame::isMainFrame() const { return m_page && m_page->mainFrame() == this; }

void Frame::setZoomFactor(int percent)
{
    // A percentage of zero or less is ignored, and an unchanged one costs no style or layout work.
    if (percent <= 0 || percent == m_zoomFactor)
        return;
    m_zoomFactor = percent;
    if (m_document)
        m_document->setNeedsStyleRecalc();
    if (m_view)
        m_view->setNeedsLayout();
}

void Frame::disconnectOwnerElement()
{
    if (m_ownerElement)
        m_ownerElement->setContentFrame(nullptr);
    // With the pointer cleared, the destructor will not touch the element.
    m_ownerElement = nullptr;
}

void Frame::pageDestroyed()
{
    // Asks for an existing window directly, as domWindow() would create one just to clear its
    // timers.
    if (m_domWindow)
        m_domWindow->clearTimers();
    for (Frame* child = tree()->firstChild(); child; child = child->tree()->nextSibling())
        child->pageDestroyed();
    // From here on settings() returns null and isMainFrame() false.
    m_page = nullptr;
}

void Frame::setSmallScreenMode(int mode)
{
    if (Document* document = this->document()) {
        document->setSmallScreenMode(mode);
        if (Document* shadow = document->shadowDocument())
            shadow->setSmallScreenMode(mode);
    }
    for (Frame* child = tree()->firstChild(); child; child = child->tree()->nextSibling())
        child->setSmallScreenMode(mode);
}

} // namespace WebCore
