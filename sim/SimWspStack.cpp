/*
 * Turns a session's method invokes into HTTP requests, gathers the answer in an Invoke record and
 * posts closures that process() later runs to call the session's callbacks. The closures carry ids
 * rather than pointers and look the records up again, since a session or invoke may be gone by
 * then. A delivered result keeps its record until methodResultRes acknowledges it. With a gateway
 * set, the service calls go to that object instead. A separate decoder, built on a bounds-checked
 * reader, turns binary multipart bodies into a linked list of parts, and a table of plain
 * functions reaches the stack through s_current.
 */
#include "sim/SimWspStack.h"
#include "sim/SimWspGateway.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <vector>

namespace krtsim {

// One transaction, owned by its session's map. The HTTP callbacks receive its raw address as their
// user pointer, so the record must stay at one address and outlive the request; the unique_ptr in
// the map gives it the stable address.
struct SimWspStack::Invoke {
    SimWspStack* stack = nullptr;
    int32_t session = 0;
    uint16_t id = 0;
    // Handle of the running HTTP request. A value above zero means there is something to abort; -1
    // marks it as ended, so cleanup and busy() pass it over.
    int32_t http = -1;
    int32_t status = 0;
    std::string header;
    std::vector<uint8_t> body;
    // Set just before the result is delivered. Until then methodResultRes refuses the transaction,
    // so an early acknowledgement cannot erase a record the HTTP stack still points to.
    bool awaitingAck = false;
};

// State of one open session. Erasing it from m_sessions also destroys its invokes, so live HTTP
// requests have to be aborted first.
struct SimWspStack::Session {
    int32_t id = 0;
    // The gateway name and port are only kept for gatewayOf(); the in-process route sends its
    // requests straight to the invoke's URL.
    std::string gateway;
    int32_t port = 0;
    // A copy of the caller's table, so the struct passed to connect need not outlive that call.
    KrtWspCallbacks callbacks {};
    void* user = nullptr;
    // Once set it stays set for the rest of the session, and methodInvoke answers
    // KRT_WSP_ERROR_BUSY.
    bool suspended = false;
    std::map<uint16_t, std::unique_ptr<Invoke>> invokes;
};

namespace {

    // The stack behind the service table. The table holds plain functions with no object argument,
    // so they find their target here; it is not owned.
    SimWspStack* s_current = nullptr;

