#pragma once

#include "engine/wtf/FastMalloc.h"

namespace WebCore {

class Frame;

// What a window timer does when it fires (the script bindings run code here).
class ScheduledAction {
    WTF_MAKE_FAST_ALLOCATED;

public:
    virtual ~ScheduledAction() = default;
    virtual void execute(Frame*) = 0;
};

} // namespace WebCore
