/*
 * Plug-in registry (group 239): the plug-ins the handset offers, each through a descriptor
 * that fills a record with its texts and its three entry points.
 */
#ifndef KRT_PLUGIN_REGISTRY_SERVICE_H
#define KRT_PLUGIN_REGISTRY_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KRT_PLUGIN_LIST_CAPACITY 10

/* Filled by a descriptor into buffers the caller made of the descriptor's sizes: MIME types
 * separated by "|", per type one extension list ("," between extensions), lists separated by
 * "|". Entry points are null when the plug-in lacks one. */
typedef struct KrtPluginDescriptorRecord {
    char* name;
    char* description;
    char* mimeTypes;
    char* extensions;
    void* getEntryPoints; /* NP_GetEntryPoints */
    void* initialize; /* NP_Initialize */
    void* shutdown; /* NP_Shutdown */
} KrtPluginDescriptorRecord;

typedef struct KrtPluginDescriptor KrtPluginDescriptor;

typedef struct KrtPluginDescriptorOps {
    /* Fills the record; 1 on success. */
    int32_t (*Fill)(const KrtPluginDescriptor* self, KrtPluginDescriptorRecord* record); /* slot 0 */
    /* Prepares the descriptor before its record is filled; 1 on success. */
    int32_t (*Prepare)(const KrtPluginDescriptor* self); /* slot 4 */
} KrtPluginDescriptorOps;

struct KrtPluginDescriptor {
    const KrtPluginDescriptorOps* ops;
    /* Byte sizes of the name, description, MIME-type list and extension lists, terminating
     * zero included. */
    uint32_t nameSize;
    uint32_t descriptionSize;
    uint32_t mimeTypesSize;
    uint32_t extensionsSize;
};

typedef struct KrtPluginList {
    const KrtPluginDescriptor* descriptors[KRT_PLUGIN_LIST_CAPACITY];
    int32_t count;
} KrtPluginList;

typedef struct KrtPluginRegistryService {
    KRT_RESERVED_SLOTS(0, 12);
    /* The registered plug-ins; valid until the registry changes. */
    const KrtPluginList* (*PluginGetList)(void); /* slot 12 */
} KrtPluginRegistryService;

#ifdef __cplusplus
}
KRT_CHECK_SLOT(KrtPluginRegistryService, PluginGetList, 12);
#endif

#endif
