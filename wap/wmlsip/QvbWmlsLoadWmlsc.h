/*
 * Loader of WMLScript compilation units: header, constant pool, pragma pool with the access
 * check, function pool and the unit's interpreter stacks.
 */
#ifndef QVB_WMLS_LOAD_WMLSC_H
#define QVB_WMLS_LOAD_WMLSC_H

#include "wap/wmlsip/QvbWmlsTypes.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Loads a unit from `length` bytes; null with the engine's error word set on failure.
   `url` (may be null) is the unit's own URL; `engine` gives the access check its caller. */
QvbWmlsUnit* QvbWmlsLoadWmlsc(QvbWmlsEngine* engine, const uint8_t* bytes, int32_t length, const char* url);

/* Frees a unit and everything it holds; null is ignored. */
void QvbWmlsFreeUnit(QvbWmlsUnit* unit);

/* The index of the function with that name, or -1. */
int32_t QvbWmlsFindFunction(const QvbWmlsUnit* unit, const char* name);

#ifdef __cplusplus
}
#endif

#endif
