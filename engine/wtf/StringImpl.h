#pragma once

#include "engine/wtf/RefCounted.h"
#include "engine/wtf/RefPtr.h"

#include <string>
#include <unicode/umachine.h>

namespace WebCore {

typedef std::basic_string<UChar, std::char_traits<UChar>, WTF::FastAllocator<UChar>> UCharBuffer;

// Shared UTF-16 storage of String. A string made at its final length keeps its characters in
// the same block, right after the object: one allocation and one free. An adopted buffer, and
// the buffer of a string that grows, is kept instead (in that same place), so that appends to
// a string held once extend it in place.
class StringImpl : public RefCounted<StringImpl> {
public:
    // A string of `length` characters for the caller to write through `characters` before it
    // is shared.
    static RefPtr<StringImpl> createUninitialized(size_t length, UChar*& characters);
    static RefPtr<StringImpl> create(const UChar*, size_t length);
    static RefPtr<StringImpl> adopt(UCharBuffer&&);
    ~StringImpl();

    const UChar* characters() const { return m_characters; }
    unsigned length() const { return m_length; }
    // Shortens a string held once whose characters follow the object.
    void shrinkInline(unsigned length)
    {
        if (length < m_length)
            m_length = length;
    }

    bool hasBuffer() const { return m_hasBuffer; }
    // The buffer of an adopted string; bufferChanged() follows every change made through it.
    UCharBuffer& buffer() { return *reinterpret_cast<UCharBuffer*>(this + 1); }
    void bufferChanged()
    {
        m_characters = buffer().data();
        m_length = static_cast<unsigned>(buffer().size());
    }

private:
    StringImpl(const UChar* characters, unsigned length, bool hasBuffer)
        : m_characters(characters)
        , m_length(length)
        , m_hasBuffer(hasBuffer)
    {
    }
    static void* allocate(size_t trailingBytes);
    UChar* inlineCharacters() { return reinterpret_cast<UChar*>(this + 1); }

    const UChar* m_characters;
    unsigned m_length;
    bool m_hasBuffer;
};

static_assert(sizeof(StringImpl) % alignof(UCharBuffer) == 0, "the trailing buffer is aligned");

} // namespace WebCore
