// Golden image comparison for drawing tests. With QVB_UPDATE_GOLDENS=1 in the environment
// the images are written to tests/fixtures/FOLDER/ instead of compared.
#pragma once

#include "sgl/SglBitmap.h"

#include <string>

// Compares the bitmap with the named golden PNG (each channel within tolerance); on failure
// the message says what differs and the bitmap is written next to the test as NAME.actual.png.
bool matchesGolden(const SglBitmap&, const std::string& name, int tolerance, std::string* message, const std::string& folder = "graphics");
