/*
 * Declares the object through which an engine frame's loader reaches its control. It holds a plain
 * pointer to the frame record, which can turn null before the client dies, and a list of policy
 * questions still waiting for the host. The overrides are called by the engine, the port
 * operations by the control's side, and decide by a sender when the host answers. Small flags
 * remember the last decision, the stopped state and the icon notice between these calls.
 */
#pragma once

#include "engine/loader/FrameLoaderClient.h"
#include "engine/wtf/Vector.h"
#include "memory/CObjectBase.h"

#include <stdint.h>

namespace WebControl {

// Forward declarations are enough, because this header only holds and passes pointers to these
// types.
class WebControl;
class WebFrame;
class WebFrameDecisionSender;

// The control's side of one engine frame's loader: progress and errors go to the host's
// control listener, MIME and navigation questions to its policy listener, child frames and
// document loaders are made here.
class WebFrameLoaderClient final : public WebCore::FrameLoaderClient, public WMM::CObjectBase {
public:
    // decide casts these values straight to the engine's PolicyAction, so their numbers have to
    // match that enum. NoDecision stands outside it: it is the starting value, before an answer
    // has been recorded, and must not be passed to decide.
    enum Decision : int8_t { NoDecision = -1,
        DecisionUse = 0,
        DecisionDownload = 1,
        DecisionIgnore = 2 };

    explicit WebFrameLoaderClient(WebFrame*);

    // Null once the record or the frame loader has gone; test it before use.
    WebFrame* webFrame() const { return m_webFrame; }
    // Null also for a control that exists but is no longer alive. Look it up again after calling
    // the host instead of keeping the pointer.
    WebControl* control() const;
    bool isMainFrame() const;
    // The frame record went away first: the client forgets it.
    void frameRecordDestroyed() { m_webFrame = nullptr; }

    // Port operations.
    void markLoadStopped() { m_stopped = true; }
    // False at first, true after markLoadStopped or after the host was told that a load finished,
    // and false again when progress starts or moves on.
    bool isLoadStopped() const { return m_stopped; }
    int32_t networkProfile() const;
    void setSecureState(WebCore::Frame*, bool secure) override;
    void reportURL(const WebCore::String&);
    void noPagesBackward();
    void noHomepage() override;
    WebCore::String homePageURL() override;
    void showMessage(const WebCore::String&);
    void setLoadCompleteFlag(uint8_t flag) { m_loadComplete = flag; }
    WebCore::String applicationName() const;
    WebCore::String applicationVersion() const;
    void shortLinger();
    int32_t loadGroup() const;
    void documentNotification(intptr_t, intptr_t);
    void forwardFrameLoaderNotice(intptr_t, intptr_t);
    void setPaintPending(bool);
    bool isPaintPending() const;
    // The host's last answer, or use when there was no listener to ask. Navigations settled
    // without a question because the control is closing, the address is empty or a child frame
    // loads a web address do not change it.
    int8_t lastDecision() const { return m_lastDecision; }

    // An answer of the host to one of this client's questions.
    void decide(WebFrameDecisionSender*, Decision);
    // Takes a sender off the list of open questions, so that it is not invalidated later through a
    // pointer to freed memory.
    void senderFreed(WebFrameDecisionSender*);

    // Engine operations.
    void frameLoaderDestroyed() override;
    void windowObjectCleared() override;
    void dispatchDidReceiveIcon() override;
    void dispatchDecidePolicyForMIMEType(WebCore::FramePolicyFunction, const WebCore::String& MIMEType, const WebCore::ResourceRequest&) override;
    void dispatchDecidePolicyForNewWindowAction(WebCore::FramePolicyFunction, const WebCore::NavigationAction&, const WebCore::ResourceRequest&, const WebCore::String& frameName) override;
    void dispatchDecidePolicyForNavigationAction(WebCore::FramePolicyFunction, const WebCore::NavigationAction&, const WebCore::ResourceRequest&) override;
    void cancelPolicyCheck() override;
    // A browser's page keeps a mirror while it loads (widgets have none).
    bool allowsShadowDocument() const override { return true; }
    PassRefPtr<WebCore::DocumentLoader> createDocumentLoader(const WebCore::ResourceRequest&, const WebCore::SubstituteData&) override;
    PassRefPtr<WebCore::Frame> createFrame(const WebCore::KURL&, const WebCore::String& name, WebCore::HTMLFrameOwnerElement*, const WebCore::String& referrer, bool allowsScrolling, int marginWidth, int marginHeight) override;
    WebCore::Frame* dispatchCreatePage() override;
    bool canShowMIMEType(const WebCore::String& MIMEType) const override;
    void download(WebCore::ResourceHandle*, const WebCore::ResourceRequest&, const WebCore::ResourceRequest& initialRequest, const WebCore::ResourceResponse&) override;
    bool committedLoad(WebCore::DocumentLoader*, const char* data, int length) override;

    void dispatchDidStartProvisionalLoad() override;
    void dispatchDidReceiveTitle(const WebCore::String&) override;
    void dispatchDidCommitLoad() override;
    void restoreViewState() override;
    void dispatchDidFailProvisionalLoad(const WebCore::ResourceError&) override;
    void dispatchDidFailLoad(const WebCore::ResourceError&) override;
    void assignIdentifierToInitialRequest(unsigned long identifier, WebCore::DocumentLoader*, const WebCore::ResourceRequest&) override;
    void dispatchDidReceiveResponse(WebCore::DocumentLoader*, unsigned long identifier, const WebCore::ResourceResponse&) override;
    void dispatchDidFinishLoading(WebCore::DocumentLoader*, unsigned long identifier) override;
    void postProgressStartedNotification() override;
    void postProgressEstimateChangedNotification() override;
    void postProgressFinishedNotification() override;
    bool wantsSmartLinkDetection() override;
    void startSmartLinkDetection() override;
    // A null item is refused; a move to an existing history item is allowed without asking the
    // host.
    bool shouldGoToHistoryItem(WebCore::HistoryItem* item) const override { return item; }
    WebCore::String userAgent(const WebCore::KURL&) override;

    WebCore::ResourceError cancelledError(const WebCore::ResourceRequest&) override;
    WebCore::ResourceError interruptForPolicyChangeError(const WebCore::ResourceRequest&) override;
    WebCore::ResourceError cannotShowMIMETypeError(const WebCore::ResourceResponse&) override;

private:
    // Private because the client frees itself with "delete this" in frameLoaderDestroyed. It must
    // therefore be created with new, not on the stack or as a member.
    ~WebFrameLoaderClient() override;

    bool isVetoed() const;
    void reportError(const WebCore::ResourceError&, bool provisional);
    void askPolicy(WebCore::FramePolicyFunction, bool mime, const WebCore::String& url, const WebCore::String& MIMEType, uint8_t navigationType);
    void invalidateSenders();

    bool m_stopped { false };
    // The host heard that this page's icon is known.
    bool m_iconNotified { false };
    // Cleared by frameRecordDestroyed or frameLoaderDestroyed, whichever comes first. The latter
    // deletes a child frame's record but not the main frame's.
    WebFrame* m_webFrame;
    bool m_policyKindMIME { false };
    int8_t m_lastDecision { NoDecision };
    uint8_t m_loadComplete { 0 };
    // Questions the host has not answered yet, not owned. Entries leave through decide,
    // senderFreed or invalidateSenders, and a sender must be taken out before it is freed.
    Vector<WebFrameDecisionSender*> m_senders;
};

} // namespace WebControl
