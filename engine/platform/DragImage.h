#pragma once

#include "engine/platform/graphics/FloatSize.h"
#include "engine/platform/graphics/IntSize.h"

namespace WebCore {

class CachedImage;
class Image;

// The picture that follows a drag; the port's own handle (implemented by the port).
typedef void* DragImageRef;

IntSize dragImageSize(DragImageRef);
void deleteDragImage(DragImageRef);
DragImageRef scaleDragImage(DragImageRef, FloatSize scale);
DragImageRef dissolveDragImageToFraction(DragImageRef, float delta);
DragImageRef createDragImageFromImage(Image*);
DragImageRef createDragImageIconForCachedImage(CachedImage*);

} // namespace WebCore
