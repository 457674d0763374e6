/*
 * Builds and takes apart the record that ties an engine frame to its control. create makes the
 * loader client and the bridge first because Frame::create takes both, then gives the frame its
 * owner and view. When the engine frame goes first, frameDestroyed clears the record's pointers;
 * when the record goes first, its destructor tells the loader client.
 */
#include "control/WebFrame.h"

#include "control/WebControl.h"
#include "control/WebCoreSupport/WebFrameLoaderClient.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameBridge.h"
#include "engine/page/FrameView.h"
#include "network/Bridge/WebKitBridge.h"

namespace WebControl {

// Every frame of a control loads through its own bridge over the control's load group.
static WebCore::FrameBridge* createWebKitBridge(WebFrame* frame) { return new WebCore::WebKitBridge(frame->control()); }

static WebFrame::BridgeFactory s_bridgeFactory = createWebKitBridge;

void WebFrame::setBridgeFactory(BridgeFactory factory) { s_bridgeFactory = factory ? factory : createWebKitBridge; }

WebFrame::WebFrame(WebControl* control)
    : m_control(control)
{
}

WebFrame::~WebFrame()
{
    if (m_loaderClient)
        m_loaderClient->frameRecordDestroyed();
    delete m_bridge;
}

WebFrame* WebFrame::create(WebControl* control, WebCore::HTMLFrameOwnerElement* ownerElement, RefPtr<WebCore::Frame>& frame)
{
    if (!control || !control->page())
        return nullptr;
    WebFrame* webFrame = new WebFrame(control);
    if (!webFrame)
        return nullptr;
    webFrame->m_loaderClient = new WebFrameLoaderClient(webFrame);
    webFrame->m_bridge = s_bridgeFactory(webFrame);
    // Checked before the engine frame is made, so a failure leaves the caller's frame reference
    // untouched.
    if (!webFrame->m_loaderClient || !webFrame->m_bridge) {
        delete webFrame;
        return nullptr;
    }
    frame = WebCore::Frame::create(control->page(), ownerElement, webFrame->m_loaderClient, webFrame->m_bridge);
    webFrame->m_frame = frame.get();
    webFrame->m_isMainFrame = !ownerElement;
    frame->setOwnerControl(control);
    frame->setView(new WebCore::FrameView(frame.get()));
    return webFrame;
}

WebFrame* WebFrame::fromCoreFrame(WebCore::Frame* frame)
{
    if (!frame || !frame->loader())
        return nullptr;
    // The cast gives null for a loader client of another class, so such a frame has no record.
    WebFrameLoaderClient* client = dynamic_cast<WebFrameLoaderClient*>(frame->loader()->client());
    return client ? client->webFrame() : nullptr;
}

void WebFrame::frameDestroyed()
{
    m_frame = nullptr;
    // Cleared so that the destructor does not call a client that is gone.
    m_loaderClient = nullptr;
}

} // namespace WebControl