    // Hop-by-hop lines the gateway does not pass on: the air side carries whole results.
    std::string gatewayHeader(const std::string& origin)
    {
        // Rebuilds the header line by line, leaving out the ones that describe the origin
        // connection. For example "Connection: close\r\nEtag: x\r\n" becomes "Etag: x\r\n".
        std::string out;
        size_t start = 0;
        while (start < origin.size()) {
            size_t end = origin.find("\r\n", start);
            // A last line without a line break is still taken, and it gains a "\r\n" in the
            // output.
            if (end == std::string::npos)
                end = origin.size();
            std::string line = origin.substr(start, end - start);
            // Steps over the two line-break bytes. After an unterminated last line this lands past
            // the end, which ends the loop.
            start = end + 2;
            if (strncasecmp(line.c_str(), "Transfer-Encoding:", 18) == 0 || strncasecmp(line.c_str(), "Connection:", 11) == 0
                || strncasecmp(line.c_str(), "Keep-Alive:", 11) == 0)
                continue;
            out += line + "\r\n";
        }
        return out;
    }

} // namespace

SimWspStack::SimWspStack(SimHttpStack& http)
    : m_http(http)
{
}

SimWspStack::~SimWspStack()
{
    // The HTTP stack is only referenced and may live on, so requests still running are aborted
    // before the Invoke records their callbacks point to are destroyed.
    for (auto& session : m_sessions) {
        for (auto& invoke : session.second->invokes) {
            if (invoke.second->http > 0)
                m_http.abortRequest(invoke.second->http);
        }
    }
    // Leaves another stack's registration alone. After this the service functions see null and
    // answer with a failure instead of using a destroyed object.
    if (s_current == this)
        s_current = nullptr;
}

// Gives null for an unknown id, which posted closures rely on to drop indications for a session
// that has ended.
SimWspStack::Session* SimWspStack::find(int32_t session)
{
    auto found = m_sessions.find(session);
    return found == m_sessions.end() ? nullptr : found->second.get();
}

int32_t SimWspStack::connect(const char* gateway, int32_t port, int32_t capability, int32_t, const KrtWspCallbacks* callbacks,
    void* user, int32_t* session)
{
    // The gateway takes the call before the argument checks and the test controls below, so those
    // two apply only to the in-process route.
    if (m_gateway)
        return m_gateway->connect(capability, callbacks, user, session);
    if (!gateway || !callbacks || !session)
        return KRT_WSP_ERROR_BAD_ARGUMENT;
    // The forced result works once: it is cleared as it is returned. Calls with bad pointers fail
    // earlier and do not use it up.
    if (m_connectResult) {
        int32_t result = m_connectResult;
        m_connectResult = 0;
        return result;
    }
    // Zero is what the service table reports as the default capability when no stack is current,
    // so it is refused here.
    if (!capability)
        return KRT_WSP_ERROR_BAD_ARGUMENT;
    auto record = std::make_unique<Session>();
    record->id = m_nextSession++;
    record->gateway = gateway;
    record->port = port;
    record->callbacks = *callbacks;
    record->user = user;
    int32_t id = record->id;
    m_sessions[id] = std::move(record);
    *session = id;
    // Read only once a session exists, so a connect that failed above leaves the refusal armed for
    // the next one.
    int32_t refusal = m_connectRefusal;
    m_connectRefusal = 0;
    if (refusal)
        injectDisconnect(id, refusal);
    else {
        // Confirming from process() means the caller already has the id in *session when the
        // callback comes. If the session is disconnected in between, find() gives null and no
        // confirm is made.
        post([this, id] {
            if (Session* s = find(id); s && s->callbacks.connectConfirm)
                s->callbacks.connectConfirm(id, "", 0, s->user);
        });
    }
    return KRT_WSP_OK;
}

int32_t SimWspStack::methodInvoke(int32_t session, uint16_t* transaction, int32_t method, const char* url,
    const char* header, const uint8_t* body, int32_t bodyLength)
{
    if (m_gateway)
        return m_gateway->methodInvoke(session, transaction, method, url, header, body, bodyLength);
    Session* s = find(session);
    if (!s)
        return KRT_WSP_ERROR_NO_SESSION;
    if (!transaction || !url || bodyLength < 0 || (bodyLength && !body))
        return KRT_WSP_ERROR_BAD_ARGUMENT;
    if (s->suspended)
        return KRT_WSP_ERROR_BUSY;
    auto invoke = std::make_unique<Invoke>();
    invoke->stack = this;
    invoke->session = session;
    // The counter is shared by all sessions and wraps from 65535 to 0. Zero is skipped because
    // methodAbort and methodResultRes treat it as invalid, and ids this session still holds,
    // including results awaiting acknowledgement, are skipped too.
    do
        invoke->id = m_nextTransaction++;
    while (!invoke->id || s->invokes.count(invoke->id));

    // These lambdas capture nothing so that they can serve as plain function pointers; the Invoke
    // arrives through the user argument.
    KrtHttpCallbacks callbacks {};
    callbacks.response = [](int32_t, int32_t status, const char* header, const uint8_t* data, int32_t length, void* user) {
        auto& i = *static_cast<Invoke*>(user);
        i.status = status;
        i.header = gatewayHeader(header ? header : "");
        if (length)
            i.body.assign(data, data + length);
        // The origin's own header is searched, because gatewayHeader has already removed the
        // Transfer-Encoding line from i.header. A chunked answer is not finished yet: its body
        // follows through the chunk callback.
        if (strcasestr(header ? header : "", "chunked") == nullptr)
            i.stack->endInvoke(i);
    };
    callbacks.chunk = [](int32_t, const uint8_t* data, int32_t length, void* user) {
        auto& i = *static_cast<Invoke*>(user);
        // Chunks are appended until an empty one marks the end, so the module gets a single whole
        // body. Chunks of 100, 50 and 0 bytes give one result of 150.
        if (length)
            i.body.insert(i.body.end(), data, data + length);
        else
            i.stack->endInvoke(i);
    };
    // Only marks the request as ended and posts the rest. Since the map is not changed here, an
    // iterator or loop over the invokes stays valid even if this runs from within abortRequest.
    callbacks.abort = [](int32_t, int32_t, void* user) {
        auto& i = *static_cast<Invoke*>(user);
        i.http = -1;
        int32_t session = i.session;
        uint16_t id = i.id;
        SimWspStack* stack = i.stack;
        stack->post([stack, session, id] {
            Session* s = stack->find(session);
            // An invoke that methodAbort, disconnect or injectAbort has already removed gets no
            // second notice.
            if (!s || !s->invokes.count(id))
                return;
            s->invokes.erase(id);
            if (s->callbacks.methodAbort)
                s->callbacks.methodAbort(session, id, KRT_WSP_REASON_NETERR, s->user);
        });
    };
    // The complete body was handed to sendRequest, so a request for more is answered with an empty
    // chunk.
    callbacks.moreData = [](int32_t tr, int32_t, void* user) { static_cast<Invoke*>(user)->stack->m_http.addChunk(tr, nullptr, 0); };

    // The reference stays good after the move below, since moving the unique_ptr does not move the
    // Invoke itself.
    Invoke& ref = *invoke;
    uint16_t id = invoke->id;
    // Stored before the request is sent, so the record is already owned by the session when its
    // address goes to the HTTP stack.
    s->invokes[id] = std::move(invoke);
    std::string fetchHeader = header ? header : "";
    // A POST without a length gets one from bodyLength, for example "Content-Length: 12" for 12
    // bytes. The header passed in has to end with a line break for this to stand on its own line.
    if (method == KRT_HTTP_METHOD_POST && strcasestr(fetchHeader.c_str(), "Content-Length:") == nullptr)
        fetchHeader += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
    ref.http = m_http.sendRequest(url, method, fetchHeader.c_str(), body, bodyLength, KRT_INVALID_HANDLE, 0, &callbacks, &ref);
    // A request that could not be started leaves no trace: the record goes and *transaction is not
    // written.
    if (ref.http < 0) {
        s->invokes.erase(id);
        return KRT_WSP_ERROR_FAILED;
    }
    *transaction = id;
    // Posted, so the caller knows the transaction id before the confirm arrives. An invoke aborted
    // before the next process() is not confirmed.
    post([this, session, id] {
        Session* s = find(session);
        if (s && s->invokes.count(id) && s->callbacks.invokeConfirm)
            s->callbacks.invokeConfirm(session, id, s->user);
    });
    return KRT_WSP_OK;
}

// Called when the HTTP answer is complete. It posts the result, and the record stays in the map
// afterwards so that methodResultRes can find it.
void SimWspStack::endInvoke(Invoke& invoke)
{
    invoke.http = -1;
    int32_t session = invoke.session;
    uint16_t id = invoke.id;
    post([this, session, id] {
        Session* s = find(session);
        if (!s)
            return;
        auto found = s->invokes.find(id);
        if (found == s->invokes.end())
            return;
        Invoke& i = *found->second;
        // Set before the callback, so the module may acknowledge from inside it.
        i.awaitingAck = true;
        std::vector<uint8_t> body;
        // The body is moved and the header copied into locals because the callback may
        // acknowledge, abort or disconnect, any of which destroys the Invoke while these buffers
        // are still being read.
        body.swap(i.body);
        std::string header = i.header;
        // An empty body is given as null with length 0.
        if (s->callbacks.methodResult)
            s->callbacks.methodResult(session, id, i.status, header.c_str(), body.empty() ? nullptr : body.data(),
                static_cast<int32_t>(body.size()), s->user);
    });
}

// Drops the transaction without calling the session's methodAbort callback. Indications already
// posted for it find nothing and do nothing.
int32_t SimWspStack::methodAbort(int32_t session, int32_t transaction)
{
    if (m_gateway)
        return m_gateway->methodAbort(session, transaction);
    Session* s = find(session);
    if (!s)
        return KRT_WSP_ERROR_NO_SESSION;
    auto found = s->invokes.find(static_cast<uint16_t>(transaction));
    // The lookup narrows to 16 bits, so 65537 would find transaction 1; the range check is what
    // rejects such a number.
    if (transaction <= 0 || transaction > 0xFFFF || found == s->invokes.end())
        return KRT_WSP_ERROR_UNKNOWN_TRANSACTION;
    if (found->second->http > 0)
        m_http.abortRequest(found->second->http);
    s->invokes.erase(found);
    return KRT_WSP_OK;
}

// Ends the session at once and without a disconnect callback; that one is made only through
// injectDisconnect. Pending indications for the session then find nothing.
int32_t SimWspStack::disconnect(int32_t session)
{
    if (m_gateway)
        return m_gateway->disconnect(session);
    Session* s = find(session);
    if (!s)
        return KRT_WSP_ERROR_NO_SESSION;
    for (auto& invoke : s->invokes) {
        if (invoke.second->http > 0)
            m_http.abortRequest(invoke.second->http);
    }
    m_sessions.erase(session);
    return KRT_WSP_OK;
}

// Acknowledges a delivered result and releases its record, which also frees the id for reuse in
// this session.
int32_t SimWspStack::methodResultRes(int32_t session, int32_t transaction, int32_t)
{
    if (m_gateway)
        return m_gateway->methodResultRes(session, transaction, 0);
    Session* s = find(session);
    if (!s)
        return KRT_WSP_ERROR_NO_SESSION;
    auto found = s->invokes.find(static_cast<uint16_t>(transaction));
    if (transaction <= 0 || transaction > 0xFFFF || found == s->invokes.end() || !found->second->awaitingAck)
        return KRT_WSP_ERROR_UNKNOWN_TRANSACTION;
    s->invokes.erase(found);
    return KRT_WSP_OK;
}

void SimWspStack::injectDisconnect(int32_t session, int32_t reason)
{
    post([this, session, reason] {
        Session* s = find(session);
        if (!s)
            return;
        // disconnect() destroys the Session, so the callbacks and user pointer are copied first.
        // By the time the callback runs, the session id is no longer known.
        KrtWspCallbacks callbacks = s->callbacks;
        void* user = s->user;
        disconnect(session);
        if (callbacks.disconnect)
            callbacks.disconnect(session, reason, 0, 0, 0, nullptr, nullptr, user);
    });
}

// Acts as an abort from the network side: the request is stopped and the record erased before the
// callback, so the module cannot abort or acknowledge the transaction again from there.
void SimWspStack::injectAbort(int32_t session, int32_t transaction, int32_t reason)
{
    post([this, session, transaction, reason] {
        Session* s = find(session);
        if (!s)
            return;
        auto found = s->invokes.find(static_cast<uint16_t>(transaction));
        if (found == s->invokes.end())
            return;
        if (found->second->http > 0)
            m_http.abortRequest(found->second->http);
        s->invokes.erase(found);
        if (s->callbacks.methodAbort)
            s->callbacks.methodAbort(session, transaction, reason, s->user);
    });
}

void SimWspStack::injectSuspend(int32_t session, int32_t reason)
{
    post([this, session, reason] {
        Session* s = find(session);
        if (!s)
            return;
        s->suspended = true;
        if (s->callbacks.suspend)
            s->callbacks.suspend(session, reason, s->user);
    });
}

// Gives "gw:9201" for gateway "gw" and port 9201, or an empty string when the session is unknown.
std::string SimWspStack::gatewayOf(int32_t session) const
{
    auto found = m_sessions.find(session);
    return found == m_sessions.end() ? std::string() : found->second->gateway + ":" + std::to_string(found->second->port);
}

void SimWspStack::process()
{
    if (m_gateway)
        m_gateway->process();
    // Indications posted while these run wait for the next round.
    std::deque<std::function<void()>> due;
    // The swap empties m_pending before anything runs, so a callback that calls back into the
    // stack can post without disturbing this loop.
    due.swap(m_pending);
    for (auto& indication : due)
        indication();
}

// True while indications wait or an HTTP request runs. A result that only awaits its
// acknowledgement does not count, since its http is already -1.
bool SimWspStack::busy() const
{
    if (m_gateway && m_gateway->busy())
        return true;
    if (!m_pending.empty())
        return true;
    for (auto& session : m_sessions) {
        for (auto& invoke : session.second->invokes) {
            if (invoke.second->http > 0)
                return true;
        }
    }
    return false;
}

// Defined here, where SimWspGateway is a complete type, because the assignment destroys the
// previous gateway. Sessions already in m_sessions are not touched, and process() still runs their
// pending indications.
void SimWspStack::setGateway(std::unique_ptr<SimWspGateway> gateway) { m_gateway = std::move(gateway); }

int SimWspStack::timeoutMs() const
{
    // Zero asks the loop to come back at once. Without pending work the gateway's own timeout
    // counts, and -1 means there is nothing to wait for.
    if (!m_pending.empty())
        return 0;
    return m_gateway ? m_gateway->timeoutMs() : -1;
}

void SimWspStack::setCurrent(SimWspStack* stack) { s_current = stack; }

SimWspStack* SimWspStack::current() { return s_current; }

// Binary WSP multipart decoding (the WSP encoding of headers and content types).
namespace {

