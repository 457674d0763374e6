#pragma once

#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

// One piece of a request body: bytes, or a file read when the body is sent.
class FormDataElement {
public:
    enum Type { data,
        encodedFile };

    FormDataElement() = default;
    FormDataElement(const char* bytes, size_t length)
        : m_type(data)
        , m_data(bytes, bytes + length)
    {
    }
    explicit FormDataElement(const String& filename)
        : m_type(encodedFile)
        , m_filename(filename)
    {
    }

    Type m_type { data };
    WTF::Vector<char> m_data;
    String m_filename;
};

inline bool operator==(const FormDataElement& a, const FormDataElement& b)
{
    return a.m_type == b.m_type && a.m_data == b.m_data && a.m_filename == b.m_filename;
}

} // namespace WebCore
