/*
 * Device information service (group 45): device values by key.
 */
#ifndef KRT_DEVICE_INFO_SERVICE_H
#define KRT_DEVICE_INFO_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Key 30: 1 when the handset has a touch screen. */
enum { KRT_DEVICE_KEY_TOUCH = 30 };

typedef struct KrtDeviceInfoService {
    KRT_RESERVED_SLOTS(0, 16);
    /* The value of a device key; 0 for a key the platform does not know. */
    int32_t (*DeviceGetValue)(int32_t key); /* slot 16 */
} KrtDeviceInfoService;

#ifdef __cplusplus
}
KRT_CHECK_SLOT(KrtDeviceInfoService, DeviceGetValue, 16);
#endif

#endif
