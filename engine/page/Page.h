/*
 * Ties together what one page needs: its frames, its helper objects, its history and the clients
 * it reports to. Helpers are reached through plain pointers that the page keeps owning, while the
 * clients belong to someone else. The page has no main frame until setMainFrame() is called, so
 * mainFrame() can answer null.
 */
#pragma once

#include "engine/loader/FrameLoaderTypes.h"
#include "engine/wtf/OwnPtr.h"
#include "engine/wtf/RefPtr.h"
#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

class BackForwardList;
class CNavigation;
class Chrome;
class ChromeClient;
class ContextMenuClient;
class DragClient;
class EditorClient;
class FocusController;
class Frame;
class HistoryItem;
class InspectorClient;
class ProgressTracker;
class Settings;

// A browser window's contents: the main frame and its children, history, settings and the
// clients of the control that owns it.
class Page {
    WTF_MAKE_FAST_ALLOCATED;

public:
    Page(ChromeClient*, ContextMenuClient*, EditorClient*, DragClient*, InspectorClient*);
    // Takes the frames down and tells each client it is gone.
    ~Page();
    // A copy would share the raw client and navigation pointers, and both destructors would then
    // act on them.
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    Frame* mainFrame() const { return m_mainFrame.get(); }
    void setMainFrame(PassRefPtr<Frame>);
    Settings* settings() const { return m_settings.get(); }
    Chrome* chrome() const { return m_chrome.get(); }
    ChromeClient* chromeClient() const { return m_chromeClient; }
    // Whether the page belongs to a widget-kind control, which works with less memory.
    bool isWidget() const;
    EditorClient* editorClient() const { return m_editorClient; }
    ContextMenuClient* contextMenuClient() const { return m_contextMenuClient; }
    DragClient* dragClient() const { return m_dragClient; }
    InspectorClient* inspectorClient() const { return m_inspectorClient; }
    FocusController* focusController() const { return m_focusController.get(); }
    ProgressTracker* progress() const { return m_progress.get(); }

    BackForwardList* backForwardList() const { return m_backForwardList.get(); }
    // False when the list has no item in that direction.
    bool goBack();
    bool goForward();
    void goToItem(HistoryItem*, FrameLoadType);
    bool canGoBackOrForward(int distance) const;
    void goBackOrForward(int distance);
    int getHistoryLength() const;

    void setNeedsReapplyStyles();
    unsigned frameCount() const;

    // Fields of the port.
    CNavigation* navigation() const { return m_navigation; }
    // Replaces the pointer without destroying the earlier object; ~Page() destroys the one set at
    // that time.
    void setNavigation(CNavigation* navigation) { m_navigation = navigation; }
    // 1 normal, 2 small screen.
    int renderingMode() const { return m_renderingMode; }
    // Only stores the mode; nothing is restyled or laid out here.
    void setRenderingMode(int mode) { m_renderingMode = mode; }
    unsigned exposeFlags() const { return m_exposeFlags; }
    void setExposeFlags(unsigned flags) { m_exposeFlags = flags; }
    bool isFinished() const { return m_finished; }
    void setFinished(bool finished) { m_finished = finished; }
    // Hands out the page's own list, so callers change it in place.
    Vector<String>& savedResources() { return m_savedResources; }

private:
    // Not owned and possibly null. A client that is set must outlive the page, since ~Page() calls
    // it last of all.
    ChromeClient* m_chromeClient;
    ContextMenuClient* m_contextMenuClient;
    EditorClient* m_editorClient;
    DragClient* m_dragClient;
    InspectorClient* m_inspectorClient;
    // Chrome, Settings and FocusController are built with a pointer to this page while the members
    // declared further down are not yet initialized, so their constructors must not use those
    // through it.
    OwnPtr<Chrome> m_chrome;
    OwnPtr<Settings> m_settings;
    OwnPtr<FocusController> m_focusController;
    OwnPtr<ProgressTracker> m_progress;
    // Reference counted, so others may still hold the list after the page ends; ~Page() calls
    // close() on it beforehand.
    RefPtr<BackForwardList> m_backForwardList;
    RefPtr<Frame> m_mainFrame;
    CNavigation* m_navigation { nullptr };
    int m_renderingMode { 1 };
    unsigned m_exposeFlags { 0 };
    bool m_finished { false };
    Vector<String> m_savedResources;
};

} // namespace WebCore
