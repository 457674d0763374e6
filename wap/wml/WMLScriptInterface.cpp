/*
 * Runs WMLScript calls for a document: it loads units through the cache, compiles those that come
 * as source, keeps bytecode by URL and answers the engine's callbacks. callFunction runs a stored
 * unit at once or queues the call until the unit arrives. run and resumeWith enter the engine, and
 * settle decides from the result whether to answer a dialog, wait for a load or finish. The go and
 * prev callbacks only note a wish, which performNavigation carries out after a run ends with
 * WMLSE_OK. While m_inRun is set, notifyFinished stores units but resumes nothing.
 */
#include "wap/wml/WMLScriptInterface.h"

#include "control/WebCoreSupport/WebChromeClient.h"
#include "engine/dom/Document.h"
#include "engine/loader/CachedWMLScript.h"
#include "engine/loader/DocLoader.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/platform/SharedBuffer.h"
#include "platform/QVBalDebug.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wmlsec/WmlsCompileEntry.h"
#include "wap/wmlsec/WmlsWebCoreInterface.h"

#include <cstring>

namespace WebCore {

// userData is the object the constructor put into the callback table, so the cast gives back the
// same pointer.
static WMLScriptInterface* from(void* userData) { return static_cast<WMLScriptInterface*>(userData); }

// A text for the engine, in engine memory (the engine frees it); null for a null text.
static char* engineText(const String& text)
{
    if (text.isNull())
        return nullptr;
    CString bytes = text.utf8();
    // One byte more than the text leaves room for the closing zero, which the copy below does not
    // write: "abc" asks for 4 bytes and copies 3.
    char* copy = static_cast<char*>(WmlsMemCalloc(static_cast<uint32_t>(bytes.length() + 1), 1));
    if (copy)
        std::memcpy(copy, bytes.data(), bytes.length());
    return copy;
}

WMLScriptInterface::WMLScriptInterface(WMLDocument* document)
    : m_document(document)
{
    WMLSE_CALLBACKS callbacks;
    // Clears the whole table first, so that a callback not set below is null and not a random
    // pointer.
    std::memset(&callbacks, 0, sizeof(callbacks));
    callbacks.userData = this;
    callbacks.getVar = getVar;
    callbacks.setVar = setVar;
    callbacks.newContext = newContext;
    callbacks.currentCardURL = currentCardURL;
    callbacks.currentCardName = currentCardName;
    callbacks.refresh = refresh;
    callbacks.go = go;
    callbacks.prev = prev;
    callbacks.resume = resume;
    callbacks.loadCompilationUnit = loadCompilationUnit;
    callbacks.loadString = loadString;
    callbacks.alert = alert;
    callbacks.confirm = confirm;
    callbacks.prompt = prompt;
    // A result other than zero means failure. The null context then makes run and resumeWith
    // return at once, and storeUnit refuse source.
    if (WMLSE_Init(&callbacks, &m_context))
        m_context = nullptr;
}

WMLScriptInterface::~WMLScriptInterface()
{
    // The resources may outlive this object, so it must leave their client lists before it goes.
    for (auto& entry : m_resources)
        entry.second->removeClient(this);
    // The pointer leads into m_expectedType, which belongs to this object, so the engine must not
    // find it while closing down.
    if (m_context)
        m_context->pExpectedContentType = nullptr;
    WMLSE_Exit(m_context);
}

static WMLBrowserContext* browserContextOf(WMLDocument* document) { return document ? document->browserContext() : nullptr; }

char* WMLScriptInterface::getVar(void* userData, const char* name)
{
    WMLBrowserContext* context = browserContextOf(from(userData)->m_document);
    String key = String::fromUTF8(name);
    // A variable that is not set is reported as null, which the engine can tell from one set to an
    // empty text.
    if (!context || !context->hasVariable(key))
        return nullptr;
    return engineText(context->variable(key));
}

int WMLScriptInterface::setVar(void* userData, const char* name, const char* value)
{
    WMLScriptInterface* self = from(userData);
    WMLBrowserContext* context = browserContextOf(self->m_document);
    String key = String::fromUTF8(name);
    if (!context || !WMLBrowserContext::isValidVariableName(key))
        return 0;
    String text = String::fromUTF8(value);
    context->addVariable(key, "", WMLBrowserContext::NoConversion);
    context->setVariable(key, text);
    // Makes performNavigation show the card again when the script ends without a go or prev.
    self->m_document->setVariablesChanged(true);
    // Success is judged by reading the variable back. A null value counts as the empty text in
    // this comparison.
    return context->variable(key) == (text.isNull() ? String("") : text);
}

void WMLScriptInterface::newContext(void* userData)
{
    if (WMLBrowserContext* context = browserContextOf(from(userData)->m_document))
        context->newContext();
}

char* WMLScriptInterface::currentCardURL(void* userData) { return engineText(from(userData)->m_document->url().string()); }

char* WMLScriptInterface::currentCardName(void* userData) { return engineText(from(userData)->m_document->currentCardName()); }

// Only sets the mark; the card is drawn again in performNavigation, and not at all if a go or prev
// is pending.
void WMLScriptInterface::refresh(void* userData) { from(userData)->m_document->setVariablesChanged(true); }

void WMLScriptInterface::go(void* userData, const char* url)
{
    WMLScriptInterface* self = from(userData);
    // go and prev cancel each other, so the last call wins: go and then prev steps back. A go with
    // an empty URL after prev leaves nothing to do.
    self->m_pendingGo = String::fromUTF8(url);
    self->m_pendingPrev = false;
}

void WMLScriptInterface::prev(void* userData, const char*)
{
    WMLScriptInterface* self = from(userData);
    self->m_pendingPrev = true;
    self->m_pendingGo = String();
}

void WMLScriptInterface::resume(void*, const char*) { }

void WMLScriptInterface::loadCompilationUnit(void* userData, const char* url)
{
    WMLScriptInterface* self = from(userData);
    String unitURL = self->m_document->completeURL(String::fromUTF8(url)).withoutRef();
    // Noted before the request, so that settle and notifyFinished know which unit the run waits
    // for if it is not delivered here.
    self->m_awaitedUnit = unitURL;
    auto stored = self->m_bytecode.find(unitURL);
    if (stored == self->m_bytecode.end()) {
        // A unit in the cache already is stored by the request's own notification.
        self->request(unitURL);
        stored = self->m_bytecode.find(unitURL);
    }
    // Nothing is delivered and m_awaitedUnit stays set; the unit is handed over later through
    // resumeWith.
    if (stored == self->m_bytecode.end() || stored->second.empty())
        return;
    // Handed over during the run: the engine reads it before the run returns.
    self->m_awaitedUnit = String();
    // Points into the m_bytecode entry without a copy, so the entry must not change until the
    // engine has read it. storeUnit leaves an entry alone once it exists.
    self->m_context->pDeliveredData = stored->second.data();
    self->m_context->nDeliveredLength = static_cast<int32_t>(stored->second.size());
}

void WMLScriptInterface::loadString(void* userData, const char* url, const char* contentType)
{
    WMLScriptInterface* self = from(userData);
    self->m_awaitedString = self->m_document->completeURL(String::fromUTF8(url)).string();
    // Kept in a member because the context receives only a pointer, which must stay good after
    // this callback returns.
    self->m_expectedType = CString(contentType);
    self->m_context->pExpectedContentType = const_cast<char*>(self->m_expectedType.data());
    // A string the cache holds already arrives once the run has returned.
    self->request(self->m_awaitedString);
}

// The host control's chrome, where dialogs reach the host's listener.
static WebControl::WebChromeClient* webChromeOf(WMLDocument* document)
{
    // Null without a page, or when the page's chrome client is of another kind; callers must test
    // for it.
    Page* page = document->page();
    return page ? dynamic_cast<WebControl::WebChromeClient*>(page->chromeClient()) : nullptr;
}

int WMLScriptInterface::alert(void* userData, const char* message)
{
    WMLDocument* document = from(userData)->m_document;
    WMLBrowserContext* context = browserContextOf(document);
    // A client on the browser context takes the dialog before the host's chrome does; with
    // neither, the result is 0.
    if (context && context->client())
        return context->client()->wmlsAlert(String::fromUTF8(message));
    WebControl::WebChromeClient* chrome = webChromeOf(document);
    if (!chrome)
        return 0;
    chrome->wmlsAlert(message);
    return 1;
}

int WMLScriptInterface::confirm(void* userData, const char* message, const char* ok, const char* cancel)
{
    WMLScriptInterface* self = from(userData);
    WMLBrowserContext* context = browserContextOf(self->m_document);
    if (context && context->client()) {
        bool answered = false;
        bool started = context->client()->wmlsConfirm(String::fromUTF8(message), String::fromUTF8(ok), String::fromUTF8(cancel), self->m_dialogAnswer, answered);
        // An answer given during the callback cannot be passed on while the engine is still
        // running, so it is kept for settle. A dialog that was shown but not answered waits for
        // answerDialog.
        self->m_hasDialogAnswer = started && answered;
        return started;
    }
    WebControl::WebChromeClient* chrome = webChromeOf(self->m_document);
    bool answered = false;
    bool started = chrome && chrome->wmlsConfirm(message, ok, cancel, self->m_dialogAnswer, answered);
    self->m_hasDialogAnswer = started && answered;
    return started;
}

int WMLScriptInterface::prompt(void* userData, const char* message, const char* defaultInput)
{
    WMLScriptInterface* self = from(userData);
    WMLBrowserContext* context = browserContextOf(self->m_document);
    if (context && context->client()) {
        bool answered = false;
        bool started = context->client()->wmlsPrompt(String::fromUTF8(message), String::fromUTF8(defaultInput), self->m_dialogAnswer, answered);
        // Kept for settle in the same way as the answer of a confirm.
        self->m_hasDialogAnswer = started && answered;
        return started;
    }
    WebControl::WebChromeClient* chrome = webChromeOf(self->m_document);
    bool answered = false;
    bool started = chrome && chrome->wmlsPrompt(message, defaultInput, self->m_dialogAnswer, answered);
    self->m_hasDialogAnswer = started && answered;
    return started;
}

CachedWMLScript* WMLScriptInterface::request(const String& url)
{
    auto known = m_resources.find(url);
    // A known resource gives no new notification, so callers that need one, like queueCall and
    // settle, call notifyFinished themselves.
    if (known != m_resources.end())
        return known->second;
    DocLoader* loader = m_document->docLoader();
    CachedWMLScript* resource = loader ? loader->requestWMLScript(url) : nullptr;
    if (!resource) {
        QVBalDebug(QVBAL_TRACE_DEBUG, "WMLScript: %s cannot be requested", url.utf8().data());
        return nullptr;
    }
    // Must come before addClient, which may call notifyFinished at once; that method ignores a URL
    // it does not find in m_resources.
    m_resources[url] = resource;
    // A resource loaded already tells its new client at once.
    resource->addClient(this);
    return resource;
}

void WMLScriptInterface::prefetch(const KURL& url)
{
    // Without the fragment, calls to different functions of a unit share one entry: "a.wmls#f()"
    // and "a.wmls#g()" both ask for "a.wmls".
    if (!hasBytecode(url.withoutRef()))
        request(url.withoutRef());
}

// Returns whether bytecode for url is there afterwards, be it stored earlier, copied from the
// response or compiled from source.
bool WMLScriptInterface::storeUnit(const String& url, CachedWMLScript* resource)
{
    if (hasBytecode(url))
        return true;
    SharedBuffer* data = resource->data();
    const String& type = resource->response().mimeType();
    if (resource->errorOccurred() || !data || data->isEmpty() || resource->response().httpStatusCode() >= 400)
        return false;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(data->data());
    // These types are compiled already, so the bytes are kept as they came and no engine context
    // is needed.
    if (type == "application/vnd.wap.wmlscriptc" || type == "text/vnd.wap.wmlsc") {
        m_bytecode[url] = Bytes(bytes, bytes + data->size());
        return true;
    }
    if (type != "text/vnd.wap.wmlscript" || !m_context)
        return false;
    WMLSE_COMPILE_RESULT compiled = { nullptr, 0 };
    String charset = resource->response().textEncodingName();
    CString charsetName = charset.utf8();
    // An empty charset is passed as null. Success needs both a zero result and a bytecode pointer.
    if (WMLSE_CompileCharset(m_context, bytes, static_cast<int32_t>(data->size()), charset.isEmpty() ? nullptr : charsetName.data(), &compiled) || !compiled.pBytecode) {
        QVBalDebug(QVBAL_TRACE_DEBUG, "WMLScript: %s does not compile", url.utf8().data());
        WmlsMemFree(compiled.pBytecode);
        return false;
    }
    // The bytecode is copied into the map before the engine's own buffer is freed.
    m_bytecode[url] = Bytes(compiled.pBytecode, compiled.pBytecode + compiled.nLength);
    WmlsMemFree(compiled.pBytecode);
    return true;
}

void WMLScriptInterface::notifyFinished(CachedResource* resource)
{
    if (resource->isLoading())
        return;
    String url = resource->url();
    auto known = m_resources.find(url);
    if (known == m_resources.end())
        return;
    CachedWMLScript* script = known->second;
    // Tried for each finished resource, also for a string the script asked for; plain text simply
    // gives false here.
    bool isUnit = storeUnit(url, script);
    // Inside a run the unit is handed over by loadCompilationUnit itself.
    if (m_inRun)
        return;
    if (isSuspended() && url == m_awaitedString) {
        // Cleared before resuming, because the resumed run may ask for another string and set it
        // anew.
        m_awaitedString = String();
        SharedBuffer* data = script->data();
        bool arrived = !script->errorOccurred() && script->response().httpStatusCode() < 400;
        String type = script->response().mimeType();
        CString typeBytes = type.utf8();
        // Only text types pass their data on. An "image/gif" that arrived gives null data and
        // length 0, but its type is still reported; a failed load gives a null type as well.
        bool text = arrived && type.startsWith("text/") && data;
        resumeWith(text ? reinterpret_cast<const unsigned char*>(data->data()) : nullptr, text ? static_cast<int32_t>(data->size()) : 0, nullptr, arrived ? typeBytes.data() : nullptr);
        return;
    }
    if (isSuspended() && url == m_awaitedUnit) {
        m_awaitedUnit = String();
        // A unit that cannot be had ends the call with the load error.
        const Bytes* unit = isUnit ? &m_bytecode.find(url)->second : nullptr;
        resumeWith(unit ? unit->data() : nullptr, unit ? static_cast<int32_t>(unit->size()) : 0, nullptr, nullptr);
        return;
    }
    if (m_queuedURL == url) {
        // The call is taken out of the queue before it runs, so that another notification cannot
        // start it twice.
        String call = m_queuedCall;
        m_queuedURL = String();
        m_queuedCall = String();
        if (isUnit)
            run(url, call);
        else
            QVBalDebug(QVBAL_TRACE_DEBUG, "WMLScript: %s is no compilation unit", url.utf8().data());
    }
}

void WMLScriptInterface::callFunction(const KURL& url, const String& call)
{
    String unitURL = url.withoutRef();
    if (hasBytecode(unitURL)) {
        run(unitURL, call);
        return;
    }
    queueCall(url, call);
}

void WMLScriptInterface::queueCall(const KURL& url, const String& call)
{
    String unitURL = url.withoutRef();
    // There is one place in the queue, so a new call replaces one that is still waiting.
    m_queuedURL = unitURL;
    m_queuedCall = call;
    // The request may finish at once and run the call through notifyFinished, which clears
    // m_queuedURL; the test below then prevents a second run.
    CachedWMLScript* resource = request(unitURL);
    // Loaded before: the request told nothing new, so the call runs now.
    if (resource && !resource->isLoading() && m_queuedURL == unitURL)
        notifyFinished(resource);
}

void WMLScriptInterface::run(const String& url, const String& call)
{
    // The engine is not entered again from inside a run. Callers must have made sure that bytecode
    // for url exists, as the lookup below is not checked.
    if (!m_context || m_inRun)
        return;
    // A copy: a run may store other units while it reads this one.
    Bytes unit = m_bytecode.find(url)->second;
    // The request holds bare pointers, so these byte strings have to live until WMLSE_Run returns.
    CString callText = call.utf8();
    CString baseURL = url.utf8();
    WMLSE_REQUEST request;
    std::memset(&request, 0, sizeof(request));
    request.pData = unit.data();
    request.nLength = static_cast<int32_t>(unit.size());
    request.pszText = callText.data();
    request.pszBaseUrl = baseURL.data();
    // Drops what an earlier call left behind, so that its go or prev is not carried out after this
    // one.
    m_pendingGo = String();
    m_pendingPrev = false;
    m_awaitedUnit = String();
    m_awaitedString = String();
    m_hasDialogAnswer = false;
    m_inRun = true;
    int result = WMLSE_Run(m_context, &request);
    m_inRun = false;
    settle(result);
}

// Continues a suspended run with what it waited for. Unlike run, it keeps a noted go or prev, so a
// go made before an alert still takes place when the script ends.
void WMLScriptInterface::resumeWith(const unsigned char* data, int32_t length, const char* text, const char* contentType)
{
    if (!m_context || m_inRun)
        return;
    WMLSE_REQUEST request;
    std::memset(&request, 0, sizeof(request));
    request.pData = data;
    request.nLength = length;
    request.pszText = text;
    request.pszContentType = contentType;
    // An old answer must not serve the next dialog of the same script.
    m_hasDialogAnswer = false;
    m_inRun = true;
    int result = WMLSE_Resume(m_context, &request);
    m_inRun = false;
    settle(result);
}

void WMLScriptInterface::answerDialog(const String& answer)
{
    // An answer is dropped unless the last run stopped at a confirm or prompt.
    if (m_lastResult != WMLSE_ERR_CONFIRM && m_lastResult != WMLSE_ERR_PROMPT)
        return;
    // Has its own bytes: settle passes m_dialogAnswer by reference, and the resumed run may
    // overwrite that with the next answer.
    CString text = answer.utf8();
    resumeWith(nullptr, 0, text.data(), nullptr);
}

void WMLScriptInterface::settle(int result)
{
    // Set before anything else, since answerDialog checks it. The resumed run comes back here, so
    // a script with several dialogs goes through settle once for each stop.
    m_lastResult = result;
    if ((result == WMLSE_ERR_CONFIRM || result == WMLSE_ERR_PROMPT) && m_hasDialogAnswer) {
        answerDialog(m_dialogAnswer);
        return;
    }
    // An alert needs no answer: once shown, the run goes on.
    if (result == WMLSE_ERR_ALERT) {
        resumeWith(nullptr, 0, "", nullptr);
        return;
    }
    if (result == WMLSE_ERR_WAIT_UNIT || result == WMLSE_ERR_WAIT_STRING) {
        // What it waits for may be in the cache already: its arrival was told during the run.
        String awaited = result == WMLSE_ERR_WAIT_UNIT ? m_awaitedUnit : m_awaitedString;
        auto known = m_resources.find(awaited);
        // m_inRun is false again by now, so this second notification goes past the early return
        // and resumes the script.
        if (known != m_resources.end() && !known->second->isLoading())
            notifyFinished(known->second);
        return;
    }
    // A dialog still without an answer also ends here, and the script stays stopped until
    // answerDialog is called.
    if (result != WMLSE_OK) {
        QVBalDebug(QVBAL_TRACE_DEBUG, "WMLScript: the call ended with %d (error %u)", result, WMLSE_GetLastError(m_context));
        return;
    }
    performNavigation();
}

void WMLScriptInterface::performNavigation()
{
    // Navigation may drop the last other reference to the document, which is still used here.
    RefPtr<Document> protect(m_document);
    String target = m_pendingGo;
    bool back = m_pendingPrev;
    // Both wishes are cleared before acting, so that they cannot be carried out twice.
    m_pendingGo = String();
    m_pendingPrev = false;
    if (!target.isEmpty()) {
        // The card is being left, so the changed variables no longer call for drawing it again.
        m_document->setVariablesChanged(false);
        m_document->goToTarget(target, true, false);
        return;
    }
    if (back) {
        m_document->setVariablesChanged(false);
        m_document->goBackInHistory();
        return;
    }
    // A script that set variables or asked for a refresh shows the card with them.
    if (m_document->variablesChanged()) {
        m_document->setVariablesChanged(false);
        m_document->rerenderWML();
    }
}

} // namespace WebCore