    // Indexed by the WSP content type code, so an entry's position is its meaning: byte 0x83 is
    // code 3, text/plain, and 0x9E is code 30, image/jpeg. Inserting or removing an entry shifts
    // the ones after it.
    const char* const s_contentTypes[] = { "*/*", "text/*", "text/html", "text/plain", "text/x-hdml", "text/x-ttml",
        "text/x-vCalendar", "text/x-vCard", "text/vnd.wap.wml", "text/vnd.wap.wmlscript", "text/vnd.wap.wta-event",
        "multipart/*", "multipart/mixed", "multipart/form-data", "multipart/byterantes", "multipart/alternative",
        "application/*", "application/java-vm", "application/x-www-form-urlencoded", "application/x-hdmlc",
        "application/vnd.wap.wmlc", "application/vnd.wap.wmlscriptc", "application/vnd.wap.wta-eventc",
        "application/vnd.wap.uaprof", "application/vnd.wap.wtls-ca-certificate",
        "application/vnd.wap.wtls-user-certificate", "application/x-x509-ca-cert", "application/x-x509-user-cert",
        "image/*", "image/gif", "image/jpeg", "image/tiff", "image/png", "image/vnd.wap.wbmp",
        "application/vnd.wap.multipart.*", "application/vnd.wap.multipart.mixed",
        "application/vnd.wap.multipart.form-data", "application/vnd.wap.multipart.byteranges",
        "application/vnd.wap.multipart.alternative", "application/xml", "text/xml", "application/vnd.wap.wbxml",
        "application/x-x968-cross-cert", "application/x-x968-ca-cert", "application/x-x968-user-cert", "text/vnd.wap.si",
        "application/vnd.wap.sic", "text/vnd.wap.sl", "application/vnd.wap.slc", "text/vnd.wap.co",
        "application/vnd.wap.coc", "application/vnd.wap.multipart.related", "application/vnd.wap.sia",
        "text/vnd.wap.connectivity-xml", "application/vnd.wap.connectivity-wbxml", "application/pkcs7-mime",
        "application/vnd.wap.hashed-certificate", "application/vnd.wap.signed-certificate",
        "application/vnd.wap.cert-response", "application/xhtml+xml", "application/wml+xml", "text/css",
        "application/vnd.wap.mms-message", "application/vnd.wap.rollover-certificate", "application/vnd.wap.locc+wbxml",
        "application/vnd.wap.loc+xml", "application/vnd.syncml.dm+wbxml", "application/vnd.syncml.dm+xml",
        "application/vnd.syncml.notification", "application/vnd.wap.xhtml+xml", "application/vnd.wv.csp.cir",
        "application/vnd.oma.dd+xml", "application/vnd.oma.drm.message", "application/vnd.oma.drm.content",
        "application/vnd.oma.drm.rights+xml", "application/vnd.oma.drm.rights+wbxml" };

