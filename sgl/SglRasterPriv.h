// Internal glue between the library's objects and pixman and cairo.
#pragma once

#include "sgl/SglBitmap.h"
#include "sgl/SglMatrix.h"
#include "sgl/SglPaint.h"
#include "sgl/SglPath.h"

#include <pixman.h>
#include <vector>

// A pixman image over the bitmap's pixels (converted to ARGB8888 when pixman cannot read
// them in place); it keeps the pixels alive. Null when the bitmap has no pixels.
pixman_image_t* sglCreateBitmapImage(const SglBitmap&);
// pixman format of a bitmap that pixman can address in place, or 0.
pixman_format_code_t sglPixmanFormat(SglBitmap::Config);

void sglMatrixToPixman(const SglMatrix&, pixman_transform_t*);

// The rectangles of the pixels whose centres the path (in device coordinates) covers by its
// fill type, inside bounds.
bool sglRasterizePathToRects(const SglPath&, const SglIRect& bounds, std::vector<SglIRect>* rects);

// Coverage of a path drawn with a paint's style and stroke into an A8 buffer covering area
// (stride a multiple of 4). The path is in local coordinates; matrix maps it to the device.
// alpha scales the coverage.
void sglRenderCoverage(uint8_t* buffer, int stride, const SglIRect& area, const SglPath&, const SglMatrix&, const SglPaint&, uint8_t alpha);

// Device bounds of what drawing the path with the paint can touch (before clipping).
SglRect sglDrawBounds(const SglPath&, const SglMatrix&, const SglPaint&);
