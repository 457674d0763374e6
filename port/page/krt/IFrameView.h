#pragma once

#include "engine/page/FrameView.h"

namespace WebCore {

// The view the browser control makes for a child frame whose owner is an iframe.
class IFrameView final : public FrameView {
public:
    explicit IFrameView(Frame* frame)
        : FrameView(frame)
    {
    }
    bool isIFrameView() const override { return true; }
};

} // namespace WebCore
