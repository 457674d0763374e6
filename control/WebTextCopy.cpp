/*
 * Both functions convert the text to UTF-8 first and measure it in bytes, not characters; they
 * differ in whether text that is too long is refused or shortened.
 */
#include "control/WebTextCopy.h"

#include "qvb/WebControl.h"

#include <cstring>
#include <string>

namespace WebControl {

int32_t copyWholeText(const WebCore::String& text, char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return WEBCONTROL_NULL_POINTER;
    std::string bytes = text.utf8String();
    if (bytes.size() + 1 > static_cast<size_t>(size))
        return WEBCONTROL_NO_MEMORY;
    memcpy(buffer, bytes.c_str(), bytes.size() + 1);
    return WEBCONTROL_OK;
}

int32_t copyCutText(const WebCore::String& text, char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return WEBCONTROL_NULL_POINTER;
    std::string bytes = text.utf8String();
    // One byte is kept for the terminator: "hello" with size 4 gives "hel", and size 1 gives an
    // empty string.
    size_t length = bytes.size() < static_cast<size_t>(size - 1) ? bytes.size() : static_cast<size_t>(size - 1);
    memcpy(buffer, bytes.data(), length);
    buffer[length] = '\0';
    return bytes.empty() ? 0 : WEBCONTROL_OK;
}

} // namespace WebControl
