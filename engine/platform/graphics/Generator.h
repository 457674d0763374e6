#pragma once

namespace WebCore {

// Intrusively counted shared graphics object (gradients, patterns, images).
class GraphicsRefCounted {
public:
    void ref() { ++m_refCount; }
    void deref()
    {
        if (--m_refCount <= 0)
            delete this;
    }
    int refCount() const { return m_refCount; }

protected:
    GraphicsRefCounted() = default;
    GraphicsRefCounted(const GraphicsRefCounted&) = delete;
    GraphicsRefCounted& operator=(const GraphicsRefCounted&) = delete;
    virtual ~GraphicsRefCounted() = default;

private:
    int m_refCount { 1 };
};

// Holds one reference on a counted object.
template <typename T>
class GraphicsRef {
public:
    GraphicsRef() = default;
    GraphicsRef(T* ptr)
        : m_ptr(ptr)
    {
        if (m_ptr)
            m_ptr->ref();
    }
    GraphicsRef(const GraphicsRef& other)
        : GraphicsRef(other.m_ptr)
    {
    }
    GraphicsRef& operator=(const GraphicsRef& other)
    {
        GraphicsRef copy(other);
        T* old = m_ptr;
        m_ptr = copy.m_ptr;
        copy.m_ptr = old;
        return *this;
    }
    ~GraphicsRef()
    {
        if (m_ptr)
            m_ptr->deref();
    }
    // Takes over a reference the caller already holds (a newly created object).
    static GraphicsRef adopt(T* ptr)
    {
        GraphicsRef result;
        result.m_ptr = ptr;
        return result;
    }
    T* get() const { return m_ptr; }
    T* operator->() const { return m_ptr; }
    T& operator*() const { return *m_ptr; }
    explicit operator bool() const { return m_ptr; }

private:
    T* m_ptr { nullptr };
};

} // namespace WebCore
