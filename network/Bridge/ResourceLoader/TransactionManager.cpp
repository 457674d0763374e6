#include "network/Bridge/ResourceLoader/TransactionManager.h"

#include "engine/platform/MIMETypeRegistry.h"
#include "engine/platform/network/FormData.h"
#include "engine/platform/network/HTTPParsers.h"
#include "engine/platform/text/Base64.h"
#include "network/Bridge/BridgeControl.h"
#include "network/Bridge/ResourceLoader/BaseTransaction.h"
#include "network/Bridge/ResourceLoader/UrlRequestInfo.h"
#include "network/Bridge/ResourceLoader/UrlResponseHeaderInfo.h"
#include "network/RequestMgr/QVBRm.h"
#include "network/RequestMgr/QVBRmUtil.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalMemory.h"

#include <algorithm>
#include <cstring>

namespace WebCore {

static TransactionManager* s_instance = nullptr;

TransactionManager::TransactionManager()
    : m_timer(this, &TransactionManager::retryTimerFired)
{
}

TransactionManager* TransactionManager::instance()
{
    if (!s_instance)
        s_instance = new TransactionManager;
    return s_instance;
}

void TransactionManager::releaseInstance()
{
    delete s_instance;
    s_instance = nullptr;
}

// The request manager may take the request later: it is full (132) or gave no reason (0).
static bool isBusy(uint8_t result)
{
    return result == QVB_RM_ERR_QUEUE_FULL || !result;
}

bool TransactionManager::enqueueOrRequest(BaseTransaction* transaction)
{
    TransactionManager* manager = instance();
    // Answered from the timer, so that the answer never arrives inside the load call.
    if (answersLocally(transaction)) {
        manager->append(transaction);
        return true;
    }
    uint8_t result = 0;
    if (manager->request(transaction, result))
        return true;
    if (!isBusy(result))
        return false;
    manager->append(transaction);
    return true;
}

void TransactionManager::cancel(BaseTransaction* transaction)
{
    if (!s_instance || s_instance->remove(transaction))
        return;
    int32_t id = transaction->requestManagerId();
    BridgeControl* control = transaction->request()->m_owningControl;
    if (id < 0 || !control)
        return;
    transaction->releaseRequest();
    QVBRmRequestStop(control->requestManagerClient(), id);
}

void TransactionManager::append(BaseTransaction* transaction)
{
    m_queue.push_back(transaction);
    if (!m_timer.isActive())
        m_timer.startOneShot(m_interval);
}

bool TransactionManager::remove(BaseTransaction* transaction)
{
    auto it = std::find(m_queue.begin(), m_queue.end(), transaction);
    if (it == m_queue.end())
        return false;
    m_queue.erase(it);
    return true;
}

void TransactionManager::retryTimerFired(Timer<TransactionManager>*)
{
    while (!m_queue.empty()) {
        RefPtr<BaseTransaction> transaction = m_queue.front();
        if (answersLocally(transaction.get())) {
            remove(transaction.get());
            answerLocally(transaction.get());
            continue;
        }
        uint8_t result = 0;
        if (request(transaction.get(), result)) {
            remove(transaction.get());
            continue;
        }
        if (isBusy(result)) {
            m_interval = 0.5;
            break;
        }
        // Refused for good: it fails instead of holding up those behind it.
        remove(transaction.get());
        transaction->fail(result);
    }
    if (m_queue.empty() || m_timer.isActive())
        return;
    m_timer.startOneShot(m_interval);
    m_interval = 0.05;
}

// Answers whether the URL starts with the scheme and its colon, in any case.
static bool hasScheme(const char* url, const char* scheme)
{
    size_t length = std::strlen(scheme);
    return QVBRmStartsWithNoCase(url, scheme) && url[length] == ':';
}

bool TransactionManager::answersLocally(BaseTransaction* transaction)
{
    const char* url = transaction->request()->url();
    return hasScheme(url, "data") || QVBRmStartsWithNoCase(url, "about:blank");
}

// Header block and body handling, shared by the request manager's callbacks and the local answers.

// Hands one header line (CR LF removed) to the header record; the empty line ends the block.
static void handleLine(BaseTransaction* transaction, const String& line, int32_t status)
{
    UrlResponseHeaderInfo* info = transaction->headerInfo();
    if (!info)
        return;
    UrlRequestInfo* request = transaction->request();
    if (line.isEmpty()) {
        info->m_statusCode = static_cast<uint16_t>(status);
        if (!request->m_sniffAllowed)
            info->m_sniffPending = 0;
        if (!info->m_sniffPending)
            transaction->onHeadersReceived();
        return;
    }
    int colon = line.find(':');
    if (colon < 0)
        return;
    String name = line.left(colon).stripWhiteSpace();
    String value = line.substring(colon + 1).stripWhiteSpace();
    // Added by the request manager after it followed a redirect (server copies are stripped):
    // the response comes from there.
    if (name.contains("X-QVB-RedirectedUrl", false)) {
        info->m_redirected = 1;
        info->setRedirectedURL(value.latin1().data());
        info->setURL(value.latin1().data());
        return;
    }
    info->setHeader(name, value);
    info->appendHeaderLine(line + "\r\n");
    if (!name.lower().startsWith("content-type") || !request->m_sniffAllowed)
        return;
    String mimeType = value.lower();
    int semicolon = mimeType.find(';');
    if (semicolon >= 0)
        mimeType = mimeType.left(semicolon);
    mimeType = mimeType.stripWhiteSpace();
    info->setMimeType(mimeType.latin1().data());
    const char* url = request->url();
    bool sniffable = hasScheme(url, "http") || hasScheme(url, "https") || hasScheme(url, "ftp");
    info->m_sniffPending = mimeType.isEmpty() || (sniffable && !mimeType.contains('/'));
}

// Splits a header block at its CR LFs; a last line without one is a line too. The end of the
// block is always handed on.
static void handleHeaderBlock(BaseTransaction* transaction, int32_t status, const char* header, int32_t length)
{
    RefPtr<BaseTransaction> protect(transaction);
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleHeader: Enter\n");
    int32_t start = 0;
    while (header && start < length && !transaction->isCancelled()) {
        const char* begin = header + start;
        const char* crlf = static_cast<const char*>(memmem(begin, length - start, "\r\n", 2));
        int32_t lineLength = crlf ? static_cast<int32_t>(crlf - begin) : length - start;
        if (lineLength)
            handleLine(transaction, String(begin, lineLength), status);
        start += lineLength + (crlf ? 2 : 0);
    }
    if (!transaction->isCancelled())
        handleLine(transaction, String(), status);
    QVBalDebug(QVBAL_TRACE_NET, "QVBRmHandleHeader: Exit\n");
}

// One body chunk: the held-back headers go first, with the type sniffed from this chunk.
static void handleBody(BaseTransaction* transaction, const unsigned char* data, int32_t length, bool last)
{
    RefPtr<BaseTransaction> protect(transaction);
    UrlResponseHeaderInfo* info = transaction->headerInfo();
    if (!info)
        return;
    if (info->m_sniffPending) {
        info->m_sniffPending = 0;
        if (const char* sniffed = TransactionManager::sniffMimeType(data, length)) {
            info->setMimeType(sniffed);
            info->setHeader("Content-Type", sniffed);
        }
        transaction->onHeadersReceived();
    }
    if (transaction->isCancelled())
        return;
    if (length > 0)
        transaction->onDataReceived(data, length);
    if (last && !transaction->isCancelled())
        transaction->complete(0);
}

// Decodes %XX escapes of a data URL's bytes (a zero byte included).
static void percentDecode(const char* text, Vector<char>& out)
{
    for (size_t i = 0; text[i]; ++i) {
        char hex[3] = { text[i + 1], text[i + 1] ? text[i + 2] : '\0', '\0' };
        if (text[i] == '%' && isxdigit(static_cast<unsigned char>(hex[0])) && isxdigit(static_cast<unsigned char>(hex[1]))) {
            out.push_back(static_cast<char>(std::strtol(hex, nullptr, 16)));
            i += 2;
            continue;
        }
        out.push_back(text[i]);
    }
}

// The failure of a data URL whose data would be downloaded.
static const uint8_t downloadableDataError = 122;

void TransactionManager::answerLocally(BaseTransaction* transaction)
{
    RefPtr<BaseTransaction> protect(transaction);
    const char* url = transaction->request()->url();
    if (!hasScheme(url, "data")) {
        handleLine(transaction, "Content-Type: text/html", 200);
        handleLine(transaction, String(), 200);
        if (!transaction->isCancelled())
            handleBody(transaction, nullptr, 0, true);
        return;
    }
    const char* comma = std::strchr(url, ',');
    String mediaType;
    Vector<char> data;
    if (comma) {
        mediaType = String(url + 5, comma - url - 5).lower().stripWhiteSpace();
        bool base64 = mediaType.endsWith(";base64");
        if (base64)
            mediaType = mediaType.left(mediaType.length() - 7);
        percentDecode(comma + 1, data);
        if (base64) {
            Vector<char> decoded;
            if (!base64Decode(data.data(), data.size(), decoded))
                decoded.clear();
            data.swap(decoded);
        }
    }
    if (mediaType.isEmpty())
        mediaType = "text/plain;charset=US-ASCII";
    // Data the engine would download rather than show ends after its headers, undelivered.
    bool downloadable = MIMETypeRegistry::isDownloadableMIMEType(extractMIMETypeFromMediaType(mediaType));
    if (downloadable)
        mediaType = "application/octet-stream";
    handleLine(transaction, "content-type : " + mediaType, 200);
    if (transaction->isCancelled())
        return;
    handleLine(transaction, String(), 200);
    if (transaction->isCancelled())
        return;
    if (downloadable) {
        transaction->fail(downloadableDataError);
        return;
    }
    handleBody(transaction, reinterpret_cast<const unsigned char*>(data.data()), static_cast<int32_t>(data.size()), true);
}

const char* TransactionManager::sniffMimeType(const unsigned char* bytes, int32_t length)
{
    if (!bytes || length <= 0)
        return nullptr;
    size_t n = std::min<size_t>(static_cast<size_t>(length), 64);
    const char* data = reinterpret_cast<const char*>(bytes);
    // The text before the first zero byte is what the patterns see.
    n = strnlen(data, n);
    size_t i = 0;
    while (i < n && (data[i] == '\t' || data[i] == '\n' || data[i] == '\r' || data[i] == ' '))
        ++i;
    static const char* const boms[] = { "\xEF\xBB\xBF", "\xFE\xFF", "\xFF\xFE" };
    for (const char* bom : boms) {
        size_t bomLength = std::strlen(bom);
        if (n - i >= bomLength && !std::memcmp(data + i, bom, bomLength)) {
            i += bomLength;
            break;
        }
    }
    const char* text = data + i;
    size_t textLength = n - i;
    if (textLength >= 5 && !std::memcmp(text, "<?xml", 5))
        return "text/xml";
    static const char* const htmlStarts[] = { "<!DOCTYPE html", "<script", "<html", "<!--", "<head", "<iframe", "<h1", "<div", "<font", "<table", "<a", "<style", "<title", "<b", "<body", "<br", "<p" };
    for (const char* start : htmlStarts) {
        size_t startLength = std::strlen(start);
        if (textLength >= startLength && !strncasecmp(text, start, startLength))
            return "text/html";
    }
    // A feed or XHTML: the first tag that is not a declaration decides.
    static const char xhtml[] = "<html xmlns=\"http://www.w3.org/1999/xhtml\"";
    size_t position = 0;
    for (int tries = 0; tries < 5; ++tries) {
        const char* tag = static_cast<const char*>(std::memchr(text + position, '<', textLength - position));
        if (!tag)
            return nullptr;
        size_t at = tag - text;
        size_t rest = textLength - at;
        if ((rest >= 5 && !strncasecmp(tag, "<?xml", 5)) || (rest >= 9 && !strncasecmp(tag, "<!DOCTYPE", 9))) {
            position = at + 1;
            continue;
        }
        if (rest >= sizeof(xhtml) - 1 && !strncasecmp(tag, xhtml, sizeof(xhtml) - 1))
            return "application/xhtml+xml";
        if (rest >= 5 && !strncasecmp(tag, "<feed", 5))
            return "application/atom+xml";
        if (rest >= 4 && !strncasecmp(tag, "<rss", 4))
            return "application/rss+xml";
        return nullptr;
    }
    return nullptr;
}

// Request-manager callbacks: the application data is the transaction.

static void onHeaderBlock(int32_t, int32_t, void* appData, int32_t status, int32_t, const char* header, int32_t length)
{
    handleHeaderBlock(static_cast<BaseTransaction*>(appData), status, header, length);
}

static void onContent(int32_t, int32_t, void* appData, const unsigned char* data, int32_t length, int32_t last)
{
    BaseTransaction* transaction = static_cast<BaseTransaction*>(appData);
    RefPtr<BaseTransaction> protect(transaction);
    // The request manager ends the request after its last chunk: nothing left to stop.
    if (last)
        transaction->releaseRequest();
    handleBody(transaction, data, length, last);
}

// Whether the body element a POST is sending is a file that can no longer be opened.
static bool bodyFileLost(BaseTransaction* transaction)
{
    UrlRequestInfo* request = transaction->request();
    FormData* body = request && request->m_method == UrlRequestInfo::Post ? request->formData() : nullptr;
    if (!body)
        return false;
    int32_t index = transaction->m_bodyElementIndex;
    if (index < 0 || static_cast<size_t>(index) >= body->elements().size())
        return false;
    const FormDataElement& element = body->elements()[index];
    if (element.m_type != FormDataElement::encodedFile)
        return false;
    QVBalFileHandle file = QVBalFileOpen(element.m_filename.utf8().data(), QVBAL_FILE_MODE_READ);
    if (file < 0)
        return true;
    QVBalFileClose(file);
    return false;
}

static void onError(int32_t, int32_t, void* appData, uint8_t code)
{
    BaseTransaction* transaction = static_cast<BaseTransaction*>(appData);
    RefPtr<BaseTransaction> protect(transaction);
    transaction->releaseRequest();
    transaction->fail(bodyFileLost(transaction) ? static_cast<uint8_t>(QVB_RM_ERR_NO_POST_DATA) : code);
}

// Credentials for a request go to its control's host; nobody to ask abandons them at once.
static void onAuthentication(int32_t client, int32_t request, void* appData, int32_t flags, int32_t, const char*, const char*,
    const QVBAuthInfo* info, QVBRmPasswordContinuation answer)
{
    BaseTransaction* transaction = static_cast<BaseTransaction*>(appData);
    UrlRequestInfo* requestInfo = transaction ? transaction->request() : nullptr;
    BridgeControl* control = requestInfo ? requestInfo->m_owningControl : nullptr;
    const char* realm = info && info->realm ? info->realm : "";
    if (control && control->receivedAuthenticationChallenge(client, request, realm, requestInfo->url(), flags, answer))
        return;
    if (answer)
        answer(client, request, 1, nullptr, nullptr);
}

// The control that owns the request of a transaction; null once the request is gone.
static BridgeControl* owningControl(void* appData)
{
    BaseTransaction* transaction = static_cast<BaseTransaction*>(appData);
    UrlRequestInfo* requestInfo = transaction ? transaction->request() : nullptr;
    return requestInfo ? requestInfo->m_owningControl : nullptr;
}

// A cookie waiting to be stored goes to the control's host; nobody to ask refuses it at once.
static void onCookie(int32_t client, int32_t request, void* appData, const char* domain, int32_t, const char* url, QVBCookie* cookie,
    QVBRmCookieDecision decide)
{
    BridgeControl* control = owningControl(appData);
    if (control && control->confirmCookie(client, request, domain, url, cookie, decide))
        return;
    if (decide)
        decide(client, request, 0, cookie);
}

// A redirected POST goes to the control's host; nobody to ask leaves the redirect unfollowed.
static void onRedirect(int32_t client, int32_t request, void* appData, QVBRmRequestInfo* info, const char*, int32_t,
    QVBRmRedirectContinuation answer)
{
    BridgeControl* control = owningControl(appData);
    const char* location = info && info->szURL ? info->szURL : "";
    if (control && control->confirmRedirect(client, request, appData, location, answer))
        return;
    if (answer)
        answer(client, request, appData, 0);
}

// A doubtful certificate goes to the control's host; nobody to ask rejects it at once.
static void onCertificate(int32_t client, int32_t request, void* appData, const char* certificate, int32_t reason, QVBRmCertContinuation answer)
{
    BaseTransaction* transaction = static_cast<BaseTransaction*>(appData);
    UrlRequestInfo* requestInfo = transaction ? transaction->request() : nullptr;
    BridgeControl* control = requestInfo ? requestInfo->m_owningControl : nullptr;
    if (control && control->confirmCertificate(client, request, certificate, reason, answer))
        return;
    if (answer)
        answer(request, 0);
}

// Upload progress of a multipart form goes to the control's host.
static void onPostProgress(int32_t client, int32_t request, void* appData, int32_t posted, int32_t total)
{
    if (BridgeControl* control = owningControl(appData))
        control->reportPostDataProgress(client, request, posted, total);
}

static bool isMultipartForm(const UrlRequestInfo* request)
{
    return request->m_headerFields.get("Content-type").contains("multipart/form-data", false);
}

// The certificate record of a secure response goes to the control that owns the request.
static void onCertificateInfo(int32_t, int32_t, void* appData, const char* record)
{
    if (BridgeControl* control = owningControl(appData))
        control->setCertificationInfo(record);
}

// The size of a form-data element; -1 for a file that cannot be read.
static int32_t elementSize(const FormDataElement& element)
{
    if (element.m_type == FormDataElement::data)
        return static_cast<int32_t>(element.m_data.size());
    return QVBalFileGetSize(element.m_filename.utf8().data());
}

// Reads count bytes at offset of a file into out; false when it cannot.
static bool readFilePart(const String& path, int32_t offset, int32_t count, Vector<char>& out)
{
    QVBalFileHandle file = QVBalFileOpen(path.utf8().data(), QVBAL_FILE_MODE_READ);
    if (file < 0)
        return false;
    out.resize(count);
    int32_t got = 0;
    bool read = (!offset || QVBalFileSeek(file, 0, offset)) && QVBalFileRead(file, out.data(), count, &got) && got == count;
    QVBalFileClose(file);
    return read;
}

// The next piece of a POST body of several elements (or with a file); false when none is left
// or it cannot be read.
static bool nextBodyChunk(BaseTransaction* transaction, Vector<char>& chunk)
{
    FormData* body = transaction->request()->formData();
    if (!body) {
        QVBalDebug(QVBAL_TRACE_ERROR, "FormData is NULL...\n");
        return false;
    }
    const auto& elements = body->elements();
    int32_t index = transaction->m_bodyElementIndex;
    if (index < 0 || static_cast<size_t>(index) >= elements.size())
        return false;
    const FormDataElement& element = elements[index];
    int32_t size = elementSize(element);
    int32_t offset = transaction->m_bodyElementOffset;
    if (size < 0)
        return false;
    int32_t remaining = size - offset;
    int32_t count = std::min(remaining, TransactionManager::bodyChunkSize);
    if (element.m_type == FormDataElement::data)
        chunk.assign(element.m_data.begin() + offset, element.m_data.begin() + offset + count);
    else if (!readFilePart(element.m_filename, offset, count, chunk))
        return false; // the file stays the current element, for the error report
    if (remaining <= TransactionManager::bodyChunkSize) {
        transaction->m_bodyElementIndex = index + 1;
        transaction->m_bodyElementOffset = 0;
    } else
        transaction->m_bodyElementOffset = offset + count;
    return true;
}

static int onPostData(void* appData, QVBRmRequestInfo*, unsigned char** chunk, int32_t* length)
{
    *chunk = nullptr;
    *length = 0;
    Vector<char> piece;
    if (!nextBodyChunk(static_cast<BaseTransaction*>(appData), piece) || piece.empty())
        return 0;
    *chunk = static_cast<unsigned char*>(QVBalMemAlloc(piece.size()));
    if (!*chunk) {
        QVBalDebug(QVBAL_TRACE_ERROR, "Memory Allocation failure pPostData\n");
        return 0;
    }
    std::memcpy(*chunk, piece.data(), piece.size());
    *length = static_cast<int32_t>(piece.size());
    return 1;
}

// Whether a body has to go in element chunks: several elements, or a file.
static bool isChunkedBody(FormData* body)
{
    if (!body)
        return false;
    const auto& elements = body->elements();
    return elements.size() > 1 || (elements.size() == 1 && elements[0].m_type == FormDataElement::encodedFile);
}

// The request's header fields as "Name: value" lines.
static CString headerText(const UrlRequestInfo* request)
{
    String text;
    for (const auto& field : request->m_headerFields)
        text.append(field.first + ": " + field.second + "\r\n");
    return text.utf8();
}

bool TransactionManager::request(BaseTransaction* transaction, uint8_t& result)
{
    UrlRequestInfo* request = transaction->request();
    BridgeControl* control = request->m_owningControl;
    result = QVB_RM_ERR_BAD_CLIENT;
    if (!control)
        return false;
    QVBRmRequestInfo info {};
    info.priority = request->m_priority;
    info.cacheMode = request->m_cacheMode <= 3 ? request->m_cacheMode : 0;
    info.szURL = const_cast<char*>(request->url());
    info.szMainDocURL = const_cast<char*>(request->mainDocumentURL());
    info.reservedFlag = 1;
    CString header = headerText(request);
    info.szHeader = const_cast<char*>(header.data());
    QVBRmCallbackSet callbacks {};
    callbacks.headerCallback = onHeaderBlock;
    callbacks.contentCallback = onContent;
    callbacks.errorCallback = onError;
    callbacks.authCallback = onAuthentication;
    callbacks.certConfirmCallback = onCertificate;
    callbacks.certInfoCallback = onCertificateInfo;
    if (request->m_method == UrlRequestInfo::Post || !control->cookiesEnabled())
        callbacks.cookieConfirmCallback = onCookie;
    if (request->m_method == UrlRequestInfo::Post)
        callbacks.redirectCallback = onRedirect;
    if (request->m_method == UrlRequestInfo::Post && isMultipartForm(request))
        callbacks.postProgressCallback = onPostProgress;
    CString flattened;
    Vector<char> firstChunk;
    info.method = QVB_RM_METHOD_GET;
    if (request->m_method == UrlRequestInfo::Post) {
        info.method = QVB_RM_METHOD_POST;
        FormData* body = request->formData();
        if (isChunkedBody(body)) {
            int32_t total = 0;
            for (const FormDataElement& element : body->elements())
                total += std::max(elementSize(element), 0);
            transaction->m_bodyElementIndex = 0;
            transaction->m_bodyElementOffset = 0;
            if (!nextBodyChunk(transaction, firstChunk)) {
                result = QVB_RM_ERR_NO_POST_DATA;
                return false;
            }
            info.totalPostLength = total;
            info.pPostData = reinterpret_cast<unsigned char*>(firstChunk.data());
            info.postDataReceivedLength = static_cast<int32_t>(firstChunk.size());
            callbacks.postDataCallback = onPostData;
        } else {
            flattened = request->flattenedFormData().latin1();
            info.totalPostLength = static_cast<int32_t>(flattened.length());
            info.pPostData = reinterpret_cast<unsigned char*>(const_cast<char*>(flattened.data()));
            info.postDataReceivedLength = info.totalPostLength;
        }
    }
    // Feeds become pages only for the main document of a control that shows them; a POST
    // follows the same rule, so a script's POST that answers a feed keeps its bytes.
    int32_t raw = 1;
    if (!control->isWidget() && control->feedViewEnabled() && request->m_mainResource && !std::strcmp(request->url(), request->mainDocumentURL()))
        raw = 0;
    result = 0;
    if (request->m_method == UrlRequestInfo::Post)
        control->resetPostDataProgress();
    int32_t id = QVBRmRequestUrl(control->requestManagerClient(), &info, transaction, &callbacks, raw, &result);
    if (id == -1)
        return false;
    transaction->setRequestManagerId(id);
    return true;
}

} // namespace WebCore
