/*
 * The platform service table as the platform layer reaches it: the table and module id the
 * module entry stored, and the function table of one service group.
 */
#ifndef QVBAL_SERVICE_H
#define QVBAL_SERVICE_H

#include "krt/KrtServiceTable.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The service table given to the module entry, or null before it ran. */
const KrtServiceTable* QVBalGetServiceTable(void);
/* The module id the host assigned. */
int32_t QVBalGetModuleId(void);
/* Stores the table and id (the module entry does this; tests that skip the entry may too). */
void QVBalSetServiceTable(const KrtServiceTable* table, int32_t moduleId);
/* The function table of a group, or null when there is no table or no such group. */
const void* QVBalGetGroup(int index);

#ifdef __cplusplus
}
#endif

/* The typed function table of a group: QVBAL_GROUP(KrtDebugService, KRT_GROUP_DEBUG). */
#define QVBAL_GROUP(type, index) ((const type*)QVBalGetGroup(index))

#endif
