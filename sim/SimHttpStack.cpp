/*
 * Runs HTTP requests through libcurl's multi interface and reports their progress to callbacks.
 * sendRequest builds a transaction and hands its easy handle to the multi handle; the event loop
 * then polls the sockets from collectPollFds for at most timeoutMs and passes the result to
 * process. libcurl's callbacks merely collect data and set flags in the transaction, and deliver
 * turns these flags into calls to the owner, who may abort, pause or resume from within them. A
 * certificate problem parks the transaction until the owner accepts or rejects it. Transactions
 * that end during delivery are marked dead and freed when the delivery loop is through.
 */
#include "sim/SimHttpStack.h"

#include <curl/curl.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <strings.h>

namespace krtsim {

namespace {

    // Passed to moreData as the amount to ask for; addChunk accepts pieces of other sizes too.
    constexpr int32_t postPiece = 25600;

    // A steady clock, so setting the system time does not shift deadlines.
    long nowMs()
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

    // The HTTP status folded into the stack's one-byte form (as WSP codes it).
    int32_t stackStatus(long status)
    {
        // The exact ranges come first, so that known codes keep their low digits: 206 becomes
        // 0x26, 404 becomes 0x44 and 503 becomes 0x63.
        if (status >= 100 && status <= 115)
            return 0x10 + static_cast<int32_t>(status - 100);
        if (status >= 200 && status <= 215)
            return 0x20 + static_cast<int32_t>(status - 200);
        if (status >= 300 && status <= 315)
            return 0x30 + static_cast<int32_t>(status - 300);
        if (status >= 400 && status <= 431)
            return 0x40 + static_cast<int32_t>(status - 400);
        if (status >= 500 && status <= 515)
            return 0x60 + static_cast<int32_t>(status - 500);
        // Codes beyond the ranges fall back to the base of their class, so 299 becomes 0x20 and
        // 450 becomes 0x40.
        if (status >= 200 && status < 300)
            return 0x20;
        if (status >= 300 && status < 400)
            return 0x30;
        if (status >= 400 && status < 500)
            return 0x40;
        // The rest lands here, including 599, 1xx codes above 115 and a status of 0.
        return 0x60;
    }

    // Used by finish for failures that have no more specific cause; codes not listed become the
    // general KRT_HTTP_ERROR_FAILED.
    int32_t transportError(CURLcode code)
    {
        switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return KRT_HTTP_ERROR_BAD_URL;
        case CURLE_COULDNT_RESOLVE_HOST:
            return KRT_HTTP_ERROR_HOST_NOT_FOUND;
        case CURLE_COULDNT_RESOLVE_PROXY:
            return KRT_HTTP_ERROR_PROXY;
        case CURLE_COULDNT_CONNECT:
            return KRT_HTTP_ERROR_CONNECT;
        case CURLE_OPERATION_TIMEDOUT:
            return KRT_HTTP_ERROR_TIMEOUT;
        case CURLE_SEND_ERROR:
        case CURLE_READ_ERROR:
        case CURLE_ABORTED_BY_CALLBACK:
            return KRT_HTTP_ERROR_SEND;
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return KRT_HTTP_ERROR_RECEIVE;
        case CURLE_PARTIAL_FILE:
            return KRT_HTTP_ERROR_PARTIAL;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_HTTP2:
            return KRT_HTTP_ERROR_PROTOCOL;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
            return KRT_HTTP_ERROR_SSL_HANDSHAKE;
        case CURLE_OUT_OF_MEMORY:
            return KRT_HTTP_ERROR_NO_MEMORY;
        default:
            return KRT_HTTP_ERROR_FAILED;
        }
    }

    // Groups OpenSSL's verify errors into validity dates, an issuer that cannot be verified, and
    // everything else. A host name mismatch falls into the last group.
    int sslErrorOf(int verifyError)
    {
        switch (verifyError) {
        case X509_V_ERR_CERT_HAS_EXPIRED:
        case X509_V_ERR_CERT_NOT_YET_VALID:
            return KRT_SSL_CERTIFICATE_EXPIRED;
        case X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT:
        case X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT:
        case X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY:
        case X509_V_ERR_UNABLE_TO_VERIFY_LEAF_SIGNATURE:
        case X509_V_ERR_CERT_UNTRUSTED:
            return KRT_SSL_UNKNOWN_CA;
        default:
            return KRT_SSL_BAD_CERTIFICATE;
        }
    }

    // The value of the first header line called name (without colon), or "" when absent.
    std::string headerValue(const std::string& block, const char* name)
    {
        size_t start = 0;
        size_t nameLength = strlen(name);
        while (start < block.size()) {
            size_t end = block.find('\n', start);
            if (end == std::string::npos)
                end = block.size();
            std::string line = block.substr(start, end - start);
            // The colon must follow the name directly, so that "Content-Length" does not match a
            // line "Content-Length-Extra: 5". Case is ignored.
            if (line.size() > nameLength && line[nameLength] == ':' && strncasecmp(line.c_str(), name, nameLength) == 0) {
                std::string value = line.substr(nameLength + 1);
                // When the value is nothing but blanks, the search finds no position and erase
                // removes the whole text.
                value.erase(0, value.find_first_not_of(" \t"));
                while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
                    value.pop_back();
                return value;
            }
            start = end + 1;
        }
        return {};
    }

