#pragma once

#include "engine/wtf/FastMalloc.h"

namespace WebCore {

class Frame;
class Node;
class PlatformKeyboardEvent;

// Turns platform input into DOM events. Key events go to the focused node (or the body);
// pointer events need hit testing and come with the render step.
class EventHandler {
    WTF_MAKE_FAST_ALLOCATED;

public:
    explicit EventHandler(Frame*);

    // Sends keydown (and keypress for keys that type) or keyup; Tab moves the focus when no
    // handler took the key. Answers whether the page handled it.
    bool keyEvent(const PlatformKeyboardEvent&);
    Node* eventTargetNodeForKeyboard() const;

private:
    Frame* m_frame;
};

} // namespace WebCore
