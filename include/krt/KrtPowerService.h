/*
 * Power service (group 23): the display and the data indicator.
 */
#ifndef KRT_POWER_SERVICE_H
#define KRT_POWER_SERVICE_H

#include "krt/KrtServiceTable.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Request (2, 6, 0) switches the data indicator on and (2, 6, 1) off. */
enum {
    KRT_POWER_DEVICE_INDICATOR = 2,
    KRT_POWER_INDICATOR_DATA = 6,
    KRT_POWER_INDICATOR_ON = 0,
    KRT_POWER_INDICATOR_OFF = 1
};

typedef struct KrtPowerService {
    /* 1 when the display is lit, 0 when it is off or dimmed. */
    int32_t (*PowerIsDisplayOn)(void); /* slot 0 */
    /* Switches the display on; 1 on success. */
    int32_t (*PowerDisplayOn)(void); /* slot 4 */
    /* A device request (device, item, value); 1 on success. */
    int32_t (*PowerRequest)(int32_t device, int32_t item, int32_t value); /* slot 8 */
} KrtPowerService;

#ifdef __cplusplus
}
#endif

#endif
