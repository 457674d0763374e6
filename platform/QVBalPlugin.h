/*
 * The platform's plug-in registry (group 239).
 */
#ifndef QVBAL_PLUGIN_H
#define QVBAL_PLUGIN_H

#include "krt/KrtPluginRegistryService.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The registered plug-ins, or null when the platform has no registry. */
const KrtPluginList* QVBalGetPluginList(void);

#ifdef __cplusplus
}
#endif

#endif
