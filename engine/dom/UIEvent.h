/*
 * Adds to Event an integer detail, set at construction with no setter; the default constructor,
 * open to subclasses, leaves it 0. The isUIEvent override lets holders of a plain Event tell this
 * kind apart.
 */
#pragma once

#include "engine/dom/Event.h"

namespace WebCore {

class DOMWindow;

class UIEvent : public Event {
public:
    static PassRefPtr<UIEvent> create(const AtomicString& type, bool canBubble, bool cancelable, int detail = 0) { return adoptRef(new UIEvent(type, canBubble, cancelable, detail)); }
    int detail() const { return m_detail; }
    bool isUIEvent() const override { return true; }

protected:
    UIEvent() = default;
    UIEvent(const AtomicString& type, bool canBubble, bool cancelable, int detail)
        : Event(type, canBubble, cancelable)
        , m_detail(detail)
    {
    }

private:
    int m_detail { 0 };
};

} // namespace WebCore
