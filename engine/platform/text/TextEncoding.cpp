/*
 * Maps charset labels to canonical names and converts between bytes and UTF-16 text through ICU
 * converters. A TextEncoding holds just the name: encode() opens a converter for one call, and
 * decode() runs a temporary TextCodec over the whole input. A TextCodec keeps its converter open
 * from construction to destruction, so that text can come in pieces. Both directions check the
 * memory they expect to need before converting, and give empty text when it is not there.
 */
#include "engine/platform/text/TextEncoding.h"

#include "engine/wtf/FastMalloc.h"
#include "memory/Allocator.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_cb.h>

namespace WebCore {

// A codec's work tried against the memory of the control's instance first: without it the
// out-of-memory state is entered, so that the page ends as short of memory instead of going
// on with text missing.
static bool precheckCodecMemory(size_t bytes)
{
    if (WTF::precheckMemory(bytes, true))
        return true;
    WMM::Allocator::setOOMState();
    return false;
}

// A null string comes back for a missing, empty or unknown label, and that is what makes isValid()
// false. Aliases end up under one name, as "utf8" and "UTF-8" do, so encodings can be compared by
// name.
static String canonicalName(const char* label)
{
    if (!label || !*label)
        return String();
    // The converter's own name first, then its name in the MIME or IANA list.
    UErrorCode status = U_ZERO_ERROR;
    const char* converterName = ucnv_getAlias(label, 0, &status);
    if (U_FAILURE(status) || !converterName)
        return String();
    // ICU calls return at once when the status passed in already holds a failure, so it is cleared
    // before each new attempt.
    status = U_ZERO_ERROR;
    const char* standard = ucnv_getStandardName(converterName, "MIME", &status);
    if (U_FAILURE(status) || !standard) {
        status = U_ZERO_ERROR;
        standard = ucnv_getStandardName(converterName, "IANA", &status);
    }
    if (U_FAILURE(status) || !standard)
        standard = converterName;
    return String(standard);
}

TextEncoding::TextEncoding(const char* name)
    : m_name(canonicalName(name))
{
}

TextEncoding::TextEncoding(const String& name)
    : TextEncoding(name.stripWhiteSpace().latin1().data())
{
}

bool TextEncoding::isUTF16() const { return m_name.startsWith("UTF-16", false); }

TextEncoding TextEncoding::effectiveEncoding() const
{
    if (m_name == "ISO-8859-1" || m_name == "US-ASCII")
        return WindowsLatin1Encoding();
    return *this;
}

CString TextEncoding::encode(const String& text) const
{
    if (!isValid() || text.isEmpty())
        return CString("");
    UErrorCode status = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(m_name.latin1().data(), &status);
    if (U_FAILURE(status))
        return CString("");
    // A character the charset lacks is written as a decimal reference: the euro sign in ISO-8859-1
    // becomes "&#8364;".
    ucnv_setFromUCallBack(converter, UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC, nullptr, nullptr, &status);
    // A first guess of four bytes per UTF-16 unit plus a fixed reserve: 10 units give 40 + 16392 =
    // 16432. Escapes can take more than that, which the overflow branch below deals with.
    size_t size = static_cast<size_t>(text.length()) * 4 + 16392;
    if (!precheckCodecMemory(size)) {
        ucnv_close(converter);
        return CString("");
    }
    WTF::Vector<char> out(size);
    status = U_ZERO_ERROR;
    int32_t written = ucnv_fromUChars(converter, out.data(), static_cast<int32_t>(out.size()), text.characters(), text.length(), &status);
    // On overflow ICU still returns the full length needed. The second run gets a buffer of that
    // size plus one for the terminator, and converts the text from its start again. The converter
    // has to be closed by hand on each way out.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        if (!precheckCodecMemory(static_cast<size_t>(written) + 1)) {
            ucnv_close(converter);
            return CString("");
        }
        out.resize(written + 1);
        status = U_ZERO_ERROR;
        written = ucnv_fromUChars(converter, out.data(), static_cast<int32_t>(out.size()), text.characters(), text.length(), &status);
    }
    ucnv_close(converter);
    if (U_FAILURE(status))
        return CString("");
    return CString(out.data(), written);
}

