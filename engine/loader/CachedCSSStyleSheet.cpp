/*
 * Decodes a style sheet's bytes to text once they are complete, and counts that text as the
 * resource's decoded size.
 */
#include "engine/loader/CachedCSSStyleSheet.h"

#include "engine/platform/text/TextResourceDecoder.h"

namespace WebCore {

static String decodeText(SharedBuffer* bytes, const char* mimeType, const String& charset)
{
    if (!bytes)
        return String("");
    RefPtr<TextResourceDecoder> decoder = TextResourceDecoder::create(mimeType, TextEncoding(charset.isEmpty() ? String("ISO-8859-1") : charset));
    // A named charset is set as if it came from the HTTP header; without one, ISO-8859-1 is just
    // the default.
    if (!charset.isEmpty())
        decoder->setEncoding(TextEncoding(charset), TextResourceDecoder::EncodingFromHTTPHeader);
    String text = decoder->decode(bytes->data(), bytes->size());
    text.append(decoder->flush());
    return text;
}

void CachedCSSStyleSheet::data(PassRefPtr<SharedBuffer> buffer, bool allDataReceived)
{
    RefPtr<SharedBuffer> bytes = buffer;
    if (allDataReceived) {
        // Decoded before the base call, which tells the clients, who may read sheetText() at once.
        m_sheet = decodeText(bytes.get(), "text/css", m_encoding);
        setDecodedSize(m_sheet.length() * sizeof(UChar));
    }
    CachedResource::data(bytes.release(), allDataReceived);
}

void CachedCSSStyleSheet::destroyDecodedData()
{
    // Only data() makes the text, so it must stay while a client may read it.
    if (hasClients())
        return;
    m_sheet = String();
    CachedResource::destroyDecodedData();
}

} // namespace WebCore
