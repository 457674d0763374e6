/*
 * Gathers the bytes of a resource until its charset is settled, then decodes them piece by piece.
 * Each piece joins m_buffer; checkForBOM() runs first, then the search that fits the content type,
 * and until both are done the callers get empty text. After that decode() sends the buffer through
 * one TextCodec, while decodeAsUTF8() hands the bytes over unconverted as long as they read the
 * same in UTF-8. flush() has to come last: it settles what is still open with the bytes at hand
 * and decodes the rest.
 */
#include "engine/platform/text/TextResourceDecoder.h"

#include "engine/platform/network/HTTPParsers.h"
#include "engine/wtf/RefPtr.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <unicode/utf8.h>

namespace WebCore {

// How far into a page the charset is looked for before the default is taken.
static const size_t maximumCharsetScan = 1024;

TextResourceDecoder::ContentType TextResourceDecoder::determineContentType(const String& mimeType)
{
    String type = mimeType.lower();
    if (type == "text/css")
        return CSS;
    if (type == "text/html")
        return HTML;
    // The suffix test takes in types such as "image/svg+xml". "application/xhtml+xml" is XML here
    // too, so its meta tags are not searched.
    if (type == "text/xml" || type == "application/xml" || type.endsWith("+xml") || type == "text/vnd.wap.wml" || type == "text/xsl")
        return XML;
    return PlainText;
}

PassRefPtr<TextResourceDecoder> TextResourceDecoder::create(const String& mimeType, const TextEncoding& defaultEncoding)
{
    return adoptRef(new TextResourceDecoder(determineContentType(mimeType), defaultEncoding));
}

TextResourceDecoder::TextResourceDecoder(ContentType type, const TextEncoding& defaultEncoding)
    : m_contentType(type)
{
    // Without a valid default, XML is read as UTF-8 and everything else as windows-1252. A default
    // of ISO-8859-1 becomes windows-1252 through effectiveEncoding().
    TextEncoding fallback = defaultEncoding.isValid() ? defaultEncoding : (type == XML ? UTF8Encoding() : WindowsLatin1Encoding());
    m_encoding = fallback.effectiveEncoding();
}

TextResourceDecoder::~TextResourceDecoder() = default;

void TextResourceDecoder::setEncoding(const TextEncoding& encoding, EncodingSource source)
{
    // An unknown label leaves both the encoding and its source as they were, so callers can pass
    // on whatever name they found.
    if (!encoding.isValid())
        return;
    // A charset found in the content does not override the transport's or the user's.
    if ((source == EncodingFromMetaTag || source == EncodingFromXMLHeader || source == EncodingFromCSSCharset) && m_source >= EncodingFromHTTPHeader)
        return;
    // A charset from the transport or the user is taken literally: ISO-8859-1 stays itself from an
    // HTTP header but becomes windows-1252 from a meta tag.
    TextEncoding effective = source == EncodingFromHTTPHeader || source == UserChosenEncoding ? encoding : encoding.effectiveEncoding();
    // A UTF-16 label in 8-bit content is a lie: the bytes were readable up to here.
    if ((source == EncodingFromMetaTag || source == EncodingFromXMLHeader) && effective.isUTF16())
        effective = UTF8Encoding();
    // A codec belongs to one encoding, so a change drops it and the next decoding makes a new one.
    // When the encoding stays the same the codec is kept, along with any cut character it holds.
    if (effective != m_encoding)
        m_codec.reset();
    m_encoding = effective;
    m_source = source;
}

bool TextResourceDecoder::checkForBOM()
{
    // False asks for more bytes, with the flag still unset so that the next piece tries again. A
    // lone EF, FE or FF waits for a second byte, and EF waits for a third as well, since the UTF-8
    // mark is EF BB BF.
    if (m_buffer.size() < 3) {
        bool couldBeBOM = !m_buffer.empty() && (static_cast<unsigned char>(m_buffer[0]) == 0xEF || static_cast<unsigned char>(m_buffer[0]) == 0xFE || static_cast<unsigned char>(m_buffer[0]) == 0xFF);
        if (couldBeBOM && m_buffer.size() < 2)
            return false;
        if (couldBeBOM && static_cast<unsigned char>(m_buffer[0]) == 0xEF && m_buffer.size() < 3)
            return false;
    }
    m_checkedForBOM = true;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(m_buffer.data());
    size_t n = m_buffer.size();
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        // The highest source is used so that the mark wins over an HTTP header and no charset in
        // the content can replace it. The mark itself is erased, or it would be decoded as a
        // character of the text.
        setEncoding(UTF8Encoding(), UserChosenEncoding);
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + 3);
        m_checkedForCharset = true;
    } else if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        setEncoding(TextEncoding("UTF-16LE"), UserChosenEncoding);
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + 2);
        m_checkedForCharset = true;
    } else if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        setEncoding(TextEncoding("UTF-16BE"), UserChosenEncoding);
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + 2);
        m_checkedForCharset = true;
    }
    return true;
}

