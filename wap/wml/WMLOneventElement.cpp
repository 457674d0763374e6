/*
 * Compares the element's type with the incoming card event and, on a match, marks it handled and
 * starts the task among its children.
 */
#include "wap/wml/WMLOneventElement.h"

namespace WebCore {

bool WMLOneventElement::handleWMLEvent(int kind, bool flag, bool* handled)
{
    String type = getAttribute(String("type"));
    // The picked option's task runs as any task does.
    if (kind == WMLPickEvent && type == "onpick") {
        *handled = true;
        RefPtr<Node> protect(this);
        dispatchWMLEventToChildren(this, WMLEnterCardEvent, true, handled);
        return true;
    }
    if (*handled)
        return false;
    // For card entry, flag is true going forward and false going back.
    bool enter = kind == WMLEnterCardEvent && ((flag && type == "onenterforward") || (!flag && type == "onenterbackward"));
    bool timer = kind == WMLTimerEvent && type == "ontimer";
    if (!enter && !timer)
        return false;
    *handled = true;
    RefPtr<Node> protect(this);
    // A timer's task is started as if by a forward entry.
    dispatchWMLEventToChildren(this, WMLEnterCardEvent, enter ? flag : true, handled);
    return true;
}

} // namespace WebCore
