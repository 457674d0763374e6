/*
 * System settings service (group 147): the handset's locale number, numbered system settings
 * and the date format.
 */
#ifndef KRT_SETTINGS_SERVICE_H
#define KRT_SETTINGS_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Date-format setting values. */
enum {
    KRT_DATE_FORMAT_YMD = 0x10,
    KRT_DATE_FORMAT_DMY = 0x20,
    KRT_DATE_FORMAT_MDY = 0x30,
    KRT_DATE_FORMAT_YDM = 0x40
};

typedef struct KrtSettingsService {
    KRT_RESERVED_SLOTS(0, 12);
    /* The handset's locale number (0 Korean, 1 English, 2 German ...). */
    int32_t (*GetLocale)(void); /* slot 12 */
    KRT_RESERVED_SLOTS(16, 20);
    /* A numbered system setting (576: the input language); 0 when unset. */
    int32_t (*GetSystemSetting)(int32_t key); /* slot 20 */
    KRT_RESERVED_SLOTS(24, 28);
    int32_t (*GetDateFormat)(void); /* slot 28 */
} KrtSettingsService;

#ifdef __cplusplus
}
KRT_CHECK_SLOT(KrtSettingsService, GetLocale, 12);
KRT_CHECK_SLOT(KrtSettingsService, GetSystemSetting, 20);
KRT_CHECK_SLOT(KrtSettingsService, GetDateFormat, 28);
#endif

#endif
