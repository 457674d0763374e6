#pragma once

#include <cstddef>
#include <utility>

namespace WTF {

template <typename T>
class RefPtr;

// Reference that moves on copy: a function hands its reference to the caller without churn.
template <typename T>
class PassRefPtr {
public:
    PassRefPtr() = default;
    PassRefPtr(std::nullptr_t) { }
    PassRefPtr(T* ptr)
        : m_ptr(ptr)
    {
        if (m_ptr)
            m_ptr->ref();
    }
    PassRefPtr(const PassRefPtr& o)
        : m_ptr(o.leakRef())
    {
    }
    template <typename U>
    PassRefPtr(const PassRefPtr<U>& o)
        : m_ptr(o.leakRef())
    {
    }
    template <typename U>
    PassRefPtr(const RefPtr<U>& o);
    enum AdoptTag { Adopt };
    PassRefPtr(T* ptr, AdoptTag)
        : m_ptr(ptr)
    {
    }
    ~PassRefPtr()
    {
        if (m_ptr)
            m_ptr->deref();
    }
    PassRefPtr& operator=(const PassRefPtr&) = delete;

    T* get() const { return m_ptr; }
    T* leakRef() const
    {
        T* ptr = m_ptr;
        m_ptr = nullptr;
        return ptr;
    }
    // Historical name.
    T* releaseRef() const { return leakRef(); }
    T& operator*() const { return *m_ptr; }
    T* operator->() const { return m_ptr; }
    bool operator!() const { return !m_ptr; }
    operator bool() const { return m_ptr; }

private:
    mutable T* m_ptr { nullptr };
};

// Wraps an object whose reference count already holds the caller's reference.
template <typename T>
PassRefPtr<T> adoptRef(T* ptr);

} // namespace WTF

using WTF::adoptRef;
using WTF::PassRefPtr;
