#pragma once

namespace WebCore {

class Image;

// Told about an image's drawing and animation (the cached image that owns it, in a page).
class ImageObserver {
public:
    virtual ~ImageObserver() = default;
    virtual void decodedSizeChanged(const Image*, int delta) = 0;
    virtual void didDraw(const Image*) = 0;
    virtual bool shouldPauseAnimation(const Image*) = 0;
    // The image moved to its next frame and should be drawn again.
    virtual void animationAdvanced(const Image*) = 0;
};

} // namespace WebCore
