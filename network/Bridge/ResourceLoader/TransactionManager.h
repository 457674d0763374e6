#pragma once

#include "engine/platform/Timer.h"
#include "engine/wtf/Vector.h"

#include <cstdint>

namespace WebCore {

class BaseTransaction;

// Turns transactions into request-manager requests: the request description and callbacks,
// POST bodies in chunks, the header block and body of the answer, data: and about:blank
// answered here, and a queue retried from a timer while the request manager is full.
class TransactionManager {
public:
    static TransactionManager* instance();
    static void releaseInstance();

    // True when the transaction was requested or queued; false when it was refused.
    static bool enqueueOrRequest(BaseTransaction*);
    // Takes a queued transaction out of the queue, or stops its running request.
    static void cancel(BaseTransaction*);

    // Bytes of a POST body sent in one piece at most.
    static constexpr int32_t bodyChunkSize = 0x80000;
    // The type a body sniffs as (from at most its first 64 bytes), or null when nothing matches.
    static const char* sniffMimeType(const unsigned char*, int32_t length);

    // The retry interval now (seconds) and the transactions waiting.
    double retryInterval() const { return m_interval; }
    size_t queuedCount() const { return m_queue.size(); }

private:
    TransactionManager();
    bool request(BaseTransaction*, uint8_t& result);
    void append(BaseTransaction*);
    bool remove(BaseTransaction*);
    void retryTimerFired(Timer<TransactionManager>*);
    static bool answersLocally(BaseTransaction*);
    static void answerLocally(BaseTransaction*);

    Vector<BaseTransaction*> m_queue;
    Timer<TransactionManager> m_timer;
    double m_interval { 0.05 };
};

} // namespace WebCore
