#pragma once

#include "memory/PlatformAllocator.h"
#include "qvb/WebControl.h"

namespace WebCore {
class CachedImage;
class HTMLImageElement;
} // namespace WebCore

namespace WebControl {

class WebControl;

// The image viewer: the page's images with their encoded bytes, in frame and document order,
// the memory test for decoding one, and scrolling to one.
class WebControlIView final : public IImageViewer, public WMM::PlatformAllocator {
public:
    explicit WebControlIView(WebControl*);

    void release() override { delete this; }
    int32_t getImageList(int32_t checkOnly, ImageRecord*** list, int32_t* count) override;
    void showImageByName(const char* address) override;
    int32_t getLoadedImageCount(int32_t* count) override;
    int32_t canDecodeImage(const uint8_t* data, int32_t length) override;

    // The codec name of a platform image type; "dat" for a type without one.
    static const char* codecName(int platformType);

private:
    // The image a listed record would describe, or null when the image is not listed.
    static WebCore::CachedImage* listableImage(WebCore::HTMLImageElement*);
    static ImageRecord* createRecord(WebCore::HTMLImageElement*, WebCore::CachedImage*);

    WebControl* m_control;
};

} // namespace WebControl
