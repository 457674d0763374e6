/*
 * Defines the base of the DOM events: a reference-counted record of what happened plus the state
 * of its dispatch. Node::dispatchEvent sets the target, phase and current target as it walks the
 * tree, and listeners answer through stopPropagation and preventDefault. The dispatcher reads
 * these flags between steps to decide how far to go and whether default handlers run.
 */
#pragma once

#include "engine/wtf/AtomicString.h"
#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/RefCounted.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

class Node;

class Event : public RefCounted<Event> {
public:
    // Values start at 1 because phase 0 means that no dispatch is running.
    enum PhaseType { CAPTURING_PHASE = 1,
        AT_TARGET = 2,
        BUBBLING_PHASE = 3 };

    static PassRefPtr<Event> create(const AtomicString& type, bool canBubble, bool cancelable) { return adoptRef(new Event(type, canBubble, cancelable)); }
    virtual ~Event();

    void initEvent(const AtomicString& type, bool canBubble, bool cancelable);
    const AtomicString& type() const { return m_type; }
    Node* target() const { return m_target.get(); }
    void setTarget(Node*);
    Node* currentTarget() const { return m_currentTarget; }
    void setCurrentTarget(Node* node) { m_currentTarget = node; }
    unsigned short eventPhase() const { return m_eventPhase; }
    void setEventPhase(unsigned short phase) { m_eventPhase = phase; }
    bool bubbles() const { return m_canBubble; }
    bool cancelable() const { return m_cancelable; }
    double timeStamp() const { return m_createTime; }

    void stopPropagation() { m_propagationStopped = true; }
    bool propagationStopped() const { return m_propagationStopped; }
    void preventDefault()
    {
        // On an event that is not cancelable the request is silently ignored.
        if (m_cancelable)
            m_defaultPrevented = true;
    }
    bool defaultPrevented() const { return m_defaultPrevented; }
    // Unlike preventDefault, this writes the flag without looking at m_cancelable, and can also
    // clear it.
    void setDefaultPrevented(bool prevented) { m_defaultPrevented = prevented; }
    // Set by a default event handler that acted on the event, so outer ones leave it.
    bool defaultHandled() const { return m_defaultHandled; }
    void setDefaultHandled() { m_defaultHandled = true; }
    // Derived from the phase, so it turns false as soon as the dispatcher resets the phase to 0,
    // which is before the default handlers run.
    bool isBeingDispatched() const { return m_eventPhase; }

    virtual bool isUIEvent() const { return false; }
    virtual bool isMouseEvent() const { return false; }
    virtual bool isKeyboardEvent() const { return false; }

    // The event that caused this one (the click behind a DOMActivate or submit).
    Event* underlyingEvent() const { return m_underlyingEvent.get(); }
    void setUnderlyingEvent(PassRefPtr<Event> event) { m_underlyingEvent = event; }

protected:
    // Leaves the type unset; dispatchEvent refuses an event with an empty type, so initEvent has
    // to come first.
    Event();
    Event(const AtomicString& type, bool canBubble, bool cancelable);

private:
    AtomicString m_type;
    bool m_canBubble { false };
    bool m_cancelable { false };
    bool m_propagationStopped { false };
    bool m_defaultPrevented { false };
    bool m_defaultHandled { false };
    unsigned short m_eventPhase { 0 };
    // Not owned. The dispatcher keeps the nodes on the path alive and sets this back to null after
    // the last listener.
    Node* m_currentTarget { nullptr };
    // Owned, so the target outlives its removal from the tree for as long as the event is held.
    RefPtr<Node> m_target;
    double m_createTime { 0 };
    RefPtr<Event> m_underlyingEvent;
};

} // namespace WebCore