    // Indexed by the field code without its high bit. Some names appear more than once because
    // several codes stand for the same header; the repeats must stay, or later codes would get the
    // wrong name.
    const char* const s_fieldNames[] = { "Accept", "Accept-Charset", "Accept-Encoding", "Accept-Language", "Accept-Ranges",
        "Age", "Allow", "Authorization", "Cache-Control", "Connection", "Content-Base", "Content-Encoding",
        "Content-Language", "Content-Length", "Content-Location", "Content-MD5", "Content-Range", "Content-Type", "Date",
        "Etag", "Expires", "From", "Host", "If-Modified-Since", "If-Match", "If-None-Match", "If-Range",
        "If-Unmodified-Since", "Location", "Last-Modified", "Max-Forwards", "Pragma", "Proxy-Authenticate",
        "Proxy-Authorization", "Public", "Range", "Referer", "Retry-After", "Server", "Transfer-Encoding", "Upgrade",
        "User-Agent", "Vary", "Via", "Warning", "WWW-Authenticate", "Content-Disposition", "X-Wap-Application-Id",
        "X-Wap-Content-URI", "X-Wap-Initiator-URI", "Accept-Application", "Bearer-Indication", "Push-Flag", "Profile",
        "Profile-Diff", "Profile-Warning", "Expect", "TE", "Trailer", "Accept-Charset", "Accept-Encoding",
        "Cache-Control", "Content-Range", "X-Wap-Tod", "Content-ID", "Set-Cookie", "Cookie", "Encoding-Version",
        "Profile-Warning", "Content-Disposition", "X-WAP-Security", "Cache-Control" };

