#pragma once

#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/RefPtr.h"

namespace WebCore {

class Frame;
class KeyboardEvent;
class Node;
class Page;

enum FocusDirection { FocusDirectionForward = 0,
    FocusDirectionBackward = 1 };

// Which frame has the focus and how focus moves between elements.
class FocusController {
    WTF_MAKE_FAST_ALLOCATED;

public:
    explicit FocusController(Page*);

    void setFocusedFrame(Frame*);
    Frame* focusedFrame() const { return m_focusedFrame.get(); }
    Frame* focusedOrMainFrame() const;
    // Moves to the next (or previous) focusable element of the focused frame's document;
    // past the last one the chrome may take the focus. False when nothing took it.
    bool advanceFocus(FocusDirection, KeyboardEvent* = nullptr);
    void setActive(bool active) { m_isActive = active; }
    bool isActive() const { return m_isActive; }

private:
    Page* m_page;
    RefPtr<Frame> m_focusedFrame;
    bool m_isActive { true };
};

} // namespace WebCore