    // Tells a field given with an empty value from a missing one, which headerValue cannot.
    // configure needs this to respect a deliberately empty field.
    bool hasHeader(const std::string& block, const char* name)
    {
        size_t nameLength = strlen(name);
        size_t start = 0;
        while (start < block.size()) {
            if (strncasecmp(block.c_str() + start, name, nameLength) == 0 && block.size() > start + nameLength
                && block[start + nameLength] == ':')
                return true;
            size_t end = block.find('\n', start);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        return false;
    }

    // The text is lowered but word is not, so word must be passed in lower case.
    bool containsNoCase(const std::string& text, const char* word)
    {
        std::string lower(text);
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        return lower.find(word) != std::string::npos;
    }

    bool usableProxy(const char* proxy)
    {
        return proxy[0] && proxy[0] != ':' && strncmp(proxy, "0.0.0.0", 7) != 0;
    }

    // The stack that the service table's functions work on; they fail while it is null.
    SimHttpStack* s_current = nullptr;
    // The slot in an SSL_CTX where onSslContext stores the transaction. It is allocated once for
    // the process and shared by later stacks.
    int s_exIndex = -1;

} // namespace

// The state of one request. libcurl and OpenSSL hold raw pointers to it, so it must not move;
// m_transactions keeps it behind a unique_ptr for that reason.
struct SimHttpStack::Transaction {
    SimHttpStack* stack = nullptr;
    int32_t id = 0;
    CURL* easy = nullptr;
    // libcurl does not copy this list, so it must live as long as the easy handle uses it.
    curl_slist* headerList = nullptr;
    KrtHttpCallbacks callbacks {};
    void* user = nullptr;
    KrtHandle protocol = KRT_INVALID_HANDLE;
    std::string url;
    std::string host;
    std::string requestHeader;

    // Upload bytes not yet taken by libcurl, which onRead consumes from uploadOffset on and
    // addChunk extends.
    std::vector<uint8_t> upload;
    size_t uploadOffset = 0;
    // True from the start for GET, which makes addChunk refuse data for it. For POST it tells
    // onRead whether an empty buffer means the end or a wait.
    bool uploadEnded = true;
    // readPaused mirrors libcurl's send pause, while moreDataDue is the question to the owner that
    // deliverOne still has to ask.
    bool readPaused = false;
    bool moreDataDue = false;

    long status = 0;
    // The final answer's header lines, each ending in CR LF, without the status line or the
    // closing blank line.
    std::string headers;
    bool headersDone = false;
    // Decides how the answer is delivered: piece by piece as it arrives, or in one response call
    // at the end.
    bool chunked = false;
    bool responseSent = false;
    std::vector<uint8_t> body;
    bool tooLarge = false;
    // Set by the owner. It holds back response callbacks as well as the transfer, but not an
    // abort.
    bool recvPaused = false;

    bool inMulti = false;
    // The transfer is over and the outcome can be delivered; with a non-zero abortError it ends in
    // abort, otherwise in the response.
    bool done = false;
    int32_t abortError = 0;
    // The owner has been told that the transaction is closed. The record may remain until the
    // delivery loop ends, but liveTransaction no longer finds it.
    bool dead = false;

    bool certProblem = false;
    int sslError = 0;
    std::string certPem;
    std::string certFingerprint;
    // The one certificate the owner accepted for this transaction; it survives the restart, where
    // onVerify compares against it.
    std::string acceptedFingerprint;
    // Set while the owner has to decide; pauseRequest and resumeRequest then act as the answer.
    bool awaitingCertAnswer = false;
    bool certNotified = false;
    std::string serverPem; // the server's certificate, for the certificate-info notification
    bool certInfoSent = false;
    bool clientCertAsked = false;
    // Negative means that no client certificate was chosen.
    int32_t clientCertId = -1;

    // Clears what one attempt collected, so a restart does not mix two answers. Upload data, the
    // accepted fingerprint and certInfoSent are left alone.
    void resetResponse()
    {
        status = 0;
        headers.clear();
        headersDone = false;
        chunked = false;
        responseSent = false;
        body.clear();
        certProblem = false;
        clientCertAsked = false;
    }
};

namespace {

    // libcurl calls this once per header line. Returning the full length is required, since a
    // smaller value makes it fail the transfer.
    size_t onHeader(char* data, size_t size, size_t count, void* userData)
    {
        auto& t = *static_cast<SimHttpStack::Transaction*>(userData);
        size_t length = size * count;
        std::string line(data, length);
        if (t.headersDone)
            return length; // trailers of a chunked body
        // A new status line starts a new answer. In "HTTP/1.1 404 Not Found" the number after the
        // first blank gives 404; without a blank the status is 0.
        if (line.compare(0, 5, "HTTP/") == 0) {
            t.headers.clear();
            size_t space = line.find(' ');
            t.status = space == std::string::npos ? 0 : strtol(line.c_str() + space + 1, nullptr, 10);
            return length;
        }
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
            line.pop_back();
        // The blank line ends a header block. Just a final answer, 200 or above, counts as
        // complete; after a 100 the real header is still to come.
        if (line.empty()) {
            if (t.status >= 200) {
                t.headersDone = true;
                t.chunked = containsNoCase(headerValue(t.headers, "Transfer-Encoding"), "chunked");
            } else
                t.headers.clear(); // an interim 1xx answer
            return length;
        }
        t.headers += line + "\r\n";
        return length;
    }

    // Collects the body; the owner gets it later from deliverOne, outside libcurl's callbacks.
    size_t onBody(char* data, size_t size, size_t count, void* userData)
    {
        auto& t = *static_cast<SimHttpStack::Transaction*>(userData);
        size_t length = size * count;
        t.body.insert(t.body.end(), data, data + length);
        return length;
    }

    // Supplies upload data from the buffer. When it runs dry, 0 tells libcurl that the body is
    // complete, while the pause code keeps the transfer open until addChunk brings more.
    size_t onRead(char* buffer, size_t size, size_t count, void* userData)
    {
        auto& t = *static_cast<SimHttpStack::Transaction*>(userData);
        size_t room = size * count;
        if (t.uploadOffset < t.upload.size()) {
            size_t n = std::min(room, t.upload.size() - t.uploadOffset);
            memcpy(buffer, t.upload.data() + t.uploadOffset, n);
            t.uploadOffset += n;
            // The buffer is emptied once it has been read to the end, so a long upload does not
            // pile up in memory.
            if (t.uploadOffset == t.upload.size()) {
                t.upload.clear();
                t.uploadOffset = 0;
            }
            return n;
        }
        if (t.uploadEnded)
            return 0;
        t.readPaused = true;
        t.moreDataDue = true;
        return CURL_READFUNC_PAUSE;
    }

    // The text is copied out before the BIO is freed, because the data pointer refers to the BIO's
    // own memory.
    std::string pemOf(X509* cert)
    {
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert);
        char* data = nullptr;
        long length = BIO_get_mem_data(bio, &data);
        std::string text(data, length);
        BIO_free(bio);
        return text;
    }

