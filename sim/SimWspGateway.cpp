/*
 * Carries method calls as WSP datagrams over one non-blocking UDP socket and reports the outcome
 * through the session's callbacks. methodInvoke() encodes and sends a request and files it in
 * m_pending under its TID; receive() matches replies to that entry, and expire() gives up on
 * entries that waited too long. Callbacks run only from process(), never inside connect() or
 * methodInvoke(), so the owner has to call process() regularly, guided by timeoutMs(). An answered
 * transaction keeps its TID until methodResultRes(), methodAbort() or disconnect() removes it.
 */
#include "sim/SimWspGateway.h"

#include "sim/SimWspStack.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

namespace krtsim {

namespace {

    // PDU type codes, found in the second byte of a datagram after the TID. The Get and Post codes
    // are also the method values that methodInvoke() accepts.
    enum : uint8_t { PduReply = 0x04,
        PduGet = 0x40,
        PduPost = 0x60 };

    // Writes seven bits per byte, highest group first, with the top bit set on all but the last
    // byte. 300 splits into 0x2C and 2, collected low group first, and goes out reversed as 0x82
    // 0x2C. Zero still produces one byte.
    void putUintvar(std::vector<uint8_t>& out, uint32_t value)
    {
        uint8_t bytes[5];
        int n = 0;
        do {
            bytes[n++] = value & 0x7F;
            value >>= 7;
        } while (value && n < 5);
        for (int i = n - 1; i >= 0; --i)
            out.push_back(static_cast<uint8_t>(bytes[i] | (i ? 0x80 : 0)));
    }

    // Reads the same form and leaves p after the bytes consumed, also on failure. It fails when
    // the data ends, or five bytes pass, before a byte with a clear top bit.
    bool getUintvar(const uint8_t*& p, const uint8_t* end, uint32_t& value)
    {
        value = 0;
        for (int i = 0; i < 5 && p < end; ++i) {
            uint8_t b = *p++;
            value = (value << 7) | (b & 0x7F);
            if (!(b & 0x80))
                return true;
        }
        return false;
    }

    // A Text-string of the WSP encoding: a value starting with a byte of 128 or more is quoted.
    void putText(std::vector<uint8_t>& out, const std::string& text)
    {
        if (!text.empty() && static_cast<uint8_t>(text[0]) >= 0x80)
            out.push_back(0x7F);
        for (char c : text) {
            // Control characters are left out, so a zero byte inside the text cannot end the
            // string early and no line break gets through.
            if (static_cast<uint8_t>(c) >= 0x20)
                out.push_back(static_cast<uint8_t>(c));
        }
        out.push_back(0);
    }

