/*
 * Task service (group 5): the running task context and sleeping. A task context names the
 * task on whose behalf the platform runs the code that follows (a module or a handler's task).
 */
#ifndef KRT_TASK_SERVICE_H
#define KRT_TASK_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KrtTaskService {
    KRT_RESERVED_SLOTS(0, 12);
    /* Makes a task current, keeping the previous one; 1 on success. */
    int32_t (*PushTaskContext)(int32_t task); /* slot 12 */
    /* Restores the task that was current before the last push; 1 on success, 0 when none. */
    int32_t (*PopTaskContext)(void); /* slot 16 */
    /* The current task, 0 for the host's own. */
    int32_t (*GetCurrentTask)(void); /* slot 20 */
    KRT_RESERVED_SLOTS(24, 160);
    /* Sleeps whole seconds. */
    void (*Sleep)(uint32_t seconds); /* slot 160 */
} KrtTaskService;

#ifdef __cplusplus
}
KRT_CHECK_SLOT(KrtTaskService, PushTaskContext, 12);
KRT_CHECK_SLOT(KrtTaskService, Sleep, 160);
#endif

#endif
