/*
 * Input service (group 41): the input-mode query.
 */
#ifndef KRT_INPUT_SERVICE_H
#define KRT_INPUT_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KrtInputService {
    KRT_RESERVED_SLOTS(0, 24);
    /* 1 when the handset edits text inline in the page (touch input), else 0. */
    int32_t (*InputQueryDeviceFlag)(void); /* slot 24 */
} KrtInputService;

#ifdef __cplusplus
}
KRT_CHECK_SLOT(KrtInputService, InputQueryDeviceFlag, 24);
#endif

#endif
