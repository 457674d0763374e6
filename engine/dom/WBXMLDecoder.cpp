#include "engine/dom/WBXMLDecoder.h"

#include "engine/platform/text/TextEncoding.h"
#include "engine/wtf/Vector.h"

#include <wbxml/wbxml.h>

extern "C" {
// Exported by libwbxml2 but missing from its installed headers.
void wbxml_free(void*);
}

namespace WebCore {

static const uint32_t mibUTF8 = 106;
static const uint32_t mibUSASCII = 3;

// Reads a multi-byte unsigned integer; false when it runs off the end or overflows.
static bool readMultiByteInteger(const unsigned char* data, size_t length, size_t& position, uint32_t& value)
{
    value = 0;
    for (int i = 0; i < 5; ++i) {
        if (position >= length)
            return false;
        unsigned char byte = data[position++];
        value = (value << 7) | (byte & 0x7F);
        if (!(byte & 0x80))
            return true;
    }
    return false;
}

const char* WBXMLDecoder::charsetName(uint32_t mibEnum)
{
    static const struct {
        uint32_t mib;
        const char* name;
    } charsets[] = {
        { 3, "US-ASCII" },
        { 4, "ISO-8859-1" },
        { 5, "ISO-8859-2" },
        { 6, "ISO-8859-3" },
        { 7, "ISO-8859-4" },
        { 8, "ISO-8859-5" },
        { 9, "ISO-8859-6" },
        { 10, "ISO-8859-7" },
        { 11, "ISO-8859-8" },
        { 12, "ISO-8859-9" },
        { 13, "ISO-8859-10" },
        { 17, "Shift_JIS" },
        { 18, "EUC-JP" },
        { 36, "KS_C_5601-1987" },
        { 38, "EUC-KR" },
        { 106, "UTF-8" },
        { 109, "ISO-8859-13" },
        { 110, "ISO-8859-14" },
        { 111, "ISO-8859-15" },
        { 113, "GBK" },
        { 114, "GB18030" },
        { 2025, "GB2312" },
        { 2026, "Big5" },
        { 2084, "KOI8-R" },
        { 2250, "windows-1250" },
        { 2251, "windows-1251" },
        { 2252, "windows-1252" },
        { 2253, "windows-1253" },
        { 2254, "windows-1254" },
        { 2255, "windows-1255" },
        { 2256, "windows-1256" },
        { 2257, "windows-1257" },
        { 2258, "windows-1258" },
    };
    for (const auto& entry : charsets) {
        if (entry.mib == mibEnum)
            return entry.name;
    }
    return nullptr;
}

String WBXMLDecoder::toXML(const char* rawData, size_t length, String& error)
{
    const unsigned char* data = reinterpret_cast<const unsigned char*>(rawData);
    if (length < 4 || length > 0x7FFFFFFF) {
        error = "deck too short";
        return String();
    }
    size_t position = 0;
    unsigned char version = data[position++];
    uint32_t publicId = 0;
    if (!readMultiByteInteger(data, length, position, publicId)) {
        error = "bad header";
        return String();
    }
    if (!publicId) {
        uint32_t index = 0;
        if (!readMultiByteInteger(data, length, position, index)) {
            error = "bad header";
            return String();
        }
    }
    // WBXML 1.0 has no charset field and is UTF-8 by default.
    uint32_t charset = mibUTF8;
    size_t charsetStart = position;
    if (version >= 1 && !readMultiByteInteger(data, length, position, charset)) {
        error = "bad header";
        return String();
    }
    size_t charsetEnd = position;
    if (!charset)
        charset = mibUTF8;
    const char* name = charsetName(charset);
    if (!name) {
        error = String::format("unsupported charset %u", charset);
        return String();
    }

    Vector<unsigned char> deck(data, data + length);
    bool relabel = charset != mibUTF8 && charset != mibUSASCII && version >= 1;
    if (relabel) {
        deck.erase(deck.begin() + charsetStart, deck.begin() + charsetEnd);
        deck.insert(deck.begin() + charsetStart, static_cast<unsigned char>(mibUTF8));
    }

    WBXMLGenXMLParams params;
    params.gen_type = WBXML_GEN_XML_COMPACT;
    params.lang = WBXML_LANG_UNKNOWN;
    params.charset = WBXML_CHARSET_UNKNOWN;
    params.indent = 0;
    params.keep_ignorable_ws = TRUE;
    WB_UTINY* xml = nullptr;
    WB_ULONG xmlLength = 0;
    WBXMLError result = wbxml_conv_wbxml2xml_withlen(deck.data(), static_cast<WB_ULONG>(deck.size()), &xml, &xmlLength, &params);
    if (result != WBXML_OK || !xml) {
        error = String(reinterpret_cast<const char*>(wbxml_errors_string(result)));
        if (xml)
            wbxml_free(xml);
        return String();
    }
    String text = relabel ? TextEncoding(name).decode(reinterpret_cast<const char*>(xml), xmlLength) : String::fromUTF8(reinterpret_cast<const char*>(xml), xmlLength);
    wbxml_free(xml);
    return text;
}

} // namespace WebCore
