/*
 * Builds a request body as an ordered list of byte runs and file names. Neighboring byte runs are
 * merged as they are appended, and flattening joins the byte runs while skipping files.
 */
#include "engine/platform/network/FormData.h"

#include "engine/wtf/RefPtr.h"

namespace WebCore {

PassRefPtr<FormData> FormData::create() { return adoptRef(new FormData); }

PassRefPtr<FormData> FormData::create(const void* data, size_t length)
{
    RefPtr<FormData> result = create();
    result->appendData(data, length);
    return result.release();
}

PassRefPtr<FormData> FormData::create(const CString& text) { return create(text.data(), text.length()); }

PassRefPtr<FormData> FormData::copy() const
{
    RefPtr<FormData> result = create();
    // Members are copied one by one, so a field added to the class must be added here too.
    result->m_elements = m_elements;
    result->m_boundary = m_boundary;
    return result.release();
}

void FormData::appendData(const void* data, size_t length)
{
    // Keeps empty elements out of the list, and means data is not read when the length is 0.
    if (!length)
        return;
    const char* bytes = static_cast<const char*>(data);
    // Appending "ab" and then "cd" leaves one element "abcd"; with a file between them there are
    // three, which preserves the order.
    if (!m_elements.empty() && m_elements.back().m_type == FormDataElement::data) {
        auto& last = m_elements.back().m_data;
        last.insert(last.end(), bytes, bytes + length);
        return;
    }
    m_elements.push_back(FormDataElement(bytes, length));
}

void FormData::appendFile(const String& filename) { m_elements.push_back(FormDataElement(filename)); }

void FormData::flatten(WTF::Vector<char>& out) const
{
    // Earlier contents of the output are discarded, not appended to.
    out.clear();
    for (const FormDataElement& element : m_elements) {
        if (element.m_type == FormDataElement::data)
            out.insert(out.end(), element.m_data.begin(), element.m_data.end());
    }
}

String FormData::flattenToString() const
{
    WTF::Vector<char> bytes;
    flatten(bytes);
    return String(bytes.data(), bytes.size());
}

} // namespace WebCore
