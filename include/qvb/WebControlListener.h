/*
 * The interfaces a host implements for its controls: every question and notification
 * (IControlListener), MIME and navigation policy (IPolicyListener) and downloads
 * (IDownloadListener). Slots are in interface order; the defaults answer 0 (nothing done, no
 * object), so a host overrides only the slots it serves. Strings are UTF-8, owned by the
 * control for the duration of the call. Values that may carry a pointer are intptr_t.
 */
#ifndef QVB_WEBCONTROL_LISTENER_H
#define QVB_WEBCONTROL_LISTENER_H

#include "qvb/URILoader.h"
#include "qvb/WebControl.h"

namespace WebControl {

// What IControlListener::wmlsConfirm and wmlsPrompt answer.
enum { WMLS_DIALOG_REFUSED = 0,
    WMLS_DIALOG_SHOWN = 1,
    WMLS_DIALOG_ANSWERED = 2 };

class IControlListener {
public:
    virtual void reserved0() { } // 0
    virtual int32_t confirm(int32_t /*type*/, const char* /*title*/, const char* /*text*/, IContentsSender*, intptr_t /*extra*/) { return 0; } // 1
    virtual int32_t widgetPrompt(const char* /*message*/) { return 0; } // 2
    virtual void showInfo(const char* /*title*/, const char* /*text*/, intptr_t) { } // 3
    virtual int32_t authenticate(const char* /*realm*/, const char* /*url*/, intptr_t, intptr_t, IContentsSender*) { return 0; } // 4
    virtual int32_t confirmRedirect(const char* /*location*/, IContentsSender*) { return 0; } // 5
    virtual int32_t confirmCookie(const char* /*cookie*/, const char* /*text*/, IContentsSender*, intptr_t /*record*/) { return 0; } // 6
    virtual int32_t checkURL(const char* /*url*/, intptr_t) { return 1; } // 7: 0 refuses the load
    virtual void notify(int32_t /*code*/, int32_t /*value*/, intptr_t) { } // 8
    virtual void reportError(int32_t /*code*/, const char* /*text*/, intptr_t) { } // 9
    virtual void postDataStarting(intptr_t) { } // 10
    virtual void reserved11() { }
    virtual void postDataProgress(int32_t /*sent*/, int32_t /*total*/, intptr_t) { } // 12
    virtual void reserved13() { }
    virtual void reserved14() { }
    virtual int32_t canShow(int32_t, int32_t, int32_t, int32_t) { return 1; } // 15: 0 vetoes
    virtual void viewRectChanged(int32_t, int32_t, int32_t, int32_t) { } // 16
    virtual intptr_t forwardChromeRequest(intptr_t, intptr_t) { return 0; } // 17
    virtual void invalidFilePath() { } // 18
    virtual int32_t savePageFailed(intptr_t, intptr_t) { return 0; } // 19
    // 20 to 41: the widget operations.
    virtual int32_t setPreferenceForKey(const char* /*key*/, const char* /*value*/) { return 0; }
    virtual int32_t preferenceForKey(const char* /*key*/, intptr_t* /*outValue*/) { return 0; }
    virtual int32_t maximizeWindow(const char*) { return 0; }
    virtual int32_t resizeWindow(int32_t /*width*/, int32_t /*height*/) { return 0; }
    virtual int32_t getLanguage(intptr_t, intptr_t) { return 0; }
    virtual int32_t isNetworkAvailable() { return 0; }
    virtual void setScroll(int32_t) { }
    virtual int32_t getMccMnc(intptr_t, intptr_t) { return 0; }
    virtual void launchNavigationApp(int32_t) { }
    virtual void launchCommunities(const char*) { }
    virtual void launchFacebook(const char*) { }
    virtual void launchMySpace(const char*, const char*) { }
    virtual int32_t readSNSKey(intptr_t*) { return 0; }
    virtual int32_t checkIdleStatus(intptr_t*) { return 0; }
    virtual int32_t getHashedIMEI(intptr_t*) { return 0; }
    virtual int32_t getOSInfo(intptr_t*) { return 0; }
    virtual int32_t getCurrentDirection(intptr_t*) { return 0; }
    virtual int32_t getWidgetInfo(intptr_t*) { return 0; }
    virtual int32_t getMemoryAvailable(intptr_t, intptr_t) { return 0; }
    virtual intptr_t memoryStatusView(int32_t) { return 0; }
    virtual void singleSignOn(char*, char*, char*, char*) { }
    virtual void forwardWidgetValue(intptr_t) { }
    // 42: a new control for a window a page asks for; null refuses it.
    virtual IControl* createWindow() { return nullptr; }
    virtual void closeWindow() { } // 43
    virtual intptr_t showWindow(intptr_t, intptr_t) { return 0; } // 44
    virtual void requestStarted(const char* /*text*/, const char* /*url*/, uint32_t /*identifier*/) { } // 45
    virtual void requestFinished(uint32_t /*identifier*/) { } // 46
    virtual void openURL(const char* /*url*/) { } // 47
    virtual void reserved48() { }
    virtual void reportURL(const char* /*url*/) { } // 49
    virtual int32_t cookiesEnabled() { return 0; } // 50
    virtual int32_t openTextEditor(intptr_t, intptr_t) { return 0; } // 51
    virtual void forwardTextEditorNotice(intptr_t, intptr_t) { } // 52
    virtual void forwardTextEditorEvent(intptr_t, intptr_t, intptr_t) { } // 53
    virtual int32_t backingStoreQuery() { return 0; } // 54: 1 suppresses
    virtual void documentNotification(intptr_t, intptr_t) { } // 55
    virtual void forwardFrameLoaderNotice(intptr_t, intptr_t) { } // 56
    virtual void alert(const char* /*message*/) { } // 57
    virtual int32_t confirmScript(const char* /*message*/) { return 0; } // 58
    virtual int32_t prompt(const char* /*message*/, const char* /*defaultValue*/) { return 0; } // 59
    virtual void wmlsAlert(const char*) { } // 60
    // WMLScript confirm (message, ok, cancel texts) and prompt (message, default input texts):
    // WMLS_DIALOG_REFUSED ends the script call; WMLS_DIALOG_SHOWN leaves the call waiting for
    // a later answer; WMLS_DIALOG_ANSWERED answers at once with the control's user value
    // (confirm, nonzero: ok) or user string (prompt), set before returning.
    virtual int32_t wmlsConfirm(intptr_t, intptr_t, intptr_t) { return 0; } // 61
    virtual int32_t wmlsPrompt(intptr_t, intptr_t) { return 0; } // 62
    virtual void showMessage(const char*) { } // 63
    virtual void automationEvent(int32_t /*depth*/, int32_t, int32_t /*finished*/) { } // 64
    virtual void reportString(const char*) { } // 65
    virtual int32_t subscribeFeed(intptr_t, intptr_t) { return 0; } // 66
    virtual void reserved67() { }
    virtual void reserved68() { }
    virtual void backingStoreNotify() { } // 69

protected:
    ~IControlListener() = default;
};

// Navigation types passed with decideNavigationPolicy.
enum NavigationType : uint8_t {
    NAVIGATION_LINK_CLICKED = 0,
    NAVIGATION_FORM_SUBMITTED = 1,
    NAVIGATION_BACK_FORWARD = 2,
    NAVIGATION_RELOAD = 3,
    NAVIGATION_FORM_RESUBMITTED = 4,
    NAVIGATION_OTHER = 5,
};

class IPolicyListener {
public:
    // 0: headers are "name: value\r\n" lines and a final "\r\n".
    virtual void decideMimePolicy(const char* mimeType, const char* headers, int32_t headersLength, IDecisionSender*, int32_t downloadHint) = 0;
    virtual void decideNavigationPolicy(const char* url, uint8_t navigationType, IDecisionSender*) = 0; // 1

protected:
    ~IPolicyListener() = default;
};

// Receives the downloads of a control: a response the host chose to download keeps its request
// running and its body goes here instead of to a page. The slots are those of a channel
// listener of the loader interface, with the download as the channel.
class IDownloadListener {
public:
    virtual void reserved0() { }
    virtual void reserved1() { }
    // 2: a new download of the control has taken its request over. The host keeps it, may
    // suspend, resume or cancel it, and deletes it (which stops a request still running).
    virtual int32_t newDownload(URILoader::IHttpChannel* download, IControl*) = 0;
    // 3: the download ended: URILoader::URILOADER_END_FINISHED when the whole body was
    // accepted, otherwise a loader error code (-3 also when the last chunk was refused).
    virtual int32_t downloadEnded(URILoader::IHttpChannel* download, void* /*reserved*/, int32_t code) = 0;
    // 4: one body chunk; acceptedSoFar counts the bytes accepted before it. 1 accepts it; a
    // refused chunk is dropped and the transfer goes on.
    virtual int32_t downloadData(URILoader::IHttpChannel* download, void* /*reserved*/, const unsigned char* data, int32_t acceptedSoFar, int32_t length) = 0;

protected:
    ~IDownloadListener() = default;
};

} // namespace WebControl

#endif
