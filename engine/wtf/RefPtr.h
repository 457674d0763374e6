/*
 * Holds one counted reference to an object that has ref() and deref(), and gives it up when the
 * pointer is destroyed, cleared or assigned again. Copies add a reference, while moves and
 * transfers through PassRefPtr hand over the existing one with the count unchanged. A new object
 * starts with a count of one, so it enters through adoptRef(), which takes that first reference
 * over.
 */
#pragma once

#include "engine/wtf/PassRefPtr.h"

#include <functional>

namespace WTF {

template <typename T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) { }
    RefPtr(T* ptr)
        : m_ptr(ptr)
    {
        if (m_ptr)
            m_ptr->ref();
    }
    RefPtr(const RefPtr& o)
        : RefPtr(o.m_ptr)
    {
    }
    RefPtr(RefPtr&& o) noexcept
        : m_ptr(o.m_ptr)
    {
        o.m_ptr = nullptr;
    }
    template <typename U>
    RefPtr(const RefPtr<U>& o)
        : RefPtr(o.get())
    {
    }
    // leakRef() hands over a reference that is already counted, so ref() is not called here.
    template <typename U>
    RefPtr(const PassRefPtr<U>& o)
        : m_ptr(o.leakRef())
    {
    }
    ~RefPtr()
    {
        if (m_ptr)
            m_ptr->deref();
    }

    RefPtr& operator=(const RefPtr& o) { return *this = o.m_ptr; }
    RefPtr& operator=(RefPtr&& o) noexcept
    {
        // Without this test a self-move would null the pointer and drop its reference.
        if (this != &o) {
            T* old = m_ptr;
            m_ptr = o.m_ptr;
            o.m_ptr = nullptr;
            if (old)
                old->deref();
        }
        return *this;
    }
    RefPtr& operator=(T* ptr)
    {
        // The new object is referenced before the old one is released: assigning the pointer
        // already held, at a count of 1, would otherwise delete it.
        if (ptr)
            ptr->ref();
        // m_ptr is updated before deref(), which may run a destructor that reaches this RefPtr
        // again.
        T* old = m_ptr;
        m_ptr = ptr;
        if (old)
            old->deref();
        return *this;
    }
    template <typename U>
    RefPtr& operator=(const PassRefPtr<U>& o)
    {
        T* old = m_ptr;
        m_ptr = o.leakRef();
        if (old)
            old->deref();
        return *this;
    }
    template <typename U>
    RefPtr& operator=(const RefPtr<U>& o) { return *this = o.get(); }

    T* get() const { return m_ptr; }
    PassRefPtr<T> release()
    {
        // The reference moves to the result, so the count stays the same and this pointer becomes
        // null.
        PassRefPtr<T> result = adoptRef(m_ptr);
        m_ptr = nullptr;
        return result;
    }
    void clear() { *this = nullptr; }
    T& operator*() const { return *m_ptr; }
    T* operator->() const { return m_ptr; }
    bool operator!() const { return !m_ptr; }
    operator bool() const { return m_ptr; }

private:
    T* m_ptr { nullptr };
};

template <typename T>
template <typename U>
PassRefPtr<T>::PassRefPtr(const RefPtr<U>& o)
    : m_ptr(o.get())
{
    if (m_ptr)
        m_ptr->ref();
}

// Wrapping a new object in RefPtr(T*) instead would raise its count to 2 and leave one reference
// that nobody releases.
template <typename T>
PassRefPtr<T> adoptRef(T* ptr)
{
    return PassRefPtr<T>(ptr, PassRefPtr<T>::Adopt);
}

template <typename T, typename U>
bool operator==(const RefPtr<T>& a, const RefPtr<U>& b) { return a.get() == b.get(); }
template <typename T, typename U>
bool operator==(const RefPtr<T>& a, U* b) { return a.get() == b; }
template <typename T, typename U>
bool operator==(T* a, const RefPtr<U>& b) { return a == b.get(); }
template <typename T, typename U>
bool operator!=(const RefPtr<T>& a, const RefPtr<U>& b) { return a.get() != b.get(); }
template <typename T, typename U>
bool operator!=(const RefPtr<T>& a, U* b) { return a.get() != b; }
template <typename T, typename U>
bool operator!=(T* a, const RefPtr<U>& b) { return a != b.get(); }

template <typename T, typename U>
RefPtr<T> static_pointer_cast(const RefPtr<U>& p) { return RefPtr<T>(static_cast<T*>(p.get())); }

} // namespace WTF

namespace std {
template <typename T>
struct hash<WTF::RefPtr<T>> {
    // Hashes the address, in step with operator==, which compares addresses and not contents.
    size_t operator()(const WTF::RefPtr<T>& p) const { return std::hash<T*>()(p.get()); }
};
} // namespace std

using WTF::RefPtr;