    // Copies text into a record field, cut to fit with its terminator.
    template <size_t N>
    static void putField(char (&field)[N], const std::string& text)
    {
        size_t n = std::min(text.size(), N - 1);
        std::memcpy(field, text.data(), n);
        field[n] = 0;
    }

    // Takes the BIO over: it is freed here, and the caller must not use it again.
    static std::string bioText(BIO* bio)
    {
        char* data = nullptr;
        long length = BIO_get_mem_data(bio, &data);
        std::string text(data, length > 0 ? length : 0);
        BIO_free(bio);
        return text;
    }

    // Two upper-case digits per byte, high half first: 0xA7 becomes "A7".
    static std::string hexOf(const unsigned char* bytes, size_t length)
    {
        static const char digits[] = "0123456789ABCDEF";
        std::string text;
        for (size_t i = 0; i < length; ++i) {
            text += digits[bytes[i] >> 4];
            text += digits[bytes[i] & 15];
        }
        return text;
    }

    static std::string timeText(const ASN1_TIME* time)
    {
        BIO* bio = BIO_new(BIO_s_mem());
        ASN1_TIME_print(bio, time);
        return bioText(bio);
    }

    // Writes the parts of the name in reverse order with short field names, joined by commas.
    static std::string nameText(X509_NAME* name)
    {
        BIO* bio = BIO_new(BIO_s_mem());
        X509_NAME_print_ex(bio, name, 0, XN_FLAG_SEP_COMMA_PLUS | XN_FLAG_DN_REV | ASN1_STRFLGS_RFC2253 | XN_FLAG_FN_SN);
        return bioText(bio);
    }

    // The record of a certificate (PEM) that the certificate-info notification passes.
    static void certificateRecordOf(const std::string& pem, CertificateRecord& record)
    {
        // Text that is not a readable certificate leaves the record zeroed.
        std::memset(&record, 0, sizeof record);
        BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
        X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr);
        BIO_free(bio);
        if (!cert)
            return;
        BIGNUM* serial = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr);
        // The number and its hex text are separate allocations and both are released; BN_free
        // accepts null.
        if (char* hex = serial ? BN_bn2hex(serial) : nullptr) {
            putField(record.serialNumber, hex);
            OPENSSL_free(hex);
        }
        BN_free(serial);
        putField(record.signatureAlgorithm, OBJ_nid2ln(X509_get_signature_nid(cert)));
        putField(record.validFrom, timeText(X509_get0_notBefore(cert)));
        putField(record.validTo, timeText(X509_get0_notAfter(cert)));
        putField(record.subject, nameText(X509_get_subject_name(cert)));
        putField(record.issuer, nameText(X509_get_issuer_name(cert)));
        unsigned char* key = nullptr;
        // With a null key pointer OpenSSL allocates the buffer, which therefore has to be freed
        // here.
        int keyLength = i2d_PUBKEY(X509_get0_pubkey(cert), &key);
        if (keyLength > 0) {
            putField(record.publicKey, hexOf(key, keyLength));
            OPENSSL_free(key);
        }
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int digestLength = 0;
        // This fingerprint is SHA-1 as hex text for the owner; it is not the one fingerprintOf
        // makes for comparing.
        if (X509_digest(cert, EVP_sha1(), digest, &digestLength))
            putField(record.fingerprint, hexOf(digest, digestLength));
        // Starts out empty, so a subject without a common name gives an empty title.
        char title[sizeof record.title] = "";
        X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, title, sizeof title);
        putField(record.title, title);
        X509_free(cert);
    }

    // The raw 32 bytes of the SHA-256 digest, kept in a string for comparison and not meant as
    // text.
    std::string fingerprintOf(X509* cert)
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        X509_digest(cert, EVP_sha256(), digest, &length);
        return std::string(reinterpret_cast<char*>(digest), length);
    }

    // The transaction is found through the SSL_CTX, where onSslContext stored it; null means none
    // was stored.
    SimHttpStack::Transaction* transactionOf(SSL* ssl)
    {
        return static_cast<SimHttpStack::Transaction*>(SSL_CTX_get_ex_data(SSL_get_SSL_CTX(ssl), s_exIndex));
    }

    // Verifies the server's chain and name. A problem is recorded for the certificate question;
    // the certificate the user accepted for this transaction passes.
    int onVerify(int preverified, X509_STORE_CTX* store)
    {
        auto* ssl = static_cast<SSL*>(X509_STORE_CTX_get_ex_data(store, SSL_get_ex_data_X509_STORE_CTX_idx()));
        SimHttpStack::Transaction* t = transactionOf(ssl);
        if (!t)
            return preverified;
        // The server's own certificate, whatever chain level the call is about, so the question
        // and the later comparison concern the same one.
        X509* leaf = X509_STORE_CTX_get0_cert(store);
        // Stored before the outcome is known, since the certificate-info notification needs it for
        // chains without problems as well.
        if (t->serverPem.empty())
            t->serverPem = pemOf(leaf);
        if (preverified)
            return preverified;
        std::string fingerprint = fingerprintOf(leaf);
        // The error is cleared along with the return value, so the verify result does not keep the
        // problem the owner has accepted.
        if (!t->acceptedFingerprint.empty() && fingerprint == t->acceptedFingerprint) {
            X509_STORE_CTX_set_error(store, X509_V_OK);
            return 1;
        }
        // The first problem is the one reported; later calls do not overwrite it.
        if (!t->certProblem) {
            t->certProblem = true;
            t->sslError = sslErrorOf(X509_STORE_CTX_get_error(store));
            t->certPem = pemOf(leaf);
            t->certFingerprint = fingerprint;
        }
        // The handshake fails here, and finish recognises by certProblem that this is a question
        // for the owner and not a plain error.
        return 0;
    }

    // Runs when the server asks for a client certificate. Returning 0 goes on without one; the
    // flag lets finish name the cause if the transfer then fails.
    int onClientCertificate(SSL* ssl, X509**, EVP_PKEY**)
    {
        if (SimHttpStack::Transaction* t = transactionOf(ssl))
            t->clientCertAsked = true;
        return 0;
    }

    // libcurl calls this while setting up a TLS context, before the handshake, so the settings
    // here come after its own.
    CURLcode onSslContext(CURL*, void* context, void* userData)
    {
        auto* ctx = static_cast<SSL_CTX*>(context);
        auto* t = static_cast<SimHttpStack::Transaction*>(userData);
        SSL_CTX_set_ex_data(ctx, s_exIndex, t);
        SSL_CTX_set_default_verify_paths(ctx);
        X509_VERIFY_PARAM* param = SSL_CTX_get0_param(ctx);
        std::string host = t->host;
        // A URL writes an IPv6 host in brackets, "[::1]", while the address functions want it
        // bare.
        if (host.size() > 2 && host.front() == '[')
            host = host.substr(1, host.size() - 2);
        unsigned char address[16];
        // A numeric host must be compared with the certificate's address entries, a name with its
        // host names, so the two use different calls.
        if (inet_pton(AF_INET, host.c_str(), address) == 1 || inet_pton(AF_INET6, host.c_str(), address) == 1)
            X509_VERIFY_PARAM_set1_ip_asc(param, host.c_str());
        else
            X509_VERIFY_PARAM_set1_host(param, host.c_str(), 0);
        // Turns verification on again in this context, although configure switches libcurl's own
        // checks off.
        SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, onVerify);
        // With a chosen certificate the callback is left out, because libcurl then loads the
        // certificate from the files set in configure.
        if (t->clientCertId < 0)
            SSL_CTX_set_client_cert_cb(ctx, onClientCertificate);
        return CURLE_OK;
    }

} // namespace

