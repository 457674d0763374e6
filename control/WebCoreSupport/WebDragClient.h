/*
 * Turns drags down by answering both action masks with None, whatever the point, and deletes
 * itself when the drag controller goes, so it has to be made with new.
 */
#pragma once

#include "engine/page/DragClient.h"
#include "memory/CObjectBase.h"

namespace WebControl {

// No drag and drop.
class WebDragClient final : public WebCore::DragClient, public WMM::CObjectBase {
public:
    void dragControllerDestroyed() override { delete this; }
    WebCore::DragDestinationAction actionMaskForDrag() override { return WebCore::DragDestinationActionNone; }
    WebCore::DragSourceAction dragSourceActionMaskForPoint(const WebCore::IntPoint&) override { return WebCore::DragSourceActionNone; }

private:
    ~WebDragClient() override = default;
};

} // namespace WebControl
