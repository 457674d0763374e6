/*
 * Builds a page's helper objects around the clients it is given, takes the page down in a fixed
 * order and moves through its session history. The single-step and distance moves look an item up
 * in the back/forward list and pass it to goToItem(), which hands it to the main frame's loader.
 * Walks over the frames start at the main frame, so a page without one restyles nothing and counts
 * zero frames.
 */
#include "engine/page/Page.h"

#include "engine/dom/Document.h"
#include "engine/history/BackForwardList.h"
#include "engine/history/HistoryItem.h"
#include "engine/loader/FrameLoader.h"
#include "engine/loader/ProgressTracker.h"
#include "engine/page/CNavigation.h"
#include "engine/page/Chrome.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/ContextMenuClient.h"
#include "engine/page/DragClient.h"
#include "engine/page/EditorClient.h"
#include "engine/page/FocusController.h"
#include "engine/page/Frame.h"
#include "engine/page/InspectorClient.h"
#include "engine/page/Settings.h"

namespace WebCore {

Page::Page(ChromeClient* chromeClient, ContextMenuClient* contextMenuClient, EditorClient* editorClient, DragClient* dragClient, InspectorClient* inspectorClient)
    : m_chromeClient(chromeClient)
    , m_contextMenuClient(contextMenuClient)
    , m_editorClient(editorClient)
    , m_dragClient(dragClient)
    , m_inspectorClient(inspectorClient)
    , m_chrome(new Chrome(this, chromeClient))
    , m_settings(new Settings(this))
    , m_focusController(new FocusController(this))
    , m_progress(new ProgressTracker)
    , m_backForwardList(BackForwardList::create(this))
{
}

Page::~Page()
{
    // The navigation object is held by a raw pointer, so no member destructor would release it. It
    // goes first, while the frames and their document still exist.
    CNavigation::destroy(m_navigation);
    if (m_mainFrame) {
        // These calls need a live frame, so the page keeps its reference until the assignment
        // after this block.
        m_mainFrame->loader()->stopAllLoaders();
        m_mainFrame->loader()->detachChildren();
        m_mainFrame->setDocument(nullptr);
        m_mainFrame->pageDestroyed();
        m_mainFrame->loader()->frameDestroyed();
    }
    m_mainFrame = nullptr;
    m_backForwardList->close();
    // Any client may be null. Chrome, settings, focus controller and progress tracker still exist
    // during these calls, because members are destroyed after this body ends.
    if (m_inspectorClient)
        m_inspectorClient->inspectorDestroyed();
    if (m_dragClient)
        m_dragClient->dragControllerDestroyed();
    if (m_contextMenuClient)
        m_contextMenuClient->contextMenuDestroyed();
    if (m_editorClient)
        m_editorClient->pageDestroyed();
    if (m_chromeClient)
        m_chromeClient->chromeDestroyed();
}

void Page::setMainFrame(PassRefPtr<Frame> frame) { m_mainFrame = frame; }

bool Page::goBack()
{
    HistoryItem* item = m_backForwardList->backItem();
    if (!item)
        return false;
    // The document gets the first chance to go back inside itself; when it reports success no
    // history load starts. This is asked only if the list has a back item, and goForward() has no
    // such step.
    if (m_mainFrame && m_mainFrame->document() && m_mainFrame->document()->goBackInHistory())
        return true;
    goToItem(item, FrameLoadTypeBack);
    return true;
}

// True means that a forward item was found, not that a load began: goToItem() does nothing without
// a main frame.
bool Page::goForward()
{
    HistoryItem* item = m_backForwardList->forwardItem();
    if (!item)
        return false;
    goToItem(item, FrameLoadTypeForward);
    return true;
}

void Page::goToItem(HistoryItem* item, FrameLoadType type)
{
    if (!item || !m_mainFrame)
        return;
    // Holds a reference through the call, so the item survives even if the load makes the history
    // list drop it.
    RefPtr<HistoryItem> protect(item);
    m_mainFrame->loader()->goToItem(item, type);
}

bool Page::canGoBackOrForward(int distance) const
{
    // Zero means the current entry and is always possible. With two entries behind and one ahead,
    // -2 and 1 pass, while -3 and 2 fail.
    if (!distance)
        return true;
    if (distance > 0)
        return distance <= m_backForwardList->forwardListCount();
    return -distance <= m_backForwardList->backListCount();
}

void Page::goBackOrForward(int distance)
{
    if (!distance)
        return;
    HistoryItem* item = m_backForwardList->itemAtIndex(distance);
    if (!item)
        return;
    goToItem(item, distance < 0 ? FrameLoadTypeBack : FrameLoadTypeForward);
}

// The 1 stands for the current entry: two back and one forward give 4, and empty back and forward
// lists still give 1.
int Page::getHistoryLength() const { return m_backForwardList->backListCount() + 1 + m_backForwardList->forwardListCount(); }

void Page::setNeedsReapplyStyles()
{
    for (Frame* frame = m_mainFrame.get(); frame; frame = frame->tree()->traverseNext()) {
        if (Document* document = frame->document())
            document->setNeedsStyleRecalc();
    }
}

unsigned Page::frameCount() const
{
    unsigned count = 0;
    for (Frame* frame = m_mainFrame.get(); frame; frame = frame->tree()->traverseNext())
        ++count;
    return count;
}

bool Page::isWidget() const { return m_chromeClient && m_chromeClient->isWidget(); }

} // namespace WebCore
