#pragma once

#include "engine/wtf/FastMalloc.h"

#include <cassert>

namespace WTF {

// Intrusive reference count; the object deletes itself when the last reference goes.
template <typename T>
class RefCounted {
    WTF_MAKE_FAST_ALLOCATED;

public:
    void ref() { ++m_refCount; }
    void deref()
    {
        assert(m_refCount > 0);
        if (--m_refCount)
            return;
        delete static_cast<T*>(this);
    }
    bool hasOneRef() const { return m_refCount == 1; }
    int refCount() const { return m_refCount; }

protected:
    RefCounted() = default;
    ~RefCounted() = default;
    RefCounted(const RefCounted&) = delete;
    RefCounted& operator=(const RefCounted&) = delete;

private:
    int m_refCount { 1 };
};

} // namespace WTF

using WTF::RefCounted;
