/*
 * Turns a form's names and values into encoded bytes and stores them as pairs: each append call
 * pushes two items, the name first, so readers can walk the list two at a time.
 */
#include "engine/html/FormDataList.h"

namespace WebCore {

// Line breaks in submitted values are sent as CR LF whatever the source had.
static String normalizeLineEndings(const String& value)
{
    String out("");
    for (unsigned i = 0; i < value.length(); ++i) {
        UChar c = value[i];
        if (c == '\r') {
            out.append("\r\n");
            // A CR swallows a directly following LF, so "a\r\nb" keeps one break while "a\n\rb"
            // gets two.
            if (i + 1 < value.length() && value[i + 1] == '\n')
                ++i;
        } else if (c == '\n')
            out.append("\r\n");
        else
            out.append(c);
    }
    return out;
}

void FormDataList::appendData(const String& name, const String& value)
{
    m_items.push_back({ m_encoding.encode(normalizeLineEndings(name)), String(), false });
    m_items.push_back({ m_encoding.encode(normalizeLineEndings(value)), String(), false });
}

void FormDataList::appendFile(const String& name, const String& filename)
{
    m_items.push_back({ m_encoding.encode(name), String(), false });
    m_items.push_back({ CString(""), filename, true });
}

} // namespace WebCore
