/*
 * Helpers for service function tables whose slots are sparse: a slot is the byte offset the
 * platform documents for a function on its 32-bit ABI, 4 bytes a slot, so slot s is member
 * s / 4 of the table whatever the size of a pointer here.
 */
#ifndef KRT_SLOTS_H
#define KRT_SLOTS_H

/* Unused slots from `from` up to, not including, `to`. */
#define KRT_RESERVED_SLOTS(from, to) void (*reserved_##from[((to) - (from)) / 4])(void)

#ifdef __cplusplus
#include <cstddef>
/* Checks at compile time that `member` of `type` sits at slot `slot`. */
#define KRT_CHECK_SLOT(type, member, slot) \
    static_assert(offsetof(type, member) == ((slot) / 4) * sizeof(void*), #type "::" #member " is not at slot " #slot)
#endif

#endif
