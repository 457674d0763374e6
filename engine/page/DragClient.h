/*
 * Lets a host limit and observe drags, with separate action masks for the source and the
 * destination. Until overridden, both mask queries answer none and the other hooks with a body do
 * nothing.
 */
#pragma once

#include "engine/platform/KURL.h"
#include "engine/platform/graphics/IntPoint.h"

namespace WebCore {

class Frame;

// Single bits that combine into a mask; Any is their sum, 1 + 2 + 4 = 7. Combining two values
// gives an integer, so returning one as this type needs a cast.
enum DragDestinationAction { DragDestinationActionNone = 0,
    DragDestinationActionDHTML = 1,
    DragDestinationActionEdit = 2,
    DragDestinationActionLoad = 4,
    DragDestinationActionAny = 7 };
enum DragSourceAction { DragSourceActionNone = 0,
    DragSourceActionDHTML = 1,
    DragSourceActionImage = 2,
    DragSourceActionLink = 4,
    DragSourceActionSelection = 8,
    DragSourceActionAny = 15 };

class DragClient {
public:
    virtual void dragControllerDestroyed() = 0;

    virtual void willPerformDragDestinationAction(DragDestinationAction) { }
    virtual void willPerformDragSourceAction(DragSourceAction, const IntPoint&) { }
    virtual DragDestinationAction actionMaskForDrag() { return DragDestinationActionNone; }
    virtual DragSourceAction dragSourceActionMaskForPoint(const IntPoint&) { return DragSourceActionNone; }
    virtual void startDrag(const IntPoint& /*dragImageOrigin*/, const IntPoint& /*eventPos*/, Frame*, bool /*linkDrag*/) { }

protected:
    virtual ~DragClient() = default;
};

} // namespace WebCore
