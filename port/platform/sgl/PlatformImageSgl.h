#pragma once

class SglBitmap;

namespace WebCore {

// Decodes the resource picture name of the resource folder into bitmap (its default pixel
// format); false, with the bitmap left empty, when the file is missing or unreadable.
bool loadResourceImage(const char* name, SglBitmap*);

} // namespace WebCore
