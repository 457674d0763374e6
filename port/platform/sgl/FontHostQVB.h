// The font host over the platform's system font list (the 2D library's SglFontHost functions)
// and its unload and release entry points.
#pragma once

#include <cstdint>

class SglTypeface;

// Releases the font host's reference on every system face and forgets every family, name and
// the default face; faces still referenced elsewhere stay usable, detached from their family.
// The next typeface question loads the fonts again.
void Sgl_UnLoad_System_Fonts();
// Empties the glyph cache; when that freed anything, unloads the system fonts and answers 1.
int Sgl_Release_Font_Cache();
// How many font families are loaded (0 before the first typeface question).
int Sgl_Font_Family_Count();
// Whether a family of that name (any case) is loaded; loads the system fonts first.
bool Sgl_Font_Family_Known(const char* name);
// A new reference to the loaded system face with that unique id, or null (also for faces read
// from streams).
SglTypeface* Sgl_Typeface_For_ID(uint32_t uniqueID);
