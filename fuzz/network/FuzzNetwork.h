// The network fuzz targets' session: the simulated platform with the module attached, request
// manager clients over a direct and a proxied account, and a scripted HTTP stack in place of the
// simulated one, so that a target hands the request manager any response the way the stack
// would (status, header lines, body chunks), split where the input says.
#pragma once

#include "krt/KrtHttpService.h"
#include "network/RequestMgr/QVBRm.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace netfuzz {

// One transaction the scripted stack was asked for.
struct Transaction {
    int32_t id = 0;
    std::string url;
    std::string header;
    KrtHttpCallbacks callbacks {};
    void* user = nullptr;
    // Closed: the module aborted it or its last indication was made; `closed` is still due
    // when reported is false.
    bool closed = false;
    bool reported = false;
};

// What a request received through its callbacks.
struct Outcome {
    int headers = 0;
    std::string header;
    std::string body;
    bool last = false;
    int error = -1;
    // The password continuation of an authentication question, answered later from the loop.
    QVBRmPasswordContinuation answer = nullptr;
    // The header or the first content callback pauses the request (kept in `paused` until
    // resumed from the loop).
    bool pauseInHeader = false;
    bool pauseInContent = false;
    int32_t paused = 0;
    bool done() const { return last || error >= 0; }
};

class Session {
public:
    // The session of this process, made on first use.
    static Session& get();

    // Client over the direct account, and over an account with the proxy "proxy.test:8080".
    int32_t client(bool proxied) const { return proxied ? m_proxied : m_direct; }

    // Queues a GET (with the header lines given) with recording callbacks and runs the loop until it is finished, handed to
    // the stack or the virtual time is up. Returns the request id, or -1.
    int32_t request(int32_t client, const std::string& url, uint8_t cacheMode = QVB_RM_CACHE_NORMAL,
        const std::string& header = std::string());
    Outcome& outcome() { return m_outcome; }

    // Answers an open authentication question with the user id and password and runs the
    // loop; false when none was asked.
    bool answerChallenge(int32_t client, int32_t reqId, const char* userId, const char* password);

    // The newest transaction still open, or null (valid until the next call of the session).
    Transaction* open();
    // Indications of the stack for a transaction id, each followed by a turn of the loop. A
    // response with a body is a whole response; without one, chunks and their end follow.
    void respond(int32_t id, int32_t httpStatus, const std::string& header, const std::string* body);
    void chunk(int32_t id, const std::string& data);
    void endChunks(int32_t id);
    void abort(int32_t id, int32_t error);

    // Resumes the request a callback paused, if any, and runs the loop.
    void resume(int32_t client);

    // Runs the loop for up to the given virtual time, or until nothing is left to do.
    void run(int milliseconds);
    // Stops what the input left running: the request, every open transaction, queued events.
    void settle(int32_t client, int32_t reqId);

    // Empties the module-wide credential table and its files: what one input stored must not
    // change the next.
    void resetAuth();

    // Files of the platform's sandbox at a platform path ("/User/...").
    void writeFile(const std::string& path, const std::string& bytes);
    void removeTree(const std::string& path);

    std::vector<Transaction>& transactions() { return m_transactions; }

private:
    Session();
    void reportClosed();

    int32_t m_direct = -1;
    int32_t m_proxied = -1;
    Outcome m_outcome;
    std::vector<Transaction> m_transactions;
};

// The parts of an input separated by NUL bytes; missing parts are empty.
std::vector<std::string> splitParts(const uint8_t* data, size_t size, size_t count);

// The stack's one-byte status for an HTTP status.
int32_t stackStatus(int32_t httpStatus);

} // namespace netfuzz