// The ex-data index is requested once per process, as an index stays allocated after a stack is
// gone.
SimHttpStack::SimHttpStack(Hooks hooks)
    : m_hooks(std::move(hooks))
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    if (s_exIndex < 0)
        s_exIndex = SSL_CTX_get_ex_new_index(0, nullptr, nullptr, nullptr, nullptr);
    createMulti();
}

// Handles leave the multi handle before they are cleaned up, and the header and alias lists go
// after the easy handles that refer to them.
SimHttpStack::~SimHttpStack()
{
    // Transactions still running end here: their owners hear `closed` and free what they keep.
    for (auto& entry : m_transactions) {
        Transaction& t = *entry.second;
        if (t.inMulti)
            curl_multi_remove_handle(m_multi, t.easy);
        if (!t.dead && t.callbacks.closed)
            t.callbacks.closed(t.id, t.user);
        curl_easy_cleanup(t.easy);
        curl_slist_free_all(t.headerList);
    }
    m_transactions.clear();
    for (void* list : m_connectToLists)
        curl_slist_free_all(static_cast<curl_slist*>(list));
    curl_multi_cleanup(m_multi);
    // Another stack may have become current in the meantime, and it must stay so.
    if (s_current == this)
        s_current = nullptr;
}

// Sockets and deadline belong to one multi handle, so both start afresh with a new one. -1 means
// that no timer is set.
void SimHttpStack::createMulti()
{
    m_multi = curl_multi_init();
    m_sockets.clear();
    m_timerDeadlineMs = -1;
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, socketCallback);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, timerCallback);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
}

// libcurl reports here which sockets to watch and for what; the map always holds its latest wish,
// which collectPollFds hands to the event loop.
int SimHttpStack::socketCallback(void*, int socket, int what, void* self, void*)
{
    auto* stack = static_cast<SimHttpStack*>(self);
    if (what == CURL_POLL_REMOVE) {
        stack->m_sockets.erase(socket);
        return 0;
    }
    short events = 0;
    if (what == CURL_POLL_IN || what == CURL_POLL_INOUT)
        events |= POLLIN;
    if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT)
        events |= POLLOUT;
    stack->m_sockets[socket] = events;
    return 0;
}

// Turns the relative wait into a point in time: 200 ms asked for at 1000 gives a deadline of 1200.
// A negative value removes the timer.
int SimHttpStack::timerCallback(void*, long timeoutMs, void* self)
{
    auto* stack = static_cast<SimHttpStack*>(self);
    stack->m_timerDeadlineMs = timeoutMs < 0 ? -1 : nowMs() + timeoutMs;
    return 0;
}