    // Field codes whose values need their own decoding in fieldValue. They are the same numbers as
    // the positions in s_fieldNames, for example 0x0D for Content-Length.
    enum Field {
        ContentEncoding = 0x0B,
        ContentLength = 0x0D,
        ContentType = 0x11,
        Date = 0x12,
        Expires = 0x14,
        LastModified = 0x1D,
        ContentDisposition = 0x2E,
        ContentDisposition14 = 0x45,
        Age = 0x05,
        MaxForwards = 0x1E
    };

    // A cursor over bytes it does not own. A failed read clears m_ok for good and gives a harmless
    // value, so callers can make several reads and check ok() once afterwards.
    class Reader {
    public:
        Reader(const uint8_t* data, size_t length)
            : m_data(data)
            , m_end(data + length)
        {
        }
        bool ok() const { return m_ok; }
        bool atEnd() const { return m_data >= m_end; }
        // Gives 0 after a failure, which makes a later sub() of any nonzero length fail as well.
        size_t left() const { return m_ok ? static_cast<size_t>(m_end - m_data) : 0; }
        const uint8_t* position() const { return m_data; }
        // Gives 0 at the end without marking a failure, so a caller that must tell the end from a
        // real zero byte has to check atEnd() or go on to byte().
        uint8_t peek() const { return atEnd() ? 0 : *m_data; }
        uint8_t byte()
        {
            if (atEnd()) {
                m_ok = false;
                return 0;
            }
            return *m_data++;
        }
        // Seven bits per byte, highest group first, with the high bit meaning that more follow:
        // 0x81 0x20 gives 1 * 128 + 32 = 160. A fifth byte that still asks for more is a failure.
        uint32_t uintvar()
        {
            uint32_t value = 0;
            for (int i = 0; i < 5; ++i) {
                uint8_t b = byte();
                value = (value << 7) | (b & 0x7F);
                if (!(b & 0x80))
                    return value;
            }
            m_ok = false;
            return 0;
        }
        std::string text()
        {
            // A leading quote byte is part of the encoding and not of the text, so it is dropped.
            if (peek() == 0x7F || peek() == 0x22)
                byte();
            std::string out;
            for (;;) {
                uint8_t b = byte();
                // The text has to end with a zero byte. Running out of data first returns what was
                // read so far, with the reader marked as failed.
                if (!m_ok || b == 0)
                    return out;
                out.push_back(static_cast<char>(b));
            }
        }
        // Value-length: the length of the general form that follows; -1 when the byte is not one.
        long valueLength()
        {
            // Lengths up to 30 are the byte itself, and 31 announces a uintvar. For anything else
            // nothing is consumed, so the caller can read the same byte as text or a code.
            uint8_t b = peek();
            if (b <= 30) {
                byte();
                return b;
            }
            if (b == 31) {
                byte();
                return uintvar();
            }
            return -1;
        }
        uint64_t longInteger(size_t count)
        {
            // Highest byte first: 0x01 0x02 gives 258.
            uint64_t value = 0;
            for (size_t i = 0; i < count; ++i)
                value = (value << 8) | byte();
            return value;
        }
        uint64_t integer()
        {
            // A byte with the high bit set is the number itself, so 0x8A gives 10. Otherwise it
            // counts the bytes that follow, so 0x02 0x01 0x00 gives 256; more than 8 would not fit
            // the 64-bit result.
            uint8_t b = peek();
            if (b & 0x80)
                return byte() & 0x7F;
            byte();
            if (b > 8) {
                m_ok = false;
                return 0;
            }
            return longInteger(b);
        }
        Reader sub(size_t length)
        {
            // A length past the end marks this reader as failed and yields an empty one, so no
            // read can leave the buffer.
            if (length > left()) {
                m_ok = false;
                return Reader(m_end, 0);
            }
            // This reader moves past the whole block at once, however much of it the inner reader
            // uses. The inner one keeps its own failure state, which the caller has to pass on.
            Reader inner(m_data, length);
            m_data += length;
            return inner;
        }
        void fail() { m_ok = false; }

