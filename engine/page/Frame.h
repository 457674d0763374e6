#pragma once

#include "engine/page/FrameTree.h"
#include "engine/platform/graphics/IntRect.h"
#include "engine/wtf/OwnPtr.h"

#include "engine/wtf/RefCounted.h"
#include "engine/wtf/RefPtr.h"
#include <memory>

namespace WebCore {

class SmartLinkMap;

class DOMWindow;
class Document;
class EventHandler;
class FrameBridge;
class FrameLoader;
class FrameLoaderClient;
class FrameView;
class HTMLFrameOwnerElement;
class Node;
class Page;
class RenderObject;
class ScriptController;
class Settings;
class WMLBrowserContext;

class Frame : public RefCounted<Frame> {
public:
    // A main frame (no owner element) becomes its page's main frame.
    static PassRefPtr<Frame> create(Page*, HTMLFrameOwnerElement*, FrameLoaderClient*, FrameBridge*);
    ~Frame();

    // The selected text: characters [start, end) of one text node; a null node selects nothing.
    void setSelection(Node*, unsigned start, unsigned end);
    Node* selectionNode() const { return m_selectionNode.get(); }
    unsigned selectionStart() const { return m_selectionStart; }
    unsigned selectionEnd() const { return m_selectionEnd; }
    // After a find, hands the selection's rectangle to the chrome to be scrolled into view (port).
    void reportSelectionRect(const IntRect&);
    Page* page() const { return m_page; }
    HTMLFrameOwnerElement* ownerElement() const { return m_ownerElement; }
    FrameTree* tree() const { return &m_tree; }
    FrameLoader* loader() const { return m_loader.get(); }
    FrameBridge* bridge() const { return m_bridge; }
    Settings* settings() const;
    EventHandler* eventHandler() const { return m_eventHandler.get(); }
    // The frame's scripts (made on first use; the window shell itself only when a script runs).
    ScriptController* script() const;
    // The telephone numbers found in this frame's text.
    SmartLinkMap* smartLinkMap() const { return m_smartLinkMap.get(); }
    // The window of the current document (made on first use; a new document gets a new one).
    DOMWindow* domWindow() const;

    Document* document() const;
    // Shows this frame's document and those of its child frames in the small-screen mode (1) or not (0).
    void setSmallScreenMode(int);
    void setDocument(PassRefPtr<Document>);
    FrameView* view() const { return m_view.get(); }
    // Takes the view; null removes it.
    void setView(FrameView*);
    // The renderer of the document's root, once the render step has built one.
    RenderObject* contentRenderer() const;
    bool isMainFrame() const;

    // Zoom in percent; kept with history items.
    int zoomFactor() const { return m_zoomFactor; }
    void setZoomFactor(int percent);

    // The control this frame belongs to, set by the control.
    void* ownerControl() const { return m_ownerControl; }
    void setOwnerControl(void* control) { m_ownerControl = control; }
    // The Last-Modified of the current document's response, as received.
    const String& lastModified() const { return m_lastModified; }
    void setLastModified(const String& value) { m_lastModified = value; }
    WMLBrowserContext* wmlBrowserContext() const { return m_wmlBrowserContext; }
    // The WML state of the frame; with a destroy function the frame owns it and destroys it.
    void setWMLBrowserContext(WMLBrowserContext* context, void (*destroy)(WMLBrowserContext*) = nullptr)
    {
        m_wmlBrowserContext = context;
        m_destroyWMLBrowserContext = destroy;
    }

    // The owner element is going away: the frame forgets it.
    void disconnectOwnerElement();
    // The page is going away: the frame and its children forget it.
    void pageDestroyed();

private:
    Frame(Page*, HTMLFrameOwnerElement*, FrameLoaderClient*, FrameBridge*);

    Page* m_page;
    HTMLFrameOwnerElement* m_ownerElement;
    FrameBridge* m_bridge;
    mutable FrameTree m_tree;
    OwnPtr<FrameLoader> m_loader;
    OwnPtr<EventHandler> m_eventHandler;
    std::unique_ptr<SmartLinkMap> m_smartLinkMap;
    OwnPtr<FrameView> m_view;
    RefPtr<Document> m_document;
    mutable RefPtr<DOMWindow> m_domWindow;
    mutable OwnPtr<ScriptController> m_script;
    int m_zoomFactor { 100 };
    void* m_ownerControl { nullptr };
    String m_lastModified;
    RefPtr<Node> m_selectionNode;
    unsigned m_selectionStart { 0 };
    unsigned m_selectionEnd { 0 };
    WMLBrowserContext* m_wmlBrowserContext { nullptr };
    void (*m_destroyWMLBrowserContext)(WMLBrowserContext*) { nullptr };
};

} // namespace WebCore
