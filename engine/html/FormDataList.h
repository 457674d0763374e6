#pragma once

#include "engine/platform/text/TextEncoding.h"
#include "engine/wtf/CString.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

// The name and value pairs a form submits, already encoded in the form's charset.
class FormDataList {
public:
    struct Item {
        CString data;
        String filename; // set for a file item (data then holds the name of the control)
        bool isFile { false };
    };

    explicit FormDataList(const TextEncoding& encoding)
        : m_encoding(encoding)
    {
    }

    void appendData(const String& name, const String& value);
    void appendFile(const String& name, const String& filename);
    const Vector<Item>& items() const { return m_items; } // name, value, name, value ...
    const TextEncoding& encoding() const { return m_encoding; }

private:
    TextEncoding m_encoding;
    Vector<Item> m_items;
};

} // namespace WebCore