    private:
        const uint8_t* m_data;
        const uint8_t* m_end;
        bool m_ok = true;
    };

    std::string mediaName(uint64_t code)
    {
        // A code beyond the table is given the general binary type, so a part still gets a usable
        // Content-Type.
        if (code < sizeof(s_contentTypes) / sizeof(s_contentTypes[0]))
            return s_contentTypes[code];
        return "application/octet-stream";
    }

    std::string charsetName(uint64_t code)
    {
        // Maps character set numbers to names, such as 0x6A to utf-8. A number not listed is given
        // in decimal.
        switch (code) {
        case 0x03:
            return "us-ascii";
        case 0x04:
            return "iso-8859-1";
        case 0x6A:
            return "utf-8";
        case 0x11:
            return "shift_jis";
        case 0x07D0:
            return "big5";
        case 0x03E8:
            return "iso-10646-ucs-2";
        default:
            return std::to_string(code);
        }
    }

    std::string httpDate(uint64_t seconds)
    {
        // Takes seconds since 1970 in UTC, so 0 gives "Thu, 01 Jan 1970 00:00:00 GMT".
        time_t t = static_cast<time_t>(seconds);
        struct tm parts;
        gmtime_r(&t, &parts);
        char buffer[64];
        strftime(buffer, sizeof buffer, "%a, %d %b %Y %H:%M:%S GMT", &parts);
        return buffer;
    }

    std::string quoteIfNeeded(const std::string& value)
    {
        // Separators inside a bare value would be read as the start of another parameter, so "a
        // b.txt" is put in quotes and "a.txt" is left as it is.
        if (value.find_first_of(" ;,=\"") == std::string::npos)
            return value;
        return "\"" + value + "\"";
    }

    // Parameters of a content type or disposition, to the end of the reader.
    std::string parameters(Reader& r)
    {
        std::string out;
        while (r.ok() && !r.atEnd()) {
            std::string name;
            std::string value;
            // A set high bit means a parameter known by number; otherwise its name is spelled out
            // as text.
            if (r.peek() & 0x80) {
                uint8_t token = r.byte() & 0x7F;
                switch (token) {
                case 0x01: // charset
                    // A zero byte stands for any character set and is written as "*".
                    value = r.peek() == 0 ? (r.byte(), std::string("*")) : charsetName(r.integer());
                    name = "charset";
                    break;
                case 0x03: // type (integer)
                    name = "type";
                    value = std::to_string(r.integer());
                    break;
                case 0x09: // type of multipart/related (constrained encoding)
                    name = "type";
                    value = (r.peek() & 0x80) ? mediaName(r.byte() & 0x7F) : r.text();
                    break;
                case 0x05:
                case 0x17:
                    name = "name";
                    value = r.text();
                    break;
                case 0x06:
                case 0x18:
                    name = "filename";
                    value = r.text();
                    break;
                case 0x0A:
                case 0x19:
                    name = "start";
                    value = r.text();
                    break;
                case 0x0B:
                case 0x1A:
                    name = "start-info";
                    value = r.text();
                    break;
                case 0x00: // q
                    name = "q";
                    {
                        uint32_t q = r.uintvar();
                        char buffer[16];
                        // Two encodings share one number: up to 100 it holds hundredths plus one,
                        // so 51 gives 0.5; above that it holds thousandths plus 100, so 433 gives
                        // 0.333.
                        if (q > 100)
                            snprintf(buffer, sizeof buffer, "%.3g", (q - 100) / 1000.0);
                        else
                            snprintf(buffer, sizeof buffer, "%.2g", (q - 1) / 100.0);
                        value = buffer;
                    }
                    break;
                default: // typed values we have no name for: skip the integer or text
                    // The value has to be consumed although it is dropped, or its bytes would be
                    // taken for the next parameter.
                    if (r.peek() & 0x80 || r.peek() <= 30)
                        r.integer();
                    else
                        r.text();
                    continue;
                }
            } else {
                name = r.text();
                // A zero byte is left to text(), which reads it as an empty value; integer() would
                // turn it into "0".
                if (r.peek() & 0x80 || (r.peek() && r.peek() <= 30))
                    value = std::to_string(r.integer());
                else
                    value = r.text();
            }
            // A parameter cut off by the end of the data is left out.
            if (!r.ok())
                break;
            out += "; " + name + "=" + quoteIfNeeded(value);
        }
        return out;
    }

