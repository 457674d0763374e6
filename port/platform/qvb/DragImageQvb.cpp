#include "engine/platform/DragImage.h"

#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

// The handset draws no drag images: none is made and those passed in come back unchanged.

IntSize dragImageSize(DragImageRef)
{
    notImplemented();
    return IntSize(0, 0);
}

void deleteDragImage(DragImageRef) { notImplemented(); }

DragImageRef scaleDragImage(DragImageRef image, FloatSize)
{
    notImplemented();
    return image;
}

DragImageRef dissolveDragImageToFraction(DragImageRef image, float)
{
    notImplemented();
    return image;
}

DragImageRef createDragImageFromImage(Image*)
{
    notImplemented();
    return nullptr;
}

DragImageRef createDragImageIconForCachedImage(CachedImage*)
{
    notImplemented();
    return nullptr;
}

} // namespace WebCore
