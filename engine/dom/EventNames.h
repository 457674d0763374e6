/*
 * Keeps the event type names in one list and turns it into a class with one ready-made
 * AtomicString for each, reached through eventNames().
 */
#pragma once

#include "engine/wtf/AtomicString.h"

namespace WebCore {

// To add an event type, add it here; the class member follows from the list.
#define DOM_EVENT_NAMES_FOR_EACH(macro)                                                                                             \
    macro(abort) macro(beforeunload) macro(blur) macro(change) macro(click) macro(contextmenu) macro(dblclick)                      \
        macro(DOMActivate) macro(DOMFocusIn) macro(DOMFocusOut) macro(DOMContentLoaded) macro(DOMNodeInserted)                      \
            macro(DOMNodeRemoved) macro(DOMSubtreeModified) macro(error) macro(focus) macro(input) macro(keydown)                   \
                macro(keypress) macro(keyup) macro(load) macro(mousedown) macro(mousemove) macro(mouseout) macro(mouseover)         \
                    macro(mouseup) macro(mousewheel) macro(readystatechange) macro(reset) macro(resize) macro(scroll) macro(select) \
                        macro(submit) macro(textInput) macro(unload)

// The event type names, shared.
class EventNames {
public:
// Pastes the name into a member and quotes it as the value: click becomes AtomicString clickEvent
// { "click" }. Case is kept, as in DOMActivateEvent.
#define DOM_EVENT_NAMES_DECLARE(name) AtomicString name##Event { #name };
    DOM_EVENT_NAMES_FOR_EACH(DOM_EVENT_NAMES_DECLARE)
#undef DOM_EVENT_NAMES_DECLARE
};

const EventNames& eventNames();

} // namespace WebCore
