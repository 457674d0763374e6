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
};

} // namespace WebCore
