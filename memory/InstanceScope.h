/*
 * Makes an allocator instance current for the life of the scope and restores the previous
 * one when it ends. Scopes nest strictly.
 */
#ifndef WMM_INSTANCE_SCOPE_H
#define WMM_INSTANCE_SCOPE_H

#include "memory/Allocator.h"

namespace WMM {

class InstanceScope {
public:
    explicit InstanceScope(InstanceId id)
        : m_saved(Allocator::currentInstance())
    {
        Allocator::setCurrentInstance(id);
    }
    ~InstanceScope() { Allocator::setCurrentInstance(m_saved); }

    InstanceScope(const InstanceScope&) = delete;
    InstanceScope& operator=(const InstanceScope&) = delete;

private:
    InstanceId m_saved;
};

} // namespace WMM

#endif
