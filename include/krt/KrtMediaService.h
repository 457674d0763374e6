/*
 * Media service (group 65): what the media player is doing.
 */
#ifndef KRT_MEDIA_SERVICE_H
#define KRT_MEDIA_SERVICE_H

#include "krt/KrtServiceTable.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KrtMediaService {
    /* 1 while media embedded in a page (a plug-in stream) is playing. */
    int32_t (*MediaIsEmbeddedPlaying)(void); /* slot 0 */
} KrtMediaService;

#ifdef __cplusplus
}
#endif

#endif
