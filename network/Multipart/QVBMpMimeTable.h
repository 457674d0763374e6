/*
 * The MIME code table: every content type the module knows has a 16-bit code
 * (major * 4096 + branch * 256 + position) and a content class.
 */
#ifndef QVB_MP_MIME_TABLE_H
#define QVB_MP_MIME_TABLE_H

#ifdef __cplusplus
extern "C" {
#endif

#define QVB_MIME_UNKNOWN 0xFFFF
#define QVB_MIME_ROW_COUNT 166

/* Content classes of a code. */
enum {
    QVB_MIME_CLASS_TEXT = 0,
    QVB_MIME_CLASS_IMAGE = 1,
    QVB_MIME_CLASS_VECTOR = 2,
    QVB_MIME_CLASS_VIDEO = 3,
    QVB_MIME_CLASS_AUDIO = 4,
    QVB_MIME_CLASS_AMR = 5,
    QVB_MIME_CLASS_CALENDAR = 6,
    QVB_MIME_CLASS_VCARD = 7,
    QVB_MIME_CLASS_MARKUP = 8,
    QVB_MIME_CLASS_DOCUMENT = 9,
    QVB_MIME_CLASS_THEME = 10,
    QVB_MIME_CLASS_OTHER = 11
};

unsigned short QVBMpGetMimeCode(const char* name);
unsigned short QVBMpGetMimeCodeN(const char* name, int length);
const char* QVBMpGetMimeName(unsigned short code);
int QVBMpGetContentClass(unsigned short code);
int QVBMpIsDisplayableType(unsigned short code);

#ifdef __cplusplus
}
#endif

#endif