// Finds name="value" (or name='value') inside an XML declaration.
static bool findXMLEncoding(const char* begin, const char* end, std::string& value)
{
    const char* p = begin;
    while (p + 8 < end) {
        if (!std::strncmp(p, "encoding", 8)) {
            // White space may stand on either side of the equals sign, and the value must close
            // with the quote that opened it. Anything else after the first "encoding" ends the
            // search without a value.
            p += 8;
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
                ++p;
            if (p >= end || *p != '=')
                return false;
            ++p;
            while (p < end && (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r'))
                ++p;
            if (p >= end || (*p != '"' && *p != '\''))
                return false;
            char quote = *p++;
            const char* start = p;
            while (p < end && *p != quote)
                ++p;
            if (p >= end)
                return false;
            value.assign(start, p);
            return true;
        }
        ++p;
    }
    return false;
}

bool TextResourceDecoder::checkForXMLCharset(bool& moreNeeded)
{
    moreNeeded = false;
    if (m_buffer.empty()) {
        moreNeeded = true;
        return false;
    }
    const char* begin = m_buffer.data();
    const char* end = begin + m_buffer.size();
    // Too short to tell: "<?x" may still become a declaration and asks for more, while "<a>" does
    // not. Both return false, so the caller has to look at moreNeeded to tell them apart.
    if (m_buffer.size() < 5) {
        moreNeeded = !std::strncmp(begin, "<?xml", m_buffer.size());
        return false;
    }
    if (std::strncmp(begin, "<?xml", 5))
        return true;
    const char* close = static_cast<const char*>(memmem(begin, m_buffer.size(), "?>", 2));
    if (!close) {
        // An unclosed declaration is waited for only up to the scan limit: at 600 bytes more is
        // asked for, from 1024 on the encoding in force stands.
        moreNeeded = m_buffer.size() < maximumCharsetScan;
        return !moreNeeded;
    }
    std::string value;
    // Only the bytes before "?>" are searched, so an "encoding" later in the document is not taken
    // for the declaration's.
    if (findXMLEncoding(begin, close, value))
        setEncoding(TextEncoding(value.c_str()), EncodingFromXMLHeader);
    (void)end;
    return true;
}

static const char* findIgnoringCase(const char* begin, const char* end, const char* needle)
{
    size_t n = std::strlen(needle);
    for (const char* p = begin; p + n <= end; ++p) {
        if (!strncasecmp(p, needle, n))
            return p;
    }
    return nullptr;
}

// Looks for <meta charset=...> or <meta http-equiv content="...; charset=..."> in the head.
bool TextResourceDecoder::checkForHeadCharset(bool& moreNeeded)
{
    moreNeeded = false;
    if (m_buffer.empty()) {
        moreNeeded = true;
        return false;
    }
    bool moreNeededForXML = false;
    // True from the XML check only means that its search is over, also when there is no
    // declaration. The source tells whether a charset really came from one; otherwise the meta
    // tags are searched.
    if (checkForXMLCharset(moreNeededForXML) && m_source == EncodingFromXMLHeader)
        return true;
    const char* begin = m_buffer.data();
    // The limit holds even when the first piece is larger: a meta tag that begins after the first
    // 1024 bytes is not seen.
    const char* end = begin + std::min(m_buffer.size(), maximumCharsetScan);
    const char* p = begin;
    while ((p = findIgnoringCase(p, end, "<meta"))) {
        const char* tagEnd = static_cast<const char*>(std::memchr(p, '>', end - p));
        // The tag is cut at the end of the scanned bytes. Its charset may be in the part still to
        // come, so more is asked for unless the limit is reached.
        if (!tagEnd) {
            moreNeeded = m_buffer.size() < maximumCharsetScan;
            return !moreNeeded;
        }
        const char* charset = findIgnoringCase(p, tagEnd, "charset");
        if (charset) {
            // The text from "charset" up to the closing bracket covers both forms of the tag,
            // since in the http-equiv form the word stands inside the content attribute.
            String tag(charset, tagEnd - charset);
            String value = extractCharsetFromMediaType(tag);
            if (!value.isEmpty()) {
                // The search ends here even if the name is unknown; setEncoding() then leaves the
                // earlier encoding in force.
                setEncoding(TextEncoding(value), EncodingFromMetaTag);
                return true;
            }
        }
        // Going on from the end of this tag keeps the loop from finding the same one again.
        p = tagEnd;
    }
    // The start of the body ends the wait early, so a short page without a charset need not fill
    // the scan limit first.
    const char* body = findIgnoringCase(begin, end, "<body");
    if (body)
        return true;
    moreNeeded = m_buffer.size() < maximumCharsetScan;
    return !moreNeeded;
}

bool TextResourceDecoder::checkForCSSCharset(bool& moreNeeded)
{
    moreNeeded = false;
    static const char prefix[] = "@charset \"";
    // The terminator is not counted, which leaves 10 bytes. The rule must stand at the very start
    // of the sheet and match exactly, in lower case and with one space.
    size_t prefixLength = sizeof(prefix) - 1;
    size_t n = m_buffer.size();
    if (!n) {
        moreNeeded = true;
        return false;
    }
    // A short piece waits only while it agrees with the prefix: "@char" asks for more, "body"
    // settles the matter at once.
    if (n < prefixLength) {
        moreNeeded = !std::strncmp(m_buffer.data(), prefix, n);
        return !moreNeeded;
    }
    if (std::strncmp(m_buffer.data(), prefix, prefixLength))
        return true;
    const char* quote = static_cast<const char*>(std::memchr(m_buffer.data() + prefixLength, '"', n - prefixLength));
    if (!quote) {
        // The closing quote is waited for until 128 bytes are there; after that the sheet keeps
        // the encoding it had.
        moreNeeded = n < 128;
        return !moreNeeded;
    }
    std::string name(static_cast<const char*>(m_buffer.data()) + prefixLength, quote);
    setEncoding(TextEncoding(name.c_str()), EncodingFromCSSCharset);
    return true;
}

bool TextResourceDecoder::checkForCharset(bool& moreNeeded)
{
    moreNeeded = false;
    if (m_contentType == HTML)
        return checkForHeadCharset(moreNeeded);
    // The XML check returns false without asking for more when a short piece cannot be a
    // declaration. The second test turns that into a settled answer.
    if (m_contentType == XML)
        return checkForXMLCharset(moreNeeded) || !moreNeeded;
    if (m_contentType == CSS)
        return checkForCSSCharset(moreNeeded);
    return true;
}

String TextResourceDecoder::decodeBuffered(bool flush)
{
    // Stays set from here on and sends decodeAsUTF8() to decode() for every later piece. The codec
    // may now hold the first bytes of a cut character, which only it can finish.
    m_decodedText = true;
    if (!m_codec)
        m_codec.reset(new TextCodec(m_encoding));
    String result = m_codec->decode(m_buffer.data(), m_buffer.size(), flush);
    m_buffer.clear();
    return result;
}

String TextResourceDecoder::decode(const char* data, size_t length)
{
    m_buffer.insert(m_buffer.end(), data, data + length);
    if (!m_checkedForBOM && !checkForBOM())
        return String("");
    if (!m_checkedForCharset) {
        bool moreNeeded = false;
        // Nothing is lost by the empty answer: the bytes stay in m_buffer and are decoded together
        // with the piece that settles the charset.
        if (!checkForCharset(moreNeeded) && moreNeeded)
            return String("");
        m_checkedForCharset = true;
    }
    return decodeBuffered(false);
}

// The length of the valid UTF-8 at the start of the bytes, up to a sequence cut at their end;
// SIZE_MAX when a malformed sequence comes first.
static size_t validUTF8Length(const char* bytes, size_t length)
{
    const uint8_t* text = reinterpret_cast<const uint8_t*>(bytes);
    // U8_NEXT works with 32-bit indexes; decodeAsUTF8() keeps the buffered length within INT32_MAX
    // before it gets here.
    int32_t i = 0;
    int32_t end = static_cast<int32_t>(length);
    while (i < end) {
        if (text[i] < 0x80) {
            ++i;
            continue;
        }
        int32_t start = i;
        UChar32 c;
        U8_NEXT(text, i, end, c);
        if (c >= 0)
            continue;
        // A sequence that is only cut short may go on in the next piece.
        int32_t needed = U8_COUNT_TRAIL_BYTES(text[start]) + 1;
        // E2 82 at the end has 2 of the 3 bytes its lead byte calls for, so the valid part stops
        // before E2. In E2 41 the macro stops at 41, short of the end, and the bytes count as
        // malformed.
        if (i == end && end - start < needed && needed > 1)
            return start;
        return SIZE_MAX;
    }
    return length;
}

// How much of the buffered bytes reads the same as UTF-8 in the decoder's charset: valid UTF-8
// in UTF-8, ASCII in the Latin-1 charsets; SIZE_MAX when the bytes need decoding.
static size_t lengthReadingAsUTF8(const TextEncoding& encoding, const char* bytes, size_t length)
{
    if (encoding == UTF8Encoding())
        return validUTF8Length(bytes, length);
    const String& name = encoding.name();
    if (name != "windows-1252" && name != "ISO-8859-1" && name != "US-ASCII")
        return SIZE_MAX;
    // These charsets have one byte per character, so nothing can be cut at the end: the answer is
    // the whole length or SIZE_MAX.
    for (size_t i = 0; i < length; ++i) {
        if (static_cast<unsigned char>(bytes[i]) >= 0x80)
            return SIZE_MAX;
    }
    return length;
}

bool TextResourceDecoder::decodeAsUTF8(const char* data, size_t length, WTF::Vector<char>& utf8, String& text)
{
    utf8.clear();
    // The length is tested against INT32_MAX first, so that the subtraction after it cannot wrap
    // around.
    if (m_decodedText || length > INT32_MAX || m_buffer.size() > INT32_MAX - length) {
        text = decode(data, length);
        return false;
    }
    // One byte more, for the terminator the parser adds when it takes these bytes.
    if (m_buffer.capacity() < m_buffer.size() + length + 1)
        m_buffer.reserve(std::max(m_buffer.size() + length + 1, 2 * m_buffer.capacity()));
    m_buffer.insert(m_buffer.end(), data, data + length);
    // True with utf8 empty means that the bytes are still held back, here and after the charset
    // check below.
    if (!m_checkedForBOM && !checkForBOM())
        return true;
    if (!m_checkedForCharset) {
        bool moreNeeded = false;
        if (!checkForCharset(moreNeeded) && moreNeeded)
            return true;
        m_checkedForCharset = true;
    }
    size_t valid = lengthReadingAsUTF8(m_encoding, m_buffer.data(), m_buffer.size());
    if (valid == SIZE_MAX) {
        // Takes the whole buffer, including a cut character kept from the piece before, so
        // decoding starts at a character's first byte.
        text = decodeBuffered(false);
        return false;
    }
    // Needed here only for its memory estimate. No bytes go through it, so it is still in its
    // initial state if a later piece has to be decoded.
    if (!m_codec)
        m_codec.reset(new TextCodec(m_encoding));
    // The same check of memory as decoding the piece would make.
    if (!m_codec->hasMemoryToDecode(m_buffer.size())) {
        // Gives the same outcome as decoding without memory: the piece is dropped and no text
        // comes back.
        m_buffer.clear();
        return true;
    }
    // The swap hands over the storage without a copy. The cut tail must be copied back before the
    // resize removes it: from "ab" E2 82 the caller gets "ab", and E2 82 waits in m_buffer for the
    // AC that completes the euro sign.
    utf8.swap(m_buffer);
    m_buffer.assign(utf8.begin() + valid, utf8.end());
    utf8.resize(valid);
    return true;
}

String TextResourceDecoder::flush()
{
    // No more bytes will come, so a request for more is ignored in both checks: a lone EF is then
    // ordinary content, and an unfinished search leaves the encoding in force.
    if (!m_checkedForBOM)
        checkForBOM();
    m_checkedForBOM = true;
    if (!m_checkedForCharset) {
        bool moreNeeded = false;
        checkForCharset(moreNeeded);
    }
    m_checkedForCharset = true;
    // The flush makes the codec deal with a character cut at the end of the resource instead of
    // waiting for its rest.
    String result = decodeBuffered(true);
    m_codec.reset();
    return result;
}

} // namespace WebCore
