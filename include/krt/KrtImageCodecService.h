/*
 * Image codec service (group 131): what the platform's decoders make of encoded image data.
 */
#ifndef KRT_IMAGE_CODEC_SERVICE_H
#define KRT_IMAGE_CODEC_SERVICE_H

#include "krt/KrtServiceTable.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Image type codes of the codec. */
enum {
    KRT_IMAGE_TYPE_UNKNOWN = 0,
    KRT_IMAGE_TYPE_GIF = 0x10000,
    KRT_IMAGE_TYPE_PNG = 0x20000,
    KRT_IMAGE_TYPE_WBMP = 0x40000,
    KRT_IMAGE_TYPE_JPEG = 0x80000,
    KRT_IMAGE_TYPE_BMP = 0x100000,
    KRT_IMAGE_TYPE_TIFF = 0x200000,
    KRT_IMAGE_TYPE_ANIMATED_GIF = 0x400000
};

typedef struct KrtImageCodecService {
    /* The type of encoded data, KRT_IMAGE_TYPE_UNKNOWN when no decoder takes it. */
    int32_t (*CodecGetImageType)(const uint8_t* data, int32_t length); /* slot 0 */
    /* Width, height and the bytes a decoded ARGB8888 frame takes; 1 on success. */
    int32_t (*CodecGetImageInfo)(const uint8_t* data, int32_t length, int32_t* width, int32_t* height,
        int32_t* decodeSize); /* slot 4 */
} KrtImageCodecService;

#ifdef __cplusplus
}
#endif

#endif
