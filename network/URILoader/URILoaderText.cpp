/*
 * Texts that cross the loader interfaces.
 */
#include "network/URILoader/URILoaderText.h"

#include "platform/QVBalMemory.h"
#include "qvb/URILoader.h"

#include <string.h>

namespace URILoader {

/* Puts a platform-heap copy of text into *out. */
int32_t copyTextOut(const std::string& text, char** out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = static_cast<char*>(QVBalMemAlloc(text.size() + 1));
    if (!*out)
        return URILOADER_NO_MEMORY;
    memcpy(*out, text.c_str(), text.size() + 1);
    return URILOADER_OK;
}

} // namespace URILoader
