/*
 * Device and system-message queries of the platform layer.
 */
#ifndef QVBAL_SYSTEM_H
#define QVBAL_SYSTEM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The input service's yes/no answer: 1 when the handset edits text inline. */
int QVBalQueryDeviceFlag(void);
/* With null posts system message 46 (0, 0, 1) and returns 1; anything else returns 0. */
int QVBalPostSystemMessage(const void* value);
void QVBalGraphicsNop(int n);

#ifdef __cplusplus
}
#endif

#endif
