#pragma once

#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

void base64Encode(const char* data, size_t length, WTF::Vector<char>& out);
// Decodes, skipping white space; false on any other character outside the alphabet.
bool base64Decode(const char* data, size_t length, WTF::Vector<char>& out);
bool base64Decode(const String&, WTF::Vector<char>& out);

} // namespace WebCore
