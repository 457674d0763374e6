#pragma once

#include "engine/rendering/HitTestResult.h"
#include "memory/PlatformAllocator.h"
#include "qvb/WebControl.h"

namespace WebControl {

// What a hit test found under a point, with the wrappers the host asks for by key.
class WebElementPropertyMap : public IPropertyMap, public WMM::PlatformAllocator {
public:
    explicit WebElementPropertyMap(const WebCore::HitTestResult&);

    void release() override { delete this; }
    int32_t getValue(int32_t key, IUnknown** out) override;

private:
    WebCore::HitTestResult m_result;
};

} // namespace WebControl
