#pragma once

#include "engine/page/ScheduledAction.h"
#include "engine/wtf/HashMap.h"
#include "engine/wtf/OwnPtr.h"
#include "engine/wtf/RefCounted.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

class DOMTimer;
class Frame;

// The window of a frame as pages see it; here its timers. A new document starts with none.
class DOMWindow : public RefCounted<DOMWindow> {
public:
    // Timers nested deeper than this run no sooner than minimumInterval.
    static constexpr int maximumTimerNestingLevel = 5;
    static constexpr double minimumInterval = 0.010;

    static PassRefPtr<DOMWindow> create(Frame* frame) { return adoptRef(new DOMWindow(frame)); }
    ~DOMWindow();

    Frame* frame() const { return m_frame; }
    void disconnectFrame();

    // Starts a timer; answers its id (never 0).
    int installTimeout(OwnPtr<ScheduledAction>, int timeoutMilliseconds, bool singleShot);
    void removeTimeout(int timeoutId);
    void clearTimers();
    unsigned timerCount() const { return static_cast<unsigned>(m_timers.size()); }
    void timerFired(DOMTimer*);

private:
    explicit DOMWindow(Frame*);

    Frame* m_frame;
    HashMap<int, DOMTimer*> m_timers;
    int m_lastTimeoutId { 0 };
    int m_timerNestingLevel { 0 };
};

} // namespace WebCore
