#pragma once

#include "engine/platform/text/TextEncoding.h"
#include "engine/wtf/OwnPtr.h"
#include "engine/wtf/RefCounted.h"

namespace WebCore {

// Turns the bytes of a resource into text, finding the charset on the way: a byte-order mark,
// then the HTTP header, an XML declaration, an HTML meta tag or a CSS @charset, then the default.
class TextResourceDecoder : public RefCounted<TextResourceDecoder> {
public:
    enum EncodingSource { DefaultEncoding,
        AutoDetectedEncoding,
        EncodingFromXMLHeader,
        EncodingFromMetaTag,
        EncodingFromCSSCharset,
        EncodingFromHTTPHeader,
        UserChosenEncoding };
    enum ContentType { PlainText,
        HTML,
        XML,
        CSS };

    static PassRefPtr<TextResourceDecoder> create(const String& mimeType, const TextEncoding& defaultEncoding = TextEncoding());
    ~TextResourceDecoder();

    void setEncoding(const TextEncoding&, EncodingSource);
    const TextEncoding& encoding() const { return m_encoding; }
    EncodingSource source() const { return m_source; }
    ContentType contentType() const { return m_contentType; }

    String decode(const char* data, size_t length);
    // As decode(), except that bytes which already are the text's UTF-8 (valid UTF-8 in UTF-8,
    // ASCII in a Latin-1 charset) are handed over as they are while every byte so far was such:
    // true, and `utf8` holds them (a character cut at the end of the piece is kept for the next).
    // False once a piece needs decoding (another charset, a malformed sequence or a Latin-1
    // letter, a piece after one such): `text` is then the piece's text as decode() gives it.
    bool decodeAsUTF8(const char* data, size_t length, WTF::Vector<char>& utf8, String& text);
    String flush();

    static ContentType determineContentType(const String& mimeType);

private:
    TextResourceDecoder(ContentType, const TextEncoding& defaultEncoding);
    bool checkForBOM();
    bool checkForCharset(bool& moreNeeded);
    bool checkForXMLCharset(bool& moreNeeded);
    bool checkForHeadCharset(bool& moreNeeded);
    bool checkForCSSCharset(bool& moreNeeded);
    String decodeBuffered(bool flush);

    ContentType m_contentType;
    TextEncoding m_encoding;
    EncodingSource m_source { DefaultEncoding };
    OwnPtr<TextCodec> m_codec;
    WTF::Vector<char> m_buffer;
    bool m_checkedForBOM { false };
    bool m_checkedForCharset { false };
    bool m_decodedText { false };
};

} // namespace WebCore