// Returns the transaction's id, or -1 with the reason passed to the setLastError hook. No callback
// runs from here; even a transfer that cannot be started is reported later by deliver.
int32_t SimHttpStack::sendRequest(const char* url, int32_t method, const char* header, const uint8_t* body,
    int32_t bodyLength, KrtHandle protocol, int32_t timeoutMs, const KrtHttpCallbacks* callbacks, void* user)
{
    auto fail = [this](int32_t error) {
        if (m_hooks.setLastError)
            m_hooks.setLastError(error);
        return -1;
    };
    if (!url || !callbacks || (method != KRT_HTTP_METHOD_GET && method != KRT_HTTP_METHOD_POST) || bodyLength < 0
        || (bodyLength > 0 && !body))
        return fail(KRT_HTTP_ERROR_FAILED);
    // Transactions waiting for a certificate answer and dead ones not yet erased count towards the
    // limit.
    if (static_cast<int>(m_transactions.size()) >= m_transactionLimit)
        return fail(KRT_HTTP_ERROR_NO_RESOURCE);

    CURLU* parsed = curl_url();
    char* scheme = nullptr;
    char* host = nullptr;
    // No scheme is guessed, so a URL without one is refused, as are schemes other than http and
    // https.
    bool valid = curl_url_set(parsed, CURLUPART_URL, url, 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK
        && (strcmp(scheme, "http") == 0 || strcmp(scheme, "https") == 0);
    std::string hostText = valid ? host : "";
    // The stack adds no authentication of its own: user information in the URL is not sent.
    char* withoutUser = nullptr;
    if (valid) {
        curl_url_set(parsed, CURLUPART_USER, nullptr, 0);
        curl_url_set(parsed, CURLUPART_PASSWORD, nullptr, 0);
        valid = curl_url_get(parsed, CURLUPART_URL, &withoutUser, 0) == CURLUE_OK;
    }
    // Copied before the libcurl strings are freed. From here on the failure paths have nothing of
    // the parser left to release.
    std::string requestUrl = withoutUser ? withoutUser : "";
    curl_free(withoutUser);
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(parsed);
    if (!valid)
        return fail(KRT_HTTP_ERROR_BAD_URL);

    auto t = std::make_unique<Transaction>();
    t->stack = this;
    t->id = m_nextId;
    // Wraps to 1 instead of overflowing, which keeps new ids clear of the failure value -1.
    m_nextId = m_nextId == INT32_MAX ? 1 : m_nextId + 1;
    t->callbacks = *callbacks;
    t->user = user;
    t->protocol = protocol;
    t->url = requestUrl;
    t->host = hostText;
    t->requestHeader = header ? header : "";
    t->easy = curl_easy_init();
    if (!t->easy)
        return fail(KRT_HTTP_ERROR_NO_MEMORY);
    if (method == KRT_HTTP_METHOD_POST) {
        // The body is copied, so the caller may release its buffer after the call.
        t->upload.assign(body, body + bodyLength);
        t->uploadEnded = false;
    }
    // Runs before the method is set below, and handles the options that setClientCertificate may
    // have to apply again.
    configure(*t);
    if (method == KRT_HTTP_METHOD_POST) {
        bool chunkedUpload = containsNoCase(headerValue(t->requestHeader, "Transfer-Encoding"), "chunked");
        curl_easy_setopt(t->easy, CURLOPT_POST, 1L);
        curl_easy_setopt(t->easy, CURLOPT_READFUNCTION, onRead);
        curl_easy_setopt(t->easy, CURLOPT_READDATA, t.get());
        std::string declared = headerValue(t->requestHeader, "Content-Length");
        // With a declared length of 2000 and 500 bytes given now, libcurl expects 2000, and onRead
        // pauses after 500 until addChunk brings the rest. A chunked upload has no size and ends
        // with an empty addChunk.
        if (!chunkedUpload) {
            // Without a declared length the body handed over now is the whole body.
            curl_off_t size = declared.empty() ? bodyLength : strtoll(declared.c_str(), nullptr, 10);
            if (declared.empty())
                t->uploadEnded = true;
            curl_easy_setopt(t->easy, CURLOPT_POSTFIELDSIZE_LARGE, size);
        }
    } else
        curl_easy_setopt(t->easy, CURLOPT_HTTPGET, 1L);
    if (timeoutMs > 0)
        curl_easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeoutMs));

    int32_t id = t->id;
    Transaction& ref = *t;
    // Stored before the start, so the transaction is already at its final owner when the multi
    // handle takes its pointer-carrying easy handle.
    m_transactions[id] = std::move(t);
    startTransfer(ref);
    return id;
}

void SimHttpStack::addHostAlias(const std::string& host, const std::string& address)
{
    m_hostAliases.push_back(host + "::" + address + ":");
    curl_slist* list = nullptr;
    for (const std::string& alias : m_hostAliases)
        list = curl_slist_append(list, alias.c_str());
    // Older lists are kept until the destructor, because handles configured earlier still point to
    // them.
    m_connectToLists.push_back(list);
}

// Applies the options that do not depend on the method. It may run again on the same handle, whose
// header list must then be freed first; options set by sendRequest stay in force.
void SimHttpStack::configure(Transaction& t)
{
    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, CURL_HTTP_VERSION_1_1);
    // Redirects are not followed, so the owner receives the 3xx answer itself.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Compressed bodies are passed on as they came, matching the headers the owner sees. The chunk
    // framing, in contrast, is removed by the next option.
    curl_easy_setopt(easy, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(easy, CURLOPT_HTTP_TRANSFER_DECODING, 1L);
    // The header of a proxy's CONNECT answer would otherwise reach onHeader as if the server had
    // sent it.
    curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    // The way back from an easy handle to its transaction, which process uses for finished
    // transfers.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &t);
    // Certificates are checked by onVerify so that a problem becomes a question, not a failure.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 0L);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, onSslContext);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, &t);
    // A resumed TLS session would skip the certificate exchange, and onVerify would not see the
    // certificate.
    curl_easy_setopt(easy, CURLOPT_SSL_SESSIONID_CACHE, 0L);

    KrtConnectionProfile profile {};
    std::string proxy;
    if (m_hooks.profile && m_hooks.profile(t.protocol, profile)) {
        // Ends the text inside its array before it is read as a string.
        profile.proxyAddress[sizeof(profile.proxyAddress) - 1] = 0;
        if (usableProxy(profile.proxyAddress))
            proxy = std::string("http://") + profile.proxyAddress;
    }
    // An empty proxy also keeps the machine's proxy variables out of the simulation.
    curl_easy_setopt(easy, CURLOPT_PROXY, proxy.c_str());
    // The newest list contains all aliases added so far.
    if (!m_connectToLists.empty())
        curl_easy_setopt(easy, CURLOPT_CONNECT_TO, static_cast<curl_slist*>(m_connectToLists.back()));

    // The module's header lines go out as they are. curl's own defaults are suppressed unless
    // the module gave the field; an empty value needs curl's "Name;" form.
    curl_slist* list = nullptr;
    size_t start = 0;
    const std::string& block = t.requestHeader;
    while (start < block.size()) {
        size_t end = block.find('\n', start);
        if (end == std::string::npos)
            end = block.size();
        std::string line = block.substr(start, end - start);
        // Lines may end in LF or CR LF; both are reduced to the bare text libcurl expects.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        if (line.empty())
            continue;
        size_t colon = line.find(':');
        // "X-Empty:" becomes "X-Empty;", which libcurl sends as a field without a value; with the
        // colon it would leave the field out.
        if (colon != std::string::npos && line.find_first_not_of(" \t", colon + 1) == std::string::npos)
            line = line.substr(0, colon) + ";";
        list = curl_slist_append(list, line.c_str());
    }
    for (const char* name : { "Accept", "Expect", "Content-Type", "User-Agent" }) {
        // A name with a colon and nothing after it tells libcurl not to send that field.
        if (!hasHeader(block, name))
            list = curl_slist_append(list, (std::string(name) + ":").c_str());
    }
    t.headerList = list;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);

    // An id that was not registered is passed over here, and the request goes out without a
    // certificate.
    if (t.clientCertId >= 0) {
        auto found = m_clientCertificates.find(t.clientCertId);
        if (found != m_clientCertificates.end()) {
            curl_easy_setopt(easy, CURLOPT_SSLCERT, found->second.first.c_str());
            curl_easy_setopt(easy, CURLOPT_SSLKEY, found->second.second.c_str());
        }
    }
}

