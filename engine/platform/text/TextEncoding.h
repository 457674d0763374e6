#pragma once

#include "engine/wtf/String.h"

struct UConverter;

namespace WebCore {

// A character encoding known to ICU, under its canonical MIME name.
class TextEncoding {
public:
    TextEncoding() = default;
    explicit TextEncoding(const char* name);
    explicit TextEncoding(const String& name);

    bool isValid() const { return !m_name.isNull(); }
    const String& name() const { return m_name; }
    bool isUTF16() const;
    // Encoding as used in form submission: characters the encoding lacks become "&#N;".
    CString encode(const String&) const;
    // One-shot decoding; malformed bytes become U+FFFD.
    String decode(const char* data, size_t length) const;
    // The encoding that a page labelled with this one really uses (Latin-1 labels mean
    // windows-1252, as browsers read them).
    TextEncoding effectiveEncoding() const;

private:
    String m_name;
};

inline bool operator==(const TextEncoding& a, const TextEncoding& b) { return a.name() == b.name(); }
inline bool operator!=(const TextEncoding& a, const TextEncoding& b) { return !(a == b); }

const TextEncoding& UTF8Encoding();
const TextEncoding& Latin1Encoding();
const TextEncoding& WindowsLatin1Encoding();

// Streaming decoder: bytes of a multi-byte character split across pieces are kept until the
// rest arrives.
class TextCodec {
    WTF_MAKE_FAST_ALLOCATED;

public:
    explicit TextCodec(const TextEncoding&);
    ~TextCodec();
    TextCodec(const TextCodec&) = delete;
    TextCodec& operator=(const TextCodec&) = delete;

    // The text of `data`; empty (and the out-of-memory state entered) when the control's
    // instance has not the memory to decode it.
    String decode(const char* data, size_t length, bool flush);
    // Whether the control's instance has the memory to decode `length` bytes; when it has not
    // the out-of-memory state is entered.
    bool hasMemoryToDecode(size_t length) const;

private:
    enum Kind { Latin1,
        UTF16,
        OtherEncoding };
    // What decoding `length` bytes takes besides the result.
    size_t decodingBytes(size_t length) const;

    UConverter* m_converter { nullptr };
    Kind m_kind;
};

} // namespace WebCore