    std::string trim(const std::string& s)
    {
        size_t a = s.find_first_not_of(" \t");
        size_t b = s.find_last_not_of(" \t");
        return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
    }

} // namespace

SimWspGateway::SimWspGateway(const std::string& host, int port)
    : m_host(host)
    , m_port(port)
{
    // Non-blocking, because receive() reads until the socket has nothing more and must not stall
    // the loop there.
    m_socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return;
    sockaddr_in local {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sockaddr_in peer {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    // Binding without a port lets the system choose one on the loopback interface. The host must
    // be a numeric IPv4 address, since inet_pton resolves no names. Connecting a UDP socket fixes
    // the peer, so send() needs no address and datagrams from other senders are not delivered. A
    // failure in any step leaves m_socket at -1, which ready() reports.
    if (bind(m_socket, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0
        || inet_pton(AF_INET, host.c_str(), &peer.sin_addr) != 1
        || ::connect(m_socket, reinterpret_cast<sockaddr*>(&peer), sizeof peer) != 0) {
        close(m_socket);
        m_socket = -1;
    }
}

SimWspGateway::~SimWspGateway()
{
    if (m_socket >= 0)
        close(m_socket);
}

// Both PDUs start with TID, type and URL length. A Get continues with the URL and the headers,
// which run to the end of the datagram; a Post adds a headers length before the URL, because its
// body follows the headers. A Get with a 20-byte URL begins with the TID, 0x40 and 0x14. The body
// is ignored for a Get.
std::vector<uint8_t> SimWspGateway::encodeRequest(uint8_t tid, int32_t method, const std::string& url,
    const std::string& header, const uint8_t* body, size_t bodyLength)
{
    std::vector<uint8_t> headers;
    std::string contentType = "application/x-www-form-urlencoded";
    size_t start = 0;
    while (start < header.size()) {
        size_t end = header.find('\n', start);
        if (end == std::string::npos)
            end = header.size();
        std::string line = header.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t colon = line.find(':');
        // A line without a colon, or with nothing before it, is not a header and is skipped.
        if (colon == std::string::npos || colon == 0)
            continue;
        std::string name = trim(line.substr(0, colon));
        std::string value = trim(line.substr(colon + 1));
        // The gateway speaks HTTP to the origin itself: hop-by-hop lines stay on this side.
        static const char* const dropped[] = { "Host", "Connection", "Keep-Alive", "Content-Length",
            "Transfer-Encoding", "TE", "Upgrade" };
        bool drop = false;
        for (const char* d : dropped)
            drop = drop || strcasecmp(name.c_str(), d) == 0;
        // The content type has a fixed place of its own at the start of a Post's headers, so it is
        // held back here. The last such line wins, and a Get does not send it.
        if (strcasecmp(name.c_str(), "Content-Type") == 0) {
            contentType = value;
            drop = true;
        }
        // In WSP a header name starting with a byte outside printable ASCII would be read as a
        // numeric code or a code page shift, not as text.
        if (drop || name.empty() || static_cast<uint8_t>(name[0]) < 0x20 || static_cast<uint8_t>(name[0]) >= 0x7F)
            continue;
        // Application-header: Token-text name, Text-string value.
        putText(headers, name);
        putText(headers, value);
    }
    std::vector<uint8_t> pdu;
    pdu.push_back(tid);
    if (method == PduPost) {
        pdu.push_back(PduPost);
        std::vector<uint8_t> typed;
        putText(typed, contentType);
        typed.insert(typed.end(), headers.begin(), headers.end());
        putUintvar(pdu, static_cast<uint32_t>(url.size()));
        // This length covers the content type as well as the headers after it.
        putUintvar(pdu, static_cast<uint32_t>(typed.size()));
        pdu.insert(pdu.end(), url.begin(), url.end());
        pdu.insert(pdu.end(), typed.begin(), typed.end());
        if (body && bodyLength)
            pdu.insert(pdu.end(), body, body + bodyLength);
        return pdu;
    }
    pdu.push_back(PduGet);
    putUintvar(pdu, static_cast<uint32_t>(url.size()));
    pdu.insert(pdu.end(), url.begin(), url.end());
    pdu.insert(pdu.end(), headers.begin(), headers.end());
    return pdu;
}

bool SimWspGateway::decodeReply(const uint8_t* data, size_t length, uint8_t& tid, int32_t& status, std::string& header,
    std::vector<uint8_t>& body)
{
    // Four bytes are the minimum: TID, type, status and at least one byte of headers length.
    if (!data || length < 4 || data[1] != PduReply)
        return false;
    tid = data[0];
    // Passed on as received, in WSP's own encoding and not as an HTTP number.
    status = data[2];
    const uint8_t* p = data + 3;
    const uint8_t* end = data + length;
    uint32_t headersLength = 0;
    // A reply must carry at least a content type, so zero is refused. The comparison with the
    // remaining bytes comes before any pointer is moved by this length.
    if (!getUintvar(p, end, headersLength) || headersLength == 0 || headersLength > static_cast<size_t>(end - p))
        return false;
    const uint8_t* headers = p;
    const uint8_t* content = p + headersLength;
    size_t contentLength = static_cast<size_t>(end - content);
    // The reply's content type and headers have the form of one multipart part's: decode them
    // as a one-part body.
    std::vector<uint8_t> single;
    // The prefix gives the number of parts, the headers length and the data length: 12 bytes of
    // headers and 100 of content yield 0x01 0x0C 0x64.
    putUintvar(single, 1);
    putUintvar(single, headersLength);
    putUintvar(single, static_cast<uint32_t>(contentLength));
    single.insert(single.end(), headers, headers + headersLength);
    single.insert(single.end(), content, end);
    KrtWspPart* part = decodeWspMultipart(single.data(), single.size());
    if (!part)
        return false;
    // Copied out before freeWspMultipart() releases the part that owns the text.
    header = part->header ? part->header : "";
    body.assign(content, end);
    freeWspMultipart(part);
    return true;
}

int32_t SimWspGateway::connect(int32_t capability, const KrtWspCallbacks* callbacks, void* user, int32_t* session)
{
    if (!callbacks || !session || !capability)
        return KRT_WSP_ERROR_BAD_ARGUMENT;
    if (m_socket < 0)
        return KRT_WSP_ERROR_FAILED;
    int32_t id = m_nextSession++;
    // The callback table is copied, so the caller's structure need not outlive this call.
    m_sessions[id] = Session { *callbacks, user };
    *session = id;
    // Queued so that the caller has its session id before the confirmation arrives. The session is
    // looked up again by id when it runs, as it may have been disconnected by then.
    m_indications.push_back([this, id] {
        auto found = m_sessions.find(id);
        if (found != m_sessions.end() && found->second.callbacks.connectConfirm)
            found->second.callbacks.connectConfirm(id, "", 0, found->second.user);
    });
    return KRT_WSP_OK;
}

int32_t SimWspGateway::methodInvoke(int32_t session, uint16_t* transaction, int32_t method, const char* url,
    const char* header, const uint8_t* body, int32_t bodyLength)
{
    if (!m_sessions.count(session))
        return KRT_WSP_ERROR_NO_SESSION;
    if (!transaction || !url || bodyLength < 0 || (bodyLength && !body) || (method != PduGet && method != PduPost))
        return KRT_WSP_ERROR_BAD_ARGUMENT;
    // TIDs 1 to 255 are usable, and answered transactions not yet acknowledged occupy theirs too.
    // This limit guarantees that the search below finds a free one.
    if (m_pending.size() >= 255)
        return KRT_WSP_ERROR_BUSY;
    uint8_t tid = m_nextTid;
    // Continues after the last TID used and wraps at 255: the next value, 0, is skipped, and if 1
    // is still pending the result is 2.
    do
        tid = static_cast<uint8_t>(tid + 1);
    while (!tid || m_pending.count(tid));
    m_nextTid = tid;
    std::vector<uint8_t> pdu = encodeRequest(tid, method, url, header ? header : "", body, static_cast<size_t>(bodyLength));
    // The entry is filed only after a complete send, so a failed one leaves nothing to expire.
    if (send(m_socket, pdu.data(), pdu.size(), 0) != static_cast<ssize_t>(pdu.size()))
        return KRT_WSP_ERROR_FAILED;
    m_pending[tid] = Pending { session, false, std::chrono::steady_clock::now() };
    *transaction = tid;
    m_indications.push_back([this, session, tid] {
        auto s = m_sessions.find(session);
        // Skipped when the transaction was aborted before process() got to it.
        if (s != m_sessions.end() && m_pending.count(tid) && s->second.callbacks.invokeConfirm)
            s->second.callbacks.invokeConfirm(session, tid, s->second.user);
    });
    return KRT_WSP_OK;
}

int32_t SimWspGateway::methodAbort(int32_t session, int32_t transaction)
{
    if (!m_sessions.count(session))
        return KRT_WSP_ERROR_NO_SESSION;
    auto found = m_pending.find(static_cast<uint16_t>(transaction));
    // A transaction can be aborted only through the session that started it. Nothing is sent to
    // the gateway.
    if (transaction <= 0 || found == m_pending.end() || found->second.session != session)
        return KRT_WSP_ERROR_UNKNOWN_TRANSACTION;
    // A late reply for this TID is dropped in receive().
    m_pending.erase(found);
    return KRT_WSP_OK;
}

int32_t SimWspGateway::disconnect(int32_t session)
{
    if (!m_sessions.erase(session))
        return KRT_WSP_ERROR_NO_SESSION;
    // The session's transactions vanish without a methodAbort callback, and confirmations still
    // queued for it find no session and do nothing.
    for (auto it = m_pending.begin(); it != m_pending.end();)
        it = it->second.session == session ? m_pending.erase(it) : std::next(it);
    return KRT_WSP_OK;
}

int32_t SimWspGateway::methodResultRes(int32_t session, int32_t transaction, int32_t)
{
    auto found = m_pending.find(static_cast<uint16_t>(transaction));
    if (!m_sessions.count(session))
        return KRT_WSP_ERROR_NO_SESSION;
    // Only an answered transaction can be acknowledged; a request still waiting keeps its entry so
    // that its reply can be matched.
    if (transaction <= 0 || found == m_pending.end() || !found->second.answered)
        return KRT_WSP_ERROR_UNKNOWN_TRANSACTION;
    m_pending.erase(found);
    return KRT_WSP_OK;
}

void SimWspGateway::receive()
{
    if (m_socket < 0)
        return;
    // Large enough for the biggest UDP datagram, so recv() does not cut a reply short.
    std::vector<uint8_t> buffer(65536);
    for (;;) {
        ssize_t n = recv(m_socket, buffer.data(), buffer.size(), 0);
        if (n <= 0)
            return;
        uint8_t tid = 0;
        int32_t status = 0;
        std::string header;
        std::vector<uint8_t> body;
        if (!decodeReply(buffer.data(), static_cast<size_t>(n), tid, status, header, body))
            continue;
        auto found = m_pending.find(tid);
        // Drops replies to aborted or expired requests, and duplicates of a reply already handed
        // on.
        if (found == m_pending.end() || found->second.answered)
            continue;
        // Set before the callback, which may call methodResultRes() at once and needs the
        // transaction marked as answered.
        found->second.answered = true;
        int32_t session = found->second.session;
        auto s = m_sessions.find(session);
        if (s == m_sessions.end())
            continue;
        // A copy, because the callback may disconnect and so erase the session. The header and
        // body pointers it receives are valid only until it returns.
        Session record = s->second;
        if (record.callbacks.methodResult)
            record.callbacks.methodResult(session, tid, status, header.c_str(), body.empty() ? nullptr : body.data(),
                static_cast<int32_t>(body.size()), record.user);
    }
}

void SimWspGateway::expire()
{
    auto now = std::chrono::steady_clock::now();
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        if (it->second.answered || now - it->second.sent < m_replyTimeout) {
            ++it;
            continue;
        }
        int32_t session = it->second.session;
        uint16_t tid = it->first;
        // Removed before the callback so that the TID is free again and a new request can be made
        // from inside it. With a timeout of 20 seconds, a request expires once exactly 20 have
        // passed.
        it = m_pending.erase(it);
        auto s = m_sessions.find(session);
        if (s != m_sessions.end() && s->second.callbacks.methodAbort) {
            Session record = s->second;
            record.callbacks.methodAbort(session, tid, KRT_WTP_NO_RESPONSE, record.user);
            // Entries that are also overdue are handled by the next process() call.
            return; // the callback may have changed the pending list
        }
    }
}

// Returns 0 when confirmations can run at once, a short interval while a reply is outstanding, so
// that both its arrival and its timeout are noticed, and -1 when there is nothing to wait for.
// Answered transactions do not count, as they wait for the session's owner and not for the
// network.
int SimWspGateway::timeoutMs() const
{
    if (!m_indications.empty())
        return 0;
    for (auto& pending : m_pending) {
        if (!pending.second.answered)
            return 2;
    }
    return -1;
}

void SimWspGateway::process()
{
    std::deque<std::function<void()>> due;
    // The queue is swapped out first, so confirmations added by these callbacks wait for the next
    // call and the loop stays finite.
    due.swap(m_indications);
    for (auto& indication : due)
        indication();
    // Reading comes before expiring, so a reply already in the socket still counts even if its
    // time has just run out.
    receive();
    expire();
}

bool SimWspGateway::busy() const
{
    return timeoutMs() >= 0;
}

} // namespace krtsim
