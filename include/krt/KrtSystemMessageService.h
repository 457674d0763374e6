/*
 * System message service (group 151): messages to the handset's system applications.
 */
#ifndef KRT_SYSTEM_MESSAGE_SERVICE_H
#define KRT_SYSTEM_MESSAGE_SERVICE_H

#include "krt/KrtServiceTable.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KrtSystemMessageService {
    /* Posts a system message with three arguments; 1 on success. */
    int32_t (*SysMsgPost)(int32_t message, int32_t arg1, int32_t arg2, int32_t arg3); /* slot 0 */
} KrtSystemMessageService;

#ifdef __cplusplus
}
#endif

#endif
