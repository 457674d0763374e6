/*
 * Turns bytes into Base64 text and back, with one 64-character table serving both directions. The
 * encoder packs three bytes into 24 bits and cuts them into four characters. The decoder shifts in
 * six bits per character and gives out a byte as soon as eight have gathered. Both empty the
 * output vector first, so nothing of its earlier contents stays.
 */
#include "engine/platform/text/Base64.h"

#include <cstring>

namespace WebCore {

static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

void base64Encode(const char* data, size_t length, WTF::Vector<char>& out)
{
    out.clear();
    // Each started group of three bytes gives four characters: 4 bytes give (4 + 2) / 3 * 4 = 8.
    out.reserve((length + 2) / 3 * 4);
    for (size_t i = 0; i < length; i += 3) {
        unsigned value = static_cast<unsigned char>(data[i]) << 16;
        if (i + 1 < length)
            value |= static_cast<unsigned char>(data[i + 1]) << 8;
        if (i + 2 < length)
            value |= static_cast<unsigned char>(data[i + 2]);
        out.push_back(alphabet[(value >> 18) & 63]);
        out.push_back(alphabet[(value >> 12) & 63]);
        out.push_back(i + 1 < length ? alphabet[(value >> 6) & 63] : '=');
        out.push_back(i + 2 < length ? alphabet[value & 63] : '=');
    }
}

bool base64Decode(const char* data, size_t length, WTF::Vector<char>& out)
{
    out.clear();
    unsigned value = 0;
    int bits = 0;
    bool padding = false;
    for (size_t i = 0; i < length; ++i) {
        char c = data[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
            continue;
        if (c == '=') {
            padding = true;
            continue;
        }
        // strchr() also matches the terminator of the table, so a zero byte is kept from it and
        // refused.
        const char* found = c ? std::strchr(alphabet, c) : nullptr;
        if (!found || padding)
            return false;
        value = (value << 6) | static_cast<unsigned>(found - alphabet);
        bits += 6;
        // Over four characters the bit count goes 6, 12 to 4, 10 to 2, 8 to 0, which gives three
        // bytes.
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((value >> bits) & 0xFF));
        }
    }
    return true;
}

bool base64Decode(const String& text, WTF::Vector<char>& out)
{
    CString bytes = text.latin1();
    return base64Decode(bytes.data(), bytes.length(), out);
}

} // namespace WebCore
