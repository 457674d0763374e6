#pragma once

#include "engine/wtf/String.h"

#include <cstdint>

namespace WebControl {

// Copies text as UTF-8 with its terminator: 1, -2 when it does not fit in size bytes (the buffer
// is then untouched), -3 for a null buffer.
int32_t copyWholeText(const WebCore::String&, char* buffer, int32_t size);
// Copies at most size - 1 bytes of UTF-8 and terminates the buffer: 1, 0 for empty text, -3 for
// a null buffer or no room for the terminator.
int32_t copyCutText(const WebCore::String&, char* buffer, int32_t size);

} // namespace WebControl
