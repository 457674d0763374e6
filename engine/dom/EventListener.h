#pragma once

#include "engine/wtf/RefCounted.h"

namespace WebCore {

class Event;

// Receives the events it is registered for.
class EventListener : public RefCounted<EventListener> {
public:
    virtual ~EventListener() = default;
    virtual void handleEvent(Event*, bool isWindowEvent = false) = 0;
};

} // namespace WebCore
