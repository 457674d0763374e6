/*
 * Ties a platform timer to a script action; firing goes to the window, which calls runAction back
 * once its own bookkeeping is ready.
 */
#pragma once

#include "engine/page/ScheduledAction.h"
#include "engine/platform/Timer.h"
#include "engine/wtf/OwnPtr.h"

namespace WebCore {

class DOMWindow;
class Frame;

// One setTimeout or setInterval of a window.
class DOMTimer : public TimerBase {
public:
    DOMTimer(DOMWindow*, int timeoutId, int nestingLevel, OwnPtr<ScheduledAction>);
    int timeoutId() const { return m_timeoutId; }
    int nestingLevel() const { return m_nestingLevel; }
    void runAction(Frame* frame) { m_action->execute(frame); }

private:
    void fired() override;

    // Not owned; the window deletes its registered timers before it goes away.
    DOMWindow* m_window;
    int m_timeoutId;
    int m_nestingLevel;
    OwnPtr<ScheduledAction> m_action;
};

} // namespace WebCore
