#pragma once

#include "engine/loader/FrameLoaderTypes.h"
#include "engine/platform/KURL.h"
#include "engine/platform/network/ResourceError.h"
#include "engine/wtf/PassRefPtr.h"

namespace WebCore {

class DocumentLoader;
class Frame;
class FrameLoader;
class HTMLFrameOwnerElement;
class HistoryItem;
class NavigationAction;
class ResourceHandle;
class ResourceRequest;
class ResourceResponse;
class SubstituteData;

// The continuation of a policy question: the client calls (loader->*function)(action), now
// or later.
typedef void (FrameLoader::*FramePolicyFunction)(PolicyAction);

// What a frame's loader tells and asks the control. The policy questions, document loaders and
// child frames must be answered; the rest answer neutrally by default.
class FrameLoaderClient {
public:
    virtual void frameLoaderDestroyed() = 0;

    virtual void dispatchDecidePolicyForMIMEType(FramePolicyFunction, const String& MIMEType, const ResourceRequest&) = 0;
    virtual void dispatchDecidePolicyForNewWindowAction(FramePolicyFunction, const NavigationAction&, const ResourceRequest&, const String& frameName) = 0;
    virtual void dispatchDecidePolicyForNavigationAction(FramePolicyFunction, const NavigationAction&, const ResourceRequest&) = 0;
    virtual void cancelPolicyCheck() { }
    // Whether the page's top document may keep a mirror of itself (the shadow document).
    virtual bool allowsShadowDocument() const { return false; }
    virtual void dispatchUnableToImplementPolicy(const ResourceError&) { }

    virtual PassRefPtr<DocumentLoader> createDocumentLoader(const ResourceRequest&, const SubstituteData&) = 0;
    // Creates the child frame for ownerElement, adds it to the parent's tree and starts its
    // load (FrameLoader::loadURLIntoChildFrame); null refuses the frame.
    virtual PassRefPtr<Frame> createFrame(const KURL&, const String& name, HTMLFrameOwnerElement*, const String& referrer, bool allowsScrolling, int marginWidth, int marginHeight) = 0;
    // A new window for a navigation whose target names no frame; null refuses it.
    virtual Frame* dispatchCreatePage() { return nullptr; }
    virtual void dispatchShow() { }

    virtual bool canShowMIMEType(const String& MIMEType) const;
    virtual bool canHandleRequest(const ResourceRequest&) const { return true; }
    virtual void download(ResourceHandle*, const ResourceRequest&, const ResourceRequest&, const ResourceResponse&) { }
    virtual void startDownload(const ResourceRequest&) { }
    // Data of the frame's document as it arrives; false keeps it out of the document.
    virtual bool committedLoad(DocumentLoader*, const char* /*data*/, int /*length*/) { return true; }

    // Load progress of the frame.
    virtual void dispatchDidStartProvisionalLoad() { }
    virtual void dispatchDidReceiveServerRedirectForProvisionalLoad() { }
    virtual void dispatchWillPerformClientRedirect(const KURL&, double /*interval*/, double /*fireDate*/) { }
    virtual void dispatchDidCancelClientRedirect() { }
    virtual void dispatchDidChangeLocationWithinPage() { }
    virtual void dispatchDidReceiveTitle(const String&) { }
    virtual void dispatchDidCommitLoad() { }
    virtual void dispatchDidFailProvisionalLoad(const ResourceError&) { }
    virtual void dispatchDidFailLoad(const ResourceError&) { }
    virtual void dispatchDidFinishDocumentLoad() { }
    virtual void dispatchDidFinishLoad() { }
    virtual void dispatchDidFirstLayout() { }
    virtual void dispatchDidHandleOnloadEvents() { }
    virtual void dispatchDidReceiveIcon() { }
    virtual void setMainDocumentError(DocumentLoader*, const ResourceError&) { }
    virtual void frameLoadCompleted() { }

    // Each resource of the frame, by identifier.
    virtual void assignIdentifierToInitialRequest(unsigned long /*identifier*/, DocumentLoader*, const ResourceRequest&) { }
    virtual void dispatchWillSendRequest(DocumentLoader*, unsigned long /*identifier*/, ResourceRequest&, const ResourceResponse& /*redirectResponse*/) { }
    virtual void dispatchDidReceiveResponse(DocumentLoader*, unsigned long /*identifier*/, const ResourceResponse&) { }
    virtual void dispatchDidReceiveContentLength(DocumentLoader*, unsigned long /*identifier*/, int /*lengthReceived*/) { }
    virtual void dispatchDidFinishLoading(DocumentLoader*, unsigned long /*identifier*/) { }
    virtual void dispatchDidFailLoading(DocumentLoader*, unsigned long /*identifier*/, const ResourceError&) { }

    virtual void postProgressStartedNotification() { }
    virtual void postProgressEstimateChangedNotification() { }
    virtual void postProgressFinishedNotification() { }
    // Whether numbers in the page's text are looked for once a page load completed.
    virtual bool wantsSmartLinkDetection() { return false; }
    // Looks for numbers in the text of the page's frames whose search is not already queued.
    virtual void startSmartLinkDetection() { }

    // History.
    virtual void saveViewStateToItem(HistoryItem*) { }
    virtual void restoreViewState() { }
    virtual bool shouldGoToHistoryItem(HistoryItem*) const { return true; }
    virtual void updateGlobalHistory(const KURL&) { }

    virtual String userAgent(const KURL&) { return String(""); }
    virtual void setTitle(const String& /*title*/, const KURL&) { }
    // A WML deck offers softkey number with label; a null label withdraws the number.
    virtual void updateWmlSoftkeys(int /*number*/, const String& /*label*/) { }
    // A message about the load to show the user ("Access denied").
    virtual void showLoadMessage(const String&) { }
    // The home page address of the frame's connection; empty when it has none.
    virtual String homePageURL() { return String(); }
    virtual void noHomepage() { }
    // The frame's window shell was made: the control adds its own objects to it.
    virtual void windowObjectCleared() { }
    // Whether content the frame shows came over a secure connection: a committed document of
    // frame, or, with a null frame, a subresource of any frame.
    virtual void setSecureState(Frame*, bool /*secure*/) { }

    // Errors the loader reports.
    virtual ResourceError cancelledError(const ResourceRequest&);
    virtual ResourceError blockedError(const ResourceRequest&);
    virtual ResourceError cannotShowURLError(const ResourceRequest&);
    virtual ResourceError interruptForPolicyChangeError(const ResourceRequest&);
    virtual ResourceError cannotShowMIMETypeError(const ResourceResponse&);
    // A load that ran short of memory (the error number the request manager's memory error
    // maps to).
    virtual ResourceError outOfMemoryError(const ResourceRequest&);

protected:
    virtual ~FrameLoaderClient() = default;
};

} // namespace WebCore