// Used for the first attempt and for restarts. A failure is stored as a finished transaction with
// an error, so the owner hears of it through abort.
void SimHttpStack::startTransfer(Transaction& t)
{
    t.resetResponse();
    t.inMulti = curl_multi_add_handle(m_multi, t.easy) == CURLM_OK;
    if (!t.inMulti) {
        t.done = true;
        t.abortError = KRT_HTTP_ERROR_FAILED;
    }
}

// The lookup for calls from outside: unknown ids and dead transactions both give null.
SimHttpStack::Transaction* SimHttpStack::liveTransaction(int32_t id)
{
    auto found = m_transactions.find(id);
    return found == m_transactions.end() || found->second->dead ? nullptr : found->second.get();
}

// A null pointer or a length of 0 marks the end of the upload; later calls then return 0.
int32_t SimHttpStack::addChunk(int32_t transaction, const uint8_t* data, int32_t length)
{
    Transaction* live = liveTransaction(transaction);
    if (!live || live->uploadEnded || length < 0)
        return 0;
    Transaction& t = *live;
    if (!data || length == 0)
        t.uploadEnded = true;
    else
        t.upload.insert(t.upload.end(), data, data + length);
    // The flag is cleared before libcurl is woken, so a new pause from onRead is not overwritten.
    // curl_easy_pause sets both directions at once, so a receive pause has to be named again.
    if (t.readPaused && t.inMulti) {
        t.readPaused = false;
        curl_easy_pause(t.easy, t.recvPaused ? CURLPAUSE_RECV : CURLPAUSE_CONT);
    }
    return 1;
}

// Ends the transaction without an abort callback; the owner hears closed before this returns.
int32_t SimHttpStack::abortRequest(int32_t transaction)
{
    if (!liveTransaction(transaction))
        return 0;
    forget(transaction);
    return 1;
}

// Answers an open certificate question with no, or else pauses receiving. During the question
// other values are refused.
int32_t SimHttpStack::pauseRequest(int32_t transaction, int32_t value)
{
    Transaction* live = liveTransaction(transaction);
    if (!live)
        return 0;
    Transaction& t = *live;
    if (t.awaitingCertAnswer) {
        if (value != KRT_HTTP_CERT_REJECT)
            return 0;
        t.awaitingCertAnswer = false;
        // The rejection is delivered as an abort by the next deliver, not from within this call.
        t.done = true;
        t.abortError = KRT_HTTP_ERROR_SSL_REJECTED;
        return 1;
    }
    t.recvPaused = true;
    // An upload waiting for data must stay paused too, since the call replaces both states.
    if (t.inMulti)
        curl_easy_pause(t.easy, CURLPAUSE_RECV | (t.readPaused ? CURLPAUSE_SEND : 0));
    return 1;
}

// Answers an open certificate question with yes, or else lets the response flow again.
int32_t SimHttpStack::resumeRequest(int32_t transaction, int32_t value)
{
    Transaction* live = liveTransaction(transaction);
    if (!live)
        return 0;
    Transaction& t = *live;
    if (t.awaitingCertAnswer) {
        if (value != KRT_HTTP_CERT_ACCEPT)
            return 0;
        t.awaitingCertAnswer = false;
        t.certNotified = false;
        // Remembers which certificate was accepted, then connects anew. If the server shows a
        // different one with a problem, the owner is asked again.
        t.acceptedFingerprint = t.certFingerprint;
        // The easy handle keeps its options, so it can go straight back into the multi handle.
        t.done = false;
        startTransfer(t);
        return 1;
    }
    t.recvPaused = false;
    if (t.inMulti)
        curl_easy_pause(t.easy, t.readPaused ? CURLPAUSE_SEND : CURLPAUSE_CONT);
    return 1;
}

// The protocol handle is not looked at: the request concerns the connections of the whole stack.
int32_t SimHttpStack::closeConnection(KrtHandle)
{
    // curl keeps one connection cache per multi handle: closing means starting a fresh one as
    // soon as no transfer uses the old one.
    m_closePending = true;
    resetMultiWhenIdle();
    return 1;
}

// Meant to be called while the owner may still choose a certificate; the transfer starts over with
// it.
int32_t SimHttpStack::setClientCertificate(int32_t transaction, int32_t certificateId)
{
    Transaction* live = liveTransaction(transaction);
    if (!live)
        return 0;
    Transaction& t = *live;
    t.clientCertId = certificateId;
    // The transfer has not been driven yet (indications come from the loop), so the handle
    // can still be set up again with the certificate.
    if (t.inMulti) {
        curl_multi_remove_handle(m_multi, t.easy);
        t.inMulti = false;
    }
    // Frees the old list before configure builds another and stores it in the same member.
    curl_slist_free_all(t.headerList);
    t.headerList = nullptr;
    configure(t);
    startTransfer(t);
    return 1;
}

// Gives -1 for an unknown transaction as well as for one without a certificate.
int32_t SimHttpStack::clientCertificateOf(int32_t transaction) const
{
    auto found = m_transactions.find(transaction);
    return found == m_transactions.end() ? -1 : found->second->clientCertId;
}

// Stores the two file paths, replacing an earlier entry with the same id; configure reads them
// when a request uses that id.
void SimHttpStack::addClientCertificate(int32_t id, const std::string& certFile, const std::string& keyFile)
{
    m_clientCertificates[id] = { certFile, keyFile };
}

// Waits until no transaction is in the multi handle, because cleaning it up would pull the handle
// from under a running transfer. Called again whenever one may have left.
void SimHttpStack::resetMultiWhenIdle()
{
    if (!m_closePending)
        return;
    for (auto& entry : m_transactions) {
        if (entry.second->inMulti)
            return;
    }
    curl_multi_cleanup(m_multi);
    createMulti();
    m_closePending = false;
}