    std::string contentType(Reader& r)
    {
        // Handles three forms: a single code byte, a plain text name, or a length followed by a
        // type and its parameters. The bytes 0x03 0x83 0x81 0xEA take the last form and give
        // "text/plain; charset=utf-8".
        uint8_t b = r.peek();
        if (b & 0x80)
            return mediaName(r.byte() & 0x7F);
        long length = r.valueLength();
        if (length < 0)
            return r.text();
        Reader general = r.sub(static_cast<size_t>(length));
        std::string type;
        if (general.peek() & 0x80 || general.peek() <= 30)
            type = mediaName(general.integer());
        else
            type = general.text();
        type += parameters(general);
        // The inner reader's failure does not reach r by itself, so it is passed on here for
        // decodeWspMultipart to see.
        if (!general.ok())
            r.fail();
        return type;
    }

    // One header field's value; false when the field cannot be given as text.
    bool fieldValue(Reader& r, uint8_t field, std::string& out)
    {
        uint8_t b = r.peek();
        switch (field) {
        case ContentType:
            out = contentType(r);
            return true;
        case ContentLength:
        case Age:
        case MaxForwards:
            out = std::to_string(r.integer());
            return true;
        case Date:
        case Expires:
        case LastModified:
            // Only the integer form is a date. Other first bytes fall through to the general
            // handling at the end.
            if (b <= 30) {
                out = httpDate(r.integer());
                return true;
            }
            break;
        case ContentEncoding:
            if (b & 0x80) {
                static const char* const names[] = { "gzip", "compress", "deflate" };
                uint8_t code = r.byte() & 0x7F;
                out = code < 3 ? names[code] : std::to_string(code);
                return true;
            }
            break;
        case ContentDisposition:
        case ContentDisposition14:
            // Values up to 31 start a length, so valueLength() cannot give -1 here.
            if (b <= 31) {
                long length = r.valueLength();
                Reader general = r.sub(static_cast<size_t>(length));
                static const char* const names[] = { "form-data", "attachment", "inline" };
                if (general.peek() & 0x80) {
                    uint8_t code = general.byte() & 0x7F;
                    out = code < 3 ? names[code] : "attachment";
                } else
                    out = general.text();
                out += parameters(general);
                return true;
            }
            break;
        default:
            break;
        }
        if (b & 0x80) {
            out = std::to_string(r.byte() & 0x7F);
            return true;
        }
        if (b <= 31) {
            // A structured value with no text form is skipped whole, which leaves the reader at
            // the start of the next header.
            long length = r.valueLength();
            r.sub(static_cast<size_t>(length));
            return false;
        }
        out = r.text();
        return true;
    }

    std::string headers(Reader& r)
    {
        std::string out;
        while (r.ok() && !r.atEnd()) {
            uint8_t b = r.peek();
            if (b == 0x7F) { // shift to another header code page, which we do not know: stop here
                r.byte();
                r.byte();
                continue;
            }
            if (b >= 0x01 && b <= 0x1F) {
                r.byte();
                continue;
            }
            if (b & 0x80) {
                uint8_t field = r.byte() & 0x7F;
                std::string value;
                bool known = field < sizeof(s_fieldNames) / sizeof(s_fieldNames[0]);
                // fieldValue comes first in this condition because it must consume the value even
                // when the field has no name; otherwise the next header would be read from the
                // middle of this one.
                if (fieldValue(r, field, value) && known && r.ok())
                    out += std::string(s_fieldNames[field]) + ": " + value + "\r\n";
                continue;
            }
            // A header not known by number is two zero-terminated texts in a row, name then value.
            std::string name = r.text();
            std::string value = r.text();
            if (r.ok())
                out += name + ": " + value + "\r\n";
        }
        return out;
    }

