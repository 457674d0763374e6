/*
 * Decodes a script when its text is first asked for, not when it arrives, so an unused script
 * costs only its bytes.
 */
#include "engine/loader/CachedScript.h"

#include "engine/platform/text/TextResourceDecoder.h"

namespace WebCore {

const String& CachedScript::script()
{
    if (!m_decoded && m_data) {
        RefPtr<TextResourceDecoder> decoder = TextResourceDecoder::create("application/javascript", TextEncoding(m_encoding.isEmpty() ? String("ISO-8859-1") : m_encoding));
        if (!m_encoding.isEmpty())
            decoder->setEncoding(TextEncoding(m_encoding), TextResourceDecoder::EncodingFromHTTPHeader);
        m_script = decoder->decode(m_data->data(), m_data->size());
        m_script.append(decoder->flush());
        m_decoded = true;
        // The cache learns of the text's size only now, at two bytes for each UChar.
        setDecodedSize(m_script.length() * sizeof(UChar));
    }
    if (m_script.isNull())
        m_script = String("");
    return m_script;
}

void CachedScript::data(PassRefPtr<SharedBuffer> buffer, bool allDataReceived)
{
    // Cleared before the base call, since a client told there may ask for script() and must get
    // the new text.
    m_decoded = false;
    CachedResource::data(buffer, allDataReceived);
}

void CachedScript::destroyDecodedData()
{
    // References handed out by script() see this change, as they refer to the member itself.
    m_script = String();
    m_decoded = false;
    CachedResource::destroyDecodedData();
}

} // namespace WebCore
