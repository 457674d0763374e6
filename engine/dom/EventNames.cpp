/*
 * Creates the shared names on first use and then returns that same object.
 */
#include "engine/dom/EventNames.h"

namespace WebCore {

const EventNames& eventNames()
{
    static const EventNames* names = [] {
        WTF::ProcessWideAllocationScope scope;
        return new EventNames;
    }();
    return *names;
}

} // namespace WebCore
