/*
 * Builds events and sets their type and target; both constructors stamp the creation time, which
 * initEvent leaves alone.
 */
#include "engine/dom/Event.h"

#include "engine/dom/Node.h"
#include "engine/wtf/CurrentTime.h"

namespace WebCore {

Event::Event()
    : m_createTime(currentTime())
{
}

Event::Event(const AtomicString& type, bool canBubble, bool cancelable)
    : m_type(type)
    , m_canBubble(canBubble)
    , m_cancelable(cancelable)
    , m_createTime(currentTime())
{
}

Event::~Event() = default;

void Event::initEvent(const AtomicString& type, bool canBubble, bool cancelable)
{
    // Type and flags steer a running dispatch, so a listener's attempt to change them midway is
    // ignored.
    if (isBeingDispatched())
        return;
    m_type = type;
    m_canBubble = canBubble;
    m_cancelable = cancelable;
}

void Event::setTarget(Node* target) { m_target = target; }

} // namespace WebCore
