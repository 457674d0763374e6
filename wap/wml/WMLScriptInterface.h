#pragma once

#include "engine/loader/CachedResourceClient.h"
#include "engine/platform/KURL.h"
#include "engine/wtf/CString.h"
#include "engine/wtf/HashMap.h"
#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"
#include "wap/wmlsec/WmlsController.h"

namespace WebCore {

class CachedResource;
class CachedWMLScript;
class WMLDocument;

// The WML side of the WMLScript engine, one per deck. It fetches compilation units through the
// document's loader (compiled units as they come, source compiled by the module's compiler),
// runs calls with the WMLBrowser library bound to the frame's browser context, resumes a run
// when the unit or string it waits for arrives (or fails to), and after a completed run makes
// the navigation the script asked for.
class WMLScriptInterface : public CachedResourceClient {
    WTF_MAKE_FAST_ALLOCATED;

public:
    explicit WMLScriptInterface(WMLDocument*);
    ~WMLScriptInterface() override;
    WMLScriptInterface(const WMLScriptInterface&) = delete;
    WMLScriptInterface& operator=(const WMLScriptInterface&) = delete;

    bool isIdle() const { return !m_context || m_context->cSEState == WMLSE_STATE_IDLE; }
    bool isRunning() const { return m_context && m_context->cSEState == WMLSE_STATE_RUNNING; }
    bool isSuspended() const { return m_context && m_context->cSEState == WMLSE_STATE_SUSPENDED; }
    bool hasQueuedCall() const { return !m_queuedURL.isNull(); }
    // The result of the last run or resume (0: completed).
    int lastResult() const { return m_lastResult; }

    // Starts fetching the unit at url unless it is known already.
    void prefetch(const KURL&);
    // Runs call ("name(arguments)") of the unit at url: now when the unit is there, else when
    // it arrives.
    void callFunction(const KURL& url, const String& call);
    // Keeps call for the unit's arrival (a newer call replaces it); runs it at once when the unit
    // is there already.
    void queueCall(const KURL& url, const String& call);
    // Continues a run stopped at Dialogs.confirm ("true" or "false") or Dialogs.prompt (the text).
    void answerDialog(const String& answer);
    bool hasBytecode(const String& url) const { return m_bytecode.find(url) != m_bytecode.end(); }

    void notifyFinished(CachedResource*) override;

private:
    typedef Vector<unsigned char> Bytes;

    static char* getVar(void*, const char* name);
    static int setVar(void*, const char* name, const char* value);
    static void newContext(void*);
    static char* currentCardURL(void*);
    static char* currentCardName(void*);
    static void refresh(void*);
    static void go(void*, const char* url);
    static void prev(void*, const char* text);
    static void resume(void*, const char* answer);
    static void loadCompilationUnit(void*, const char* url);
    static void loadString(void*, const char* url, const char* contentType);
    static int alert(void*, const char* message);
    static int confirm(void*, const char* message, const char* ok, const char* cancel);
    static int prompt(void*, const char* message, const char* defaultInput);

    CachedWMLScript* request(const String& url);
    // Stores the unit a response carries (compiling source); false when it carries none.
    bool storeUnit(const String& url, CachedWMLScript*);
    void run(const String& url, const String& call);
    void resumeWith(const unsigned char* data, int32_t length, const char* text, const char* contentType);
    // After a run or resume: answers a dialog the host answered at once, else performs the
    // navigation of a completed run.
    void settle(int result);
    void performNavigation();

    WMLDocument* m_document;
    WMLSEC* m_context { nullptr };
    HashMap<String, CachedWMLScript*> m_resources;
    HashMap<String, Bytes> m_bytecode;
    // The unit or string the suspended run waits for, and the type a string was asked with.
    String m_awaitedUnit;
    String m_awaitedString;
    CString m_expectedType;
    String m_queuedURL;
    String m_queuedCall;
    String m_pendingGo;
    String m_dialogAnswer;
    bool m_hasDialogAnswer { false };
    bool m_pendingPrev { false };
    bool m_inRun { false };
    int m_lastResult { 0 };
};

} // namespace WebCore
