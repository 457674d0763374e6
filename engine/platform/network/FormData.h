#pragma once

#include "engine/platform/network/FormDataElement.h"
#include "engine/wtf/CString.h"
#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/RefCounted.h"

namespace WebCore {

// A request body as a list of elements.
class FormData : public RefCounted<FormData> {
public:
    static PassRefPtr<FormData> create();
    static PassRefPtr<FormData> create(const void* data, size_t length);
    static PassRefPtr<FormData> create(const CString&);
    PassRefPtr<FormData> copy() const;

    void appendData(const void* data, size_t length);
    void appendFile(const String& filename);
    // The body as text; file elements are left out.
    String flattenToString() const;
    // The bytes of the data elements in order.
    void flatten(WTF::Vector<char>&) const;
    bool isEmpty() const { return m_elements.empty(); }
    const WTF::Vector<FormDataElement>& elements() const { return m_elements; }
    // Multipart bodies name their boundary here so the request can carry it.
    const CString& boundary() const { return m_boundary; }
    void setBoundary(const CString& boundary) { m_boundary = boundary; }

private:
    FormData() = default;
    WTF::Vector<FormDataElement> m_elements;
    CString m_boundary;
};

} // namespace WebCore
