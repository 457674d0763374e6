/*
 * Language service (group 15): system values by key, among them the handset language.
 */
#ifndef KRT_LANGUAGE_SERVICE_H
#define KRT_LANGUAGE_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Key of the handset language (0, 1, 2 ... as the platform numbers its languages). */
enum { KRT_LANGUAGE_KEY = 1335 };

typedef struct KrtLanguageService {
    KRT_RESERVED_SLOTS(0, 12);
    /* The value of a system key; 0 for a key the platform does not know. */
    int32_t (*LangGetValue)(int32_t key); /* slot 12 */
} KrtLanguageService;

#ifdef __cplusplus
}
KRT_CHECK_SLOT(KrtLanguageService, LangGetValue, 12);
#endif

#endif
