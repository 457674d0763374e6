/*
 * Routes creation and deletion of derived objects to Allocator; because operator new is noexcept,
 * a null result makes the new expression skip the constructor.
 */
#include "memory/CObjectBase.h"

#include "memory/Allocator.h"

namespace WMM {

void* CObjectBase::operator new(size_t bytes) noexcept
{
    return Allocator::allocate(bytes);
}

void* CObjectBase::operator new[](size_t bytes) noexcept
{
    return Allocator::allocate(bytes);
}

void CObjectBase::operator delete(void* block) noexcept
{
    Allocator::deallocate(block);
}

void CObjectBase::operator delete[](void* block) noexcept
{
    Allocator::deallocate(block);
}

} // namespace WMM
