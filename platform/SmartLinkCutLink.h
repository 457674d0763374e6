/*
 * Telephone numbers (and e-mail links made from them) found in plain text.
 */
#ifndef SMARTLINK_CUT_LINK_H
#define SMARTLINK_CUT_LINK_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum {
    SMARTLINK_TYPE_TELEPHONE = 0,
    SMARTLINK_TYPE_EMAIL = 1
};

enum {
    SMARTLINK_MODE_PREFIXED = 0, /* "TEL: " or "EMAIL: " before the link text */
    SMARTLINK_MODE_PLAIN = 1
};

/* At most this many characters of a text are scanned. */
#define SMARTLINK_MAX_TEXT 1024
/* A cleaned number keeps at most this many characters and needs at least SMARTLINK_MIN_NUMBER. */
#define SMARTLINK_MAX_NUMBER 40
#define SMARTLINK_MIN_NUMBER 3

/* One link found in a text; offsets are characters of the scanned text, end inclusive. */
typedef struct SmartLinkTextLinkInfo {
    uint8_t type;
    int32_t endsAtTextEnd;
    int32_t index;
    int32_t start;
    int32_t end;
    int32_t linkTextLength;
    char* secondText;
    char* textLink;
    uint8_t reserved1[16];
    uint8_t reserved2[16];
} SmartLinkTextLinkInfo;

typedef struct SmartLinkList {
    SmartLinkTextLinkInfo** items;
    int32_t count;
    int32_t capacity;
} SmartLinkList;

/* A new empty list, or null when memory fails. */
SmartLinkList* SmartLinkUiUtilCreateList(void);
/* The number of links in the list (0 for null). */
int32_t SmartLinkUiUtilListCount(const SmartLinkList* list);
/* The link at index, or null when out of range. */
SmartLinkTextLinkInfo* SmartLinkUiUtilListItem(const SmartLinkList* list, int32_t index);
/* Frees the list and every link in it. */
void SmartLinkUiUtilDestroyList(SmartLinkList* list);
/* Frees one link: its texts and the record. */
void SmartLinkUiUtilDestroyLink(SmartLinkTextLinkInfo* link);
/* A new link over text[start, end) of the given type, or null when memory fails. */
SmartLinkTextLinkInfo* SmartLinkUiUtilMakeTextLinkObj(const char* text, int32_t start, int32_t end, int32_t type, int32_t mode);
/* Appends the links found in text (at most SMARTLINK_MAX_TEXT characters of its length) to the
 * list; returns the number appended, or -1 for bad arguments or when memory fails. */
int32_t SmartLinkUiUtilParse(SmartLinkList* list, const char* text, int32_t length, int32_t type, int32_t mode);

#ifdef __cplusplus
}
#endif

#endif
