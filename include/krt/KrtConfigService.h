/*
 * Configuration files (group 17): ini-style files of sections and keys that the platform keeps
 * for each module ("BrRmConfig.ini" ...).
 */
#ifndef KRT_CONFIG_SERVICE_H
#define KRT_CONFIG_SERVICE_H

#include "krt/KrtServiceTable.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KrtConfigService {
    /* Opens the configuration file of that name; -1 when there is none. */
    KrtHandle (*ConfigOpen)(const char* fileName); /* slot 0 */
    /* Copies the value of key in section (or defaultValue when the key is absent) into buffer,
     * cut to bufferSize - 1 bytes and zero-terminated. Returns the number of bytes copied, or -1
     * when the key is absent. */
    int32_t (*ConfigGetString)(KrtHandle config, const char* section, const char* key,
        const char* defaultValue, char* buffer, int32_t bufferSize); /* slot 4 */
    /* Closes a file opened by ConfigOpen; 1 on success, 0 for a bad handle. */
    int32_t (*ConfigClose)(KrtHandle config); /* slot 8 */
} KrtConfigService;

#ifdef __cplusplus
}
#endif

#endif
