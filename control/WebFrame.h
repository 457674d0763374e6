#pragma once

#include "engine/wtf/RefPtr.h"
#include "memory/CObjectBase.h"

namespace WebCore {
class Frame;
class FrameBridge;
class HTMLFrameOwnerElement;
} // namespace WebCore

namespace WebControl {

class WebControl;
class WebFrameLoaderClient;

// The control's record of one engine frame: the owning control, the engine frame, its loader
// client and its bridge to the network. The engine frame is not counted here: the page keeps
// the main frame and the frame tree the child frames, so a record never keeps a frame alive.
class WebFrame : public WMM::CObjectBase {
public:
    typedef WebCore::FrameBridge* (*BridgeFactory)(WebFrame*);

    // A frame of control's page: the main frame without an owner element, else a child frame
    // (which the caller adds to its parent's tree while it holds `frame`). Null when any piece
    // cannot be made.
    static WebFrame* create(WebControl*, WebCore::HTMLFrameOwnerElement*, RefPtr<WebCore::Frame>& frame);
    static WebFrame* fromCoreFrame(WebCore::Frame*);
    // Where the bridge of every new frame comes from (null: the network stack's WebKitBridge);
    // tests put a network of their own there.
    static void setBridgeFactory(BridgeFactory);

    ~WebFrame();

    WebControl* control() const { return m_control; }
    WebCore::Frame* frame() const { return m_frame; }
    WebFrameLoaderClient* loaderClient() const { return m_loaderClient; }
    bool isMainFrame() const { return m_isMainFrame; }
    // The engine frame is gone (its loader was destroyed).
    void frameDestroyed();

private:
    WebFrame(WebControl*);

    WebControl* m_control;
    WebCore::Frame* m_frame { nullptr };
    WebFrameLoaderClient* m_loaderClient { nullptr };
    WebCore::FrameBridge* m_bridge { nullptr };
    bool m_isMainFrame { false };
};

} // namespace WebControl
