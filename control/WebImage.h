#pragma once

#include "engine/rendering/HitTestResult.h"
#include "memory/PlatformAllocator.h"
#include "qvb/WebControl.h"

namespace WebCore {
class CachedImage;
} // namespace WebCore

namespace WebControl {

// The image under a hit: its address, encoded bytes, format, place and size.
class WebImage : public IImage, public WMM::PlatformAllocator {
public:
    explicit WebImage(const WebCore::HitTestResult&);

    void release() override { delete this; }
    int32_t getCodecType(int32_t* out) override;
    int32_t getURL(char* buffer, int32_t size) override;
    int32_t getRawData(char* buffer, int32_t size) override;
    int32_t getRawDataSize(int32_t* out) override;
    int32_t getImageRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height) override;
    int32_t getImageSize(int32_t* width, int32_t* height) override;

    // The host's code of a platform image type.
    static int32_t codecCode(int platformType);

private:
    WebCore::CachedImage* cachedImage() const;
    int32_t missing() const;

    WebCore::HitTestResult m_result;
};

} // namespace WebControl