String TextEncoding::decode(const char* data, size_t length) const
{
    TextCodec codec(*this);
    return codec.decode(data, length, true);
}

const TextEncoding& UTF8Encoding()
{
    // Made on first use and not deleted, so the returned reference stays good for callers that
    // keep it. The scope covers both the object and the name it allocates.
    static const TextEncoding* encoding = [] {
        WTF::ProcessWideAllocationScope scope;
        return new TextEncoding("UTF-8");
    }();
    return *encoding;
}

const TextEncoding& Latin1Encoding()
{
    static const TextEncoding* encoding = [] {
        WTF::ProcessWideAllocationScope scope;
        return new TextEncoding("ISO-8859-1");
    }();
    return *encoding;
}

const TextEncoding& WindowsLatin1Encoding()
{
    static const TextEncoding* encoding = [] {
        WTF::ProcessWideAllocationScope scope;
        return new TextEncoding("windows-1252");
    }();
    return *encoding;
}

TextCodec::TextCodec(const TextEncoding& encoding)
    : m_kind(encoding.isUTF16() ? UTF16 : OtherEncoding)
{
    const String& name = encoding.name();
    if (name == "ISO-8859-1" || name == "windows-1252" || name == "US-ASCII")
        m_kind = Latin1;
    UErrorCode status = U_ZERO_ERROR;
    // An invalid encoding, or one that ICU cannot open, is read as UTF-8. If that fails too the
    // converter is null, and decode() then gives empty text.
    m_converter = ucnv_open(encoding.isValid() ? encoding.name().latin1().data() : "UTF-8", &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        m_converter = ucnv_open("UTF-8", &status);
    }
}

TextCodec::~TextCodec()
{
    if (m_converter)
        ucnv_close(m_converter);
}

size_t TextCodec::decodingBytes(size_t length) const
{
    // The kind serves this estimate alone; the conversion itself goes through the converter
    // whatever the kind. For 100 bytes Latin1 gives 204 and UTF16 gives 104; the mask drops an odd
    // last byte, so 7 bytes count as 6.
    switch (m_kind) {
    case Latin1:
        return 2 * length + 4;
    case UTF16:
        return (length & ~static_cast<size_t>(1)) + 4;
    case OtherEncoding:
        break;
    }
    // The converter's work buffer.
    return 0x8000;
}

bool TextCodec::hasMemoryToDecode(size_t length) const { return precheckCodecMemory(decodingBytes(length)); }

String TextCodec::decode(const char* data, size_t length, bool flush)
{
    if (!m_converter || !hasMemoryToDecode(length))
        return String("");
    // Encodings give about one UTF-16 unit per byte or fewer: one allocation as a rule, rather
    // than a growing copy every 4 KB.
    UCharBuffer result;
    result.reserve(length);
    UChar buffer[4096];
    const char* source = data;
    const char* sourceLimit = data + length;
    for (;;) {
        UChar* target = buffer;
        UErrorCode status = U_ZERO_ERROR;
        ucnv_toUnicode(m_converter, &target, buffer + 4096, &source, sourceLimit, nullptr, flush, &status);
        result.append(buffer, static_cast<size_t>(target - buffer));
        // The output buffer is full but input or converted text remains. ICU has moved source
        // forward and holds what did not fit, so the next round goes on from there into the
        // emptied buffer.
        if (status == U_BUFFER_OVERFLOW_ERROR)
            continue;
        // Any other failure ends the piece: the text converted so far is still returned, and the
        // reset keeps the error state out of the next call.
        if (U_FAILURE(status))
            ucnv_reset(m_converter);
        break;
    }
    return String(std::move(result));
}

} // namespace WebCore