// Ends a transaction for good and tells the owner through closed, which happens once because a
// dead transaction is no longer found.
void SimHttpStack::forget(int32_t id)
{
    Transaction* live = liveTransaction(id);
    if (!live)
        return;
    Transaction& t = *live;
    if (t.inMulti) {
        curl_multi_remove_handle(m_multi, t.easy);
        t.inMulti = false;
    }
    // Set before the callback, so that an abortRequest made from within closed finds nothing and
    // returns 0.
    t.dead = true;
    if (t.callbacks.closed)
        t.callbacks.closed(id, t.user);
    // deliverOne still holds a reference to the transaction, so freeing it here would leave that
    // reference dangling.
    if (m_delivering)
        return; // erased once the delivery loop is through
    curl_easy_cleanup(t.easy);
    curl_slist_free_all(t.headerList);
    m_transactions.erase(id);
    resetMultiWhenIdle();
}

// Turns a finished transfer into a state for deliverOne; no owner callback runs here.
void SimHttpStack::finish(Transaction& t, int result)
{
    curl_multi_remove_handle(m_multi, t.easy);
    t.inMulti = false;
    CURLcode code = static_cast<CURLcode>(result);
    // Checked first, because the failed handshake also arrives as an ordinary libcurl error. The
    // transaction is not done, it waits for the owner's answer.
    if (code != CURLE_OK && t.certProblem) {
        t.awaitingCertAnswer = true;
        t.certNotified = false;
        return;
    }
    t.done = true;
    // The order picks the more specific cause: a transfer that ended well without a complete
    // header is a protocol error, and a client certificate the server asked for in vain outranks
    // the general mapping.
    if (code == CURLE_OK && !t.headersDone)
        t.abortError = KRT_HTTP_ERROR_PROTOCOL;
    else if (code != CURLE_OK && t.clientCertAsked && t.clientCertId < 0)
        t.abortError = KRT_HTTP_ERROR_SSL_NO_CERT;
    else if (code == CURLE_WRITE_ERROR && t.tooLarge)
        t.abortError = KRT_HTTP_ERROR_TOO_LARGE;
    else if (code != CURLE_OK)
        t.abortError = transportError(code);
}

// Makes the callbacks that are due for one transaction. As the owner may abort or pause within a
// callback, dead and recvPaused are looked at again before going on.
void SimHttpStack::deliverOne(Transaction& t)
{
    int32_t id = t.id;
    void* user = t.user;
    const KrtHttpCallbacks& cb = t.callbacks;
    if (t.awaitingCertAnswer) {
        // The question is put once; afterwards the transaction rests until pauseRequest or
        // resumeRequest answers.
        if (!t.certNotified) {
            t.certNotified = true;
            if (cb.notify)
                cb.notify(id, KRT_HTTP_NOTIFY_CERT_PROBLEM, t.certPem.c_str(), t.sslError, user);
        }
        return;
    }
    if (t.moreDataDue && !t.done) {
        // Cleared before the callback, so that a new request for data arising during it is not
        // lost.
        t.moreDataDue = false;
        if (cb.moreData)
            cb.moreData(id, postPiece, user);
        if (t.dead)
            return;
    }
    // Comes before the pause check, so a paused owner still learns of a failure.
    if (t.done && t.abortError) {
        if (cb.abort)
            cb.abort(id, t.abortError, user);
        forget(id);
        return;
    }
    if (t.recvPaused)
        return;
    // For https, the certificate is announced once, ahead of the response: when a chunked answer's
    // header is in, or when another answer is complete.
    if (!t.certInfoSent && (t.done || (t.headersDone && t.chunked)) && t.url.compare(0, 8, "https://") == 0) {
        // A connection used again has no handshake: the certificate is the one its host showed.
        t.certInfoSent = true;
        if (!t.serverPem.empty())
            m_serverCertificates[t.host] = t.serverPem;
        auto known = m_serverCertificates.find(t.host);
        if (known != m_serverCertificates.end() && cb.notify) {
            CertificateRecord record;
            certificateRecordOf(known->second, record);
            cb.notify(id, KRT_HTTP_NOTIFY_CERT_INFO, reinterpret_cast<const char*>(&record), 0, user);
            // The flag is already set, so after a pause the delivery goes on with the response and
            // does not repeat the notification.
            if (t.dead || t.recvPaused)
                return;
        }
    }
    if (t.headersDone && t.chunked) {
        // A chunked answer first gives the status and header without a body; the pieces follow as
        // chunk calls.
        if (!t.responseSent) {
            t.responseSent = true;
            if (cb.response)
                cb.response(id, stackStatus(t.status), t.headers.c_str(), nullptr, 0, user);
            if (t.dead || t.recvPaused)
                return;
        }
        if (!t.body.empty()) {
            std::vector<uint8_t> piece;
            // The piece is moved out first, because resuming from within the callback can make
            // libcurl add to t.body while the owner still reads the data.
            piece.swap(t.body);
            if (cb.chunk)
                cb.chunk(id, piece.data(), static_cast<int32_t>(piece.size()), user);
            if (t.dead || t.recvPaused)
                return;
        }
        // A null piece of length 0 tells the owner that the body is complete, and then the
        // transaction closes.
        if (t.done) {
            if (cb.chunk)
                cb.chunk(id, nullptr, 0, user);
            forget(id);
        }
        return;
    }
    // An answer that is not chunked comes in a single call with its whole body, or null when it is
    // empty.
    if (t.done) {
        if (cb.response)
            cb.response(id, stackStatus(t.status), t.headers.c_str(), t.body.empty() ? nullptr : t.body.data(),
                static_cast<int32_t>(t.body.size()), user);
        forget(id);
    }
}

// A call from within a callback returns at once, so deliveries do not nest.
void SimHttpStack::deliver()
{
    if (m_delivering)
        return;
    m_delivering = true;
    // The ids are copied because callbacks may add transactions. New ones wait for the next round,
    // and those that died meanwhile are skipped by the lookup.
    std::vector<int32_t> ids;
    for (auto& entry : m_transactions)
        ids.push_back(entry.first);
    for (int32_t id : ids) {
        if (Transaction* live = liveTransaction(id))
            deliverOne(*live);
    }
    m_delivering = false;
    // Frees what forget left behind, now that no reference is in use; the multi handle may have
    // become idle through this as well.
    for (auto it = m_transactions.begin(); it != m_transactions.end();) {
        if (it->second->dead) {
            curl_easy_cleanup(it->second->easy);
            curl_slist_free_all(it->second->headerList);
            it = m_transactions.erase(it);
        } else
            ++it;
    }
    resetMultiWhenIdle();
}

