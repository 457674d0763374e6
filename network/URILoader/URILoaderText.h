/*
 * Texts that cross the loader interfaces: getters hand back copies from the platform heap
 * that the caller frees.
 */
#ifndef URILOADER_TEXT_H
#define URILOADER_TEXT_H

#include <stdint.h>

#include <string>

namespace URILoader {

/* Puts a platform-heap copy of text into *out; 1, -4 for a null out, -2 when no memory. */
int32_t copyTextOut(const std::string& text, char** out);

} // namespace URILoader

#endif
