// The font host: what the library asks its port about typefaces, glyph-cache budgets and
// FreeType's memory. The port implements these over the platform's system fonts.
#pragma once

#include "sgl/SglTypeface.h"

#include <cstddef>
#include <vector>

class SglFontStream;
class SglPaint;
struct FT_MemoryRec_;

namespace SglFontHost {

// The face for the family of familyFace (when given) or of the name, closest to the style; the
// default family's face when neither finds one. A new reference, or null without fonts.
SglTypeface* FindTypeface(const SglTypeface* familyFace, const char familyName[], SglTypeface::Style);
// A typeface over the stream's font (the stream gets referenced), or null.
SglTypeface* CreateTypefaceFromStream(SglFontStream*);
SglTypeface* CreateTypefaceFromFile(const char path[]);
bool ValidFontID(uint32_t uniqueID);
// A new reference to the stream of the face with that id, or null.
SglFontStream* OpenStream(uint32_t uniqueID);
// Appends the typeface's style (one byte), then its font file name as a 32-bit little-endian
// length and its bytes (length 0 for a face without a file).
void Serialize(const SglTypeface*, std::vector<uint8_t>* out);
// The system face of the family whose file the serialised bytes name, in their style; null when
// no system font has that file.
SglTypeface* Deserialize(SglFontStream*);
// The fallback face after the given one (0 after the last; the first for an unknown id).
uint32_t NextLogicalFont(uint32_t uniqueID);
// By how many bytes a glyph cache of that size is over its budget (0 when within).
size_t ShouldPurgeFontCache(size_t sizeOfCache);
// 4 for dark text, 8 for light text, 0 otherwise (or with a shader).
int ComputeGammaFlag(const SglPaint&);

// The memory record FreeType allocates through, and its release.
FT_MemoryRec_* NewFTMemory();
void DoneFTMemory(FT_MemoryRec_*);

} // namespace SglFontHost
