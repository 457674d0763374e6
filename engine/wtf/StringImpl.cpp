/*
 * Builds the storage of String as one block: the object, followed by its characters or by a
 * UCharBuffer. The factory functions return the object's first reference, taken over by
 * adoptRef().
 */
#include "engine/wtf/StringImpl.h"

#include <cstdint>
#include <cstring>
#include <new>

namespace WebCore {

// The object and the bytes that follow it, in one block.
void* StringImpl::allocate(size_t trailingBytes)
{
    // A wrapped sum would allocate too small a block.
    if (trailingBytes > SIZE_MAX - sizeof(StringImpl))
        throw std::bad_alloc();
    return WTF::fastMallocOrThrow(sizeof(StringImpl) + trailingBytes);
}

RefPtr<StringImpl> StringImpl::createUninitialized(size_t length, UChar*& characters)
{
    if (length > UINT32_MAX || length > (SIZE_MAX - sizeof(StringImpl)) / sizeof(UChar))
        throw std::bad_alloc();
    StringImpl* impl = new (allocate(length * sizeof(UChar))) StringImpl(nullptr, static_cast<unsigned>(length), false);
    // The address of the characters follows from the object's own, so it is set after
    // construction.
    impl->m_characters = characters = impl->inlineCharacters();
    return adoptRef(impl);
}

RefPtr<StringImpl> StringImpl::create(const UChar* characters, size_t length)
{
    UChar* data = nullptr;
    RefPtr<StringImpl> impl = createUninitialized(length, data);
    if (length)
        std::memcpy(data, characters, length * sizeof(UChar));
    return impl;
}

RefPtr<StringImpl> StringImpl::adopt(UCharBuffer&& buffer)
{
    if (buffer.size() > UINT32_MAX)
        throw std::bad_alloc();
    void* block = allocate(sizeof(UCharBuffer));
    StringImpl* impl = new (block) StringImpl(nullptr, 0, true);
    new (impl + 1) UCharBuffer(std::move(buffer));
    // Read after the move, since short text lies inside the buffer object itself and changes
    // address.
    impl->bufferChanged();
    return adoptRef(impl);
}

StringImpl::~StringImpl()
{
    // The buffer was built by placement new, so its destructor must be called by hand.
    if (m_hasBuffer)
        buffer().~UCharBuffer();
}

} // namespace WebCore