// False when nothing is left but certificate questions already put to the owner, which no amount
// of polling would move. A paused transaction still counts as busy.
bool SimHttpStack::busy() const
{
    for (auto& entry : m_transactions) {
        const Transaction& t = *entry.second;
        if (!t.dead && (t.inMulti || !t.awaitingCertAnswer || !t.certNotified))
            return true;
    }
    return false;
}

// Appends to the list, so one poll call can serve other sources too.
void SimHttpStack::collectPollFds(std::vector<pollfd>& fds) const
{
    for (auto& socket : m_sockets)
        fds.push_back(pollfd { socket.first, socket.second, 0 });
}

// The wait in milliseconds for poll: 0 when a callback is due, -1 for no limit, otherwise the time
// to libcurl's deadline.
int SimHttpStack::timeoutMs() const
{
    for (auto& entry : m_transactions) {
        const Transaction& t = *entry.second;
        if (t.dead)
            continue;
        // Mirrors the conditions in deliverOne and has to change with them; a case missing here
        // would leave a callback waiting for unrelated network traffic.
        bool pending = t.moreDataDue || (t.awaitingCertAnswer && !t.certNotified) || (t.done && t.abortError)
            || (!t.recvPaused && ((t.headersDone && t.chunked && (!t.responseSent || !t.body.empty())) || t.done));
        if (pending)
            return 0;
    }
    if (m_timerDeadlineMs < 0)
        return -1;
    // A deadline already past gives 0, since a negative number would make poll wait without limit.
    return static_cast<int>(std::max(0L, m_timerDeadlineMs - nowMs()));
}

// The one step of the event loop: feeds socket events and the timer to libcurl, collects finished
// transfers, then calls the owners. It may be called with an empty list to run timers and
// deliveries.
void SimHttpStack::process(const std::vector<pollfd>& ready)
{
    int running = 0;
    for (const pollfd& fd : ready) {
        // Handling one socket can close another from the same list, and entries of other sources
        // may be in it, so the socket map is asked each time.
        if (!fd.revents || !m_sockets.count(fd.fd))
            continue;
        int mask = 0;
        if (fd.revents & POLLIN)
            mask |= CURL_CSELECT_IN;
        if (fd.revents & POLLOUT)
            mask |= CURL_CSELECT_OUT;
        if (fd.revents & (POLLERR | POLLHUP | POLLNVAL))
            mask |= CURL_CSELECT_ERR;
        curl_multi_socket_action(m_multi, fd.fd, mask, &running);
    }
    if (m_timerDeadlineMs >= 0 && nowMs() >= m_timerDeadlineMs) {
        // Cleared before the call, because libcurl may set its next timer from within it.
        m_timerDeadlineMs = -1;
        curl_multi_socket_action(m_multi, CURL_SOCKET_TIMEOUT, 0, &running);
    }
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Transaction* t = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &t);
        // finish removes the handle from the multi handle, which ends the message's validity, so
        // nothing may read message after this.
        if (t)
            finish(*t, message->data.result);
    }
    deliver();
}

// Drives the stack without an outside loop until it is no longer busy or the time is up.
// Transactions may remain when it returns.
void SimHttpStack::runFor(int milliseconds)
{
    long end = nowMs() + milliseconds;
    while (busy()) {
        long left = end - nowMs();
        if (left <= 0)
            return;
        std::vector<pollfd> fds;
        collectPollFds(fds);
        int wait = timeoutMs();
        // No limit, or one beyond the remaining time, is cut to the remaining time, so the call
        // keeps to its limit.
        if (wait < 0 || wait > left)
            wait = static_cast<int>(left);
        // Without sockets it sleeps for at most 10 ms at a time and then looks again.
        if (!fds.empty())
            poll(fds.data(), fds.size(), wait);
        else if (wait > 0)
            poll(nullptr, 0, std::min(wait, 10));
        process(fds);
    }
}

// Does not take ownership; the destructor clears the pointer if it still refers to that stack.
void SimHttpStack::setCurrent(SimHttpStack* stack) { s_current = stack; }

SimHttpStack* SimHttpStack::current() { return s_current; }

namespace {

    // The table's functions have no object argument, so they pass the call to the current stack.
    // Without one they report failure: -1 here, 0 in the others.
    int32_t httpSendRequest(const char* url, int32_t method, const char* header, const uint8_t* body, int32_t bodyLength,
        KrtHandle protocol, int32_t timeoutMs, const KrtHttpCallbacks* callbacks, void* user)
    {
        return s_current ? s_current->sendRequest(url, method, header, body, bodyLength, protocol, timeoutMs, callbacks, user)
                         : -1;
    }
    int32_t httpAddChunk(int32_t tr, const uint8_t* data, int32_t length)
    {
        return s_current ? s_current->addChunk(tr, data, length) : 0;
    }
    int32_t httpAbortRequest(int32_t tr) { return s_current ? s_current->abortRequest(tr) : 0; }
    int32_t httpPauseRequest(int32_t tr, int32_t value) { return s_current ? s_current->pauseRequest(tr, value) : 0; }
    int32_t httpResumeRequest(int32_t tr, int32_t value) { return s_current ? s_current->resumeRequest(tr, value) : 0; }
    // The first argument is dropped; closing is not tied to one transaction.
    int32_t httpCloseConnection(int32_t, KrtHandle protocol) { return s_current ? s_current->closeConnection(protocol) : 0; }
    int32_t httpSetClientCertificate(int32_t tr, int32_t id) { return s_current ? s_current->setClientCertificate(tr, id) : 0; }

    // Filled by position, so the order must follow the members of KrtHttpService.
    const KrtHttpService s_table = { httpSendRequest, httpAddChunk, httpAbortRequest, httpPauseRequest, httpResumeRequest,
        httpCloseConnection, httpSetClientCertificate };

} // namespace

const KrtHttpService* SimHttpStack::serviceTable() { return &s_table; }

} // namespace krtsim