    char* copyText(const std::string& text)
    {
        // Allocated with malloc because freeWspMultipart releases it with free(). The extra byte
        // is for the terminating zero; null is returned when memory runs out.
        char* copy = static_cast<char*>(malloc(text.size() + 1));
        if (copy)
            memcpy(copy, text.c_str(), text.size() + 1);
        return copy;
    }

} // namespace

// The body is a part count, then for each part two lengths, its headers and its data. The bytes
// 0x01 0x01 0x02 0x83 0x68 0x69 give one part with "Content-Type: text/plain" and the two data
// bytes "hi". The result is all or nothing: one bad part makes the whole call return null.
KrtWspPart* decodeWspMultipart(const uint8_t* data, size_t length)
{
    if (!data || !length)
        return nullptr;
    Reader r(data, length);
    uint32_t count = r.uintvar();
    // A part takes at least its two length bytes, so a count above the total size cannot be valid
    // and is refused before the loop.
    if (!r.ok() || !count || count > length)
        return nullptr;
    KrtWspPart* head = nullptr;
    // Points at the link to fill next, first head and then the last part's next, so parts keep
    // their order with no special case for the first.
    KrtWspPart** tail = &head;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t headersLength = r.uintvar();
        uint32_t dataLength = r.uintvar();
        Reader headerBytes = r.sub(headersLength);
        Reader body = r.sub(dataLength);
        if (!r.ok())
            break;
        // The content type comes first in the header block and has no field code, so it is read
        // before the general header loop.
        std::string text = "Content-Type: " + contentType(headerBytes) + "\r\n";
        text += headers(headerBytes);
        if (!headerBytes.ok()) {
            r.fail();
            break;
        }
        // Zeroed memory leaves next, header and body null, so a half-filled part can still be
        // freed.
        auto* part = static_cast<KrtWspPart*>(calloc(1, sizeof(KrtWspPart)));
        if (!part) {
            r.fail();
            break;
        }
        *tail = part;
        // The part is linked before its buffers are allocated, so freeing from head also covers it
        // when an allocation fails.
        tail = &part->next;
        part->header = copyText(text);
        part->bodyLength = static_cast<int32_t>(dataLength);
        if (dataLength) {
            part->body = static_cast<uint8_t*>(malloc(dataLength));
            if (part->body)
                memcpy(part->body, body.position(), dataLength);
        }
        if (!part->header || (dataLength && !part->body)) {
            r.fail();
            break;
        }
    }
    // Format errors and failed allocations both end up in the reader's state, so this one check
    // releases whatever had been built.
    if (!r.ok()) {
        freeWspMultipart(head);
        return nullptr;
    }
    return head;
}

void freeWspMultipart(KrtWspPart* parts)
{
    while (parts) {
        // Read before the part is freed. A null list is accepted and does nothing.
        KrtWspPart* next = parts->next;
        free(parts->header);
        free(parts->body);
        free(parts);
        parts = next;
    }
}

namespace {

    // Without a current stack the capability is 0, which connect refuses, and the session calls
    // below answer KRT_WSP_ERROR_FAILED.
    int32_t wspGetDefCapability() { return s_current ? s_current->defaultCapability() : 0; }
    int32_t wspConnect(const char* gateway, int32_t port, int32_t capability, int32_t value, const KrtWspCallbacks* callbacks,
        void* user, int32_t* session)
    {
        return s_current ? s_current->connect(gateway, port, capability, value, callbacks, user, session) : KRT_WSP_ERROR_FAILED;
    }
    int32_t wspMethodInvoke(int32_t session, uint16_t* tr, int32_t method, const char* url, const char* header,
        const uint8_t* body, int32_t length)
    {
        return s_current ? s_current->methodInvoke(session, tr, method, url, header, body, length) : KRT_WSP_ERROR_FAILED;
    }
    int32_t wspMethodAbort(int32_t session, int32_t tr) { return s_current ? s_current->methodAbort(session, tr) : KRT_WSP_ERROR_FAILED; }
    int32_t wspDisconnect(int32_t session) { return s_current ? s_current->disconnect(session) : KRT_WSP_ERROR_FAILED; }
    int32_t wspMethodResultRes(int32_t session, int32_t tr, int32_t value)
    {
        return s_current ? s_current->methodResultRes(session, tr, value) : KRT_WSP_ERROR_FAILED;
    }
    KrtWspPart* wspDecodeMultipart(const uint8_t* data, int32_t length)
    {
        // Decoding needs no stack, so it works without a current one. The sign is checked before
        // the cast, since a negative length would become a huge size_t.
        return length > 0 ? decodeWspMultipart(data, static_cast<size_t>(length)) : nullptr;
    }

    // Filled by position, so the order has to match the members of KrtWspService. The last entry
    // frees what the decode entry returns.
    const KrtWspService s_table = { wspGetDefCapability, wspConnect, wspMethodInvoke, wspMethodAbort, wspDisconnect,
        wspMethodResultRes, wspDecodeMultipart, freeWspMultipart };

} // namespace

const KrtWspService* SimWspStack::serviceTable() { return &s_table; }

} // namespace krtsim
