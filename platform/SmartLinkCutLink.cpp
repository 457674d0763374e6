/*
 * Finding telephone numbers in plain text.
 */
#include "platform/SmartLinkCutLink.h"

#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"

#include <string.h>

/* Whether c is a decimal digit. */
static int SmartLinkIsDigit(int c)
{
    return c >= '0' && c <= '9';
}

/* Whether c counts as a dialling digit (digits, '*' and '#'). */
static int SmartLinkIsDialDigit(int c)
{
    return SmartLinkIsDigit(c) || c == '*' || c == '#';
}

/* Whether c may stand in an e-mail address. */
static int SmartLinkIsEmailChar(int c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || SmartLinkIsDigit(c))
        return 1;
    return c && strchr("!$&*+-._@", c) != 0;
}

/* Whether c is removed from a number's link text. */
static int SmartLinkIsSeparator(int c)
{
    return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')';
}

/* A new empty list, or null when memory fails. */
SmartLinkList* SmartLinkUiUtilCreateList(void)
{
    SmartLinkList* list = (SmartLinkList*)QVBalMemCalloc(1, sizeof(SmartLinkList));
    return list;
}

/* The number of links in the list. */
int32_t SmartLinkUiUtilListCount(const SmartLinkList* list)
{
    return list ? list->count : 0;
}

/* The link at index, or null. */
SmartLinkTextLinkInfo* SmartLinkUiUtilListItem(const SmartLinkList* list, int32_t index)
{
    if (!list || index < 0 || index >= list->count)
        return 0;
    return list->items[index];
}

/* Frees one link with its texts. */
void SmartLinkUiUtilDestroyLink(SmartLinkTextLinkInfo* link)
{
    if (!link)
        return;
    QVBalMemFree(link->textLink);
    QVBalMemFree(link->secondText);
    QVBalMemFree(link);
}

/* Frees the list and its links. */
void SmartLinkUiUtilDestroyList(SmartLinkList* list)
{
    if (!list)
        return;
    for (int32_t i = 0; i < list->count; ++i)
        SmartLinkUiUtilDestroyLink(list->items[i]);
    QVBalMemFree(list->items);
    QVBalMemFree(list);
}

/* Appends a link; 0 on success, -1 when memory fails (the link is not taken). */
static int SmartLinkListAppend(SmartLinkList* list, SmartLinkTextLinkInfo* link)
{
    if (list->count == list->capacity) {
        int32_t capacity = list->capacity ? list->capacity * 2 : 8;
        SmartLinkTextLinkInfo** items = (SmartLinkTextLinkInfo**)QVBalMemRealloc(list->items, capacity * sizeof(*items));
        if (!items)
            return -1;
        list->items = items;
        list->capacity = capacity;
    }
    list->items[list->count++] = link;
    return 0;
}

/* A new link whose link text is text (prefixed in mode 0), covering [start, end) of the scanned
 * text; null when memory fails. */
SmartLinkTextLinkInfo* SmartLinkUiUtilMakeTextLinkObj(const char* text, int32_t start, int32_t end, int32_t type, int32_t mode)
{
    if (!text)
        return 0;
    SmartLinkTextLinkInfo* link = (SmartLinkTextLinkInfo*)QVBalMemCalloc(1, sizeof(SmartLinkTextLinkInfo));
    if (!link)
        return 0;
    link->type = (uint8_t)type;
    link->start = start;
    link->end = end - 1;
    const char* prefix = "";
    if (mode == SMARTLINK_MODE_PREFIXED && type == SMARTLINK_TYPE_TELEPHONE)
        prefix = "TEL: ";
    else if (mode == SMARTLINK_MODE_PREFIXED && type == SMARTLINK_TYPE_EMAIL)
        prefix = "EMAIL: ";
    size_t textLength = strlen(text);
    if (mode == SMARTLINK_MODE_PLAIN && type == SMARTLINK_TYPE_TELEPHONE && textLength > SMARTLINK_MAX_NUMBER + 1)
        textLength = SMARTLINK_MAX_NUMBER + 1;
    size_t prefixLength = strlen(prefix);
    link->textLink = (char*)QVBalMemAlloc(prefixLength + textLength + 1);
    if (!link->textLink) {
        QVBalDebug(2, "SmartLinkUiUtilMakeTextLinkObj: QVBalMemAlloc for pUiTextObj->pSmartLinkTextLinkInfo->pmszTextLink failed\n");
        QVBalMemFree(link);
        return 0;
    }
    memcpy(link->textLink, prefix, prefixLength);
    memcpy(link->textLink + prefixLength, text, textLength);
    link->textLink[prefixLength + textLength] = 0;
    link->linkTextLength = (int32_t)(prefixLength + textLength);
    return link;
}

/* Whether text[p, length) begins with the shape of an e-mail address. */
static int SmartLinkStartsWithEmail(const char* text, int32_t p, int32_t length)
{
    int32_t end = p;
    while (end < length && SmartLinkIsEmailChar((unsigned char)text[end]))
        ++end;
    int32_t at = -1;
    for (int32_t i = p; i < end; ++i) {
        if (text[i] != '@')
            continue;
        if (i + 1 < end && text[i + 1] == '@')
            return 0;
        if (at < 0)
            at = i;
    }
    if (at < 0)
        return 0;
    for (int32_t i = at + 1; i < end; ++i) {
        if (text[i] != '@')
            return 1;
    }
    return 0;
}

/* Whether three dialling digits start at p, with only single '-' and '.' between them and
 * spaces and parentheses anywhere. */
static int SmartLinkStartCheck(const char* text, int32_t p, int32_t length)
{
    int digits = SmartLinkIsDialDigit((unsigned char)text[p]) ? 1 : 0;
    int dashes = 0;
    int dots = 0;
    for (int32_t i = p + 1; i < length && digits < 3; ++i) {
        int c = (unsigned char)text[i];
        if (SmartLinkIsDialDigit(c)) {
            ++digits;
            dashes = dots = 0;
        } else if (c == '-') {
            if (++dashes > 1)
                return 0;
        } else if (c == '.') {
            if (++dots > 1)
                return 0;
        } else if (c != ' ' && c != '(' && c != ')')
            return 0;
    }
    return digits >= 3;
}

/* The end (exclusive) of the candidate starting at p, trailing spaces trimmed; *raw gets the end
 * before trimming. */
static int32_t SmartLinkCandidateEnd(const char* text, int32_t p, int32_t length, int32_t* raw)
{
    int32_t i = p;
    if (text[i] == '+')
        ++i;
    for (; i < length; ++i) {
        int c = (unsigned char)text[i];
        int next = i + 1 < length ? (unsigned char)text[i + 1] : 0;
        if (c == ' ' && next == ' ')
            break;
        if (c == '-' && next == '-')
            break;
        if (c == '.' && (next == '.' || !SmartLinkIsDigit(next)))
            break;
        if (!SmartLinkIsDialDigit(c) && !SmartLinkIsSeparator(c))
            break;
    }
    *raw = i;
    while (i > p && text[i - 1] == ' ')
        --i;
    return i;
}

/* Whether the digits of [p, end) read as a date or a price rather than a number to call: a
 * currency sign or a '/' or ':' beside it, two or three groups of a date, or a decimal part of
 * two digits. */
static int SmartLinkLooksLikeDateOrPrice(const char* text, int32_t p, int32_t end, int32_t length)
{
    int before = p > 0 ? (unsigned char)text[p - 1] : 0;
    int after = end < length ? (unsigned char)text[end] : 0;
    if ((before == ',' || before == '.') && p >= 2 && SmartLinkIsDigit((unsigned char)text[p - 2]))
        return 1; /* the tail of 1,299 */
    if (before == '$' || before == '/' || before == ':' || after == '/' || after == ':' || after == '%')
        return 1;
    /* Currency signs in UTF-8: the euro (E2 82 AC), the pound (C2 A3) and the yen (C2 A5). */
    if (p >= 3 && (unsigned char)text[p - 3] == 0xE2 && (unsigned char)text[p - 2] == 0x82 && before == 0xAC)
        return 1;
    /* The pound and the yen as single Latin-1 bytes or in UTF-8 (C2 A3, C2 A5). */
    if (before == 0xA3 || before == 0xA5)
        return 1;
    if (after == 0xE2 || after == 0xC2)
        return 1;
    int groups[4];
    int count = 0;
    int run = 0;
    char separator = 0;
    for (int32_t i = p; i <= end; ++i) {
        int c = i < end ? (unsigned char)text[i] : 0;
        if (SmartLinkIsDigit(c)) {
            ++run;
            continue;
        }
        if (i < end && c != '.' && c != '-')
            return 0;
        if (!run || count == 4)
            return 0;
        if (i < end && separator && c != separator)
            return 0;
        if (i < end)
            separator = (char)c;
        groups[count++] = run;
        run = 0;
    }
    if (separator == '.' && count == 2 && groups[1] == 2)
        return 1; /* 12.50 */
    if (count == 3 && groups[0] <= 2 && groups[1] <= 2 && (groups[2] == 2 || groups[2] == 4))
        return 1; /* 26.12.2026, 26-12-26 */
    if (count == 3 && groups[0] == 4 && groups[1] <= 2 && groups[2] <= 2)
        return 1; /* 2026-12-26 */
    return 0;
}

/* Whether an earlier link of the list has the same number (after its "TEL: " prefix). */
static int SmartLinkIsDuplicate(const SmartLinkList* list, const char* number)
{
    for (int32_t i = 0; i < list->count; ++i) {
        const char* linkText = list->items[i]->textLink;
        if (!strncmp(linkText, "TEL: ", 5) && !strcmp(linkText + 5, number))
            return 1;
    }
    return 0;
}

/* Tests for a number at p: 0 when nothing was measured, otherwise the position behind the
 * candidate; *link gets the link made, or null when the candidate was rejected (or memory failed,
 * then *failed is set). */
static int32_t SmartLinkTestNumber(const SmartLinkList* list, const char* text, int32_t p, int32_t length, int32_t mode, SmartLinkTextLinkInfo** link, int* failed)
{
    *link = 0;
    int c = (unsigned char)text[p];
    if (!SmartLinkIsDialDigit(c) && c != '+')
        return 0;
    if (c == '+' && !(p + 1 < length && SmartLinkIsDigit((unsigned char)text[p + 1])))
        return 0;
    if (!SmartLinkStartCheck(text, p, length))
        return 0;
    int32_t raw = 0;
    int32_t end = SmartLinkCandidateEnd(text, p, length, &raw);
    int32_t behind = raw > p ? raw : p + 1;
    if (mode == SMARTLINK_MODE_PLAIN && SmartLinkStartsWithEmail(text, raw, length))
        return behind;
    int hasDigit = 0;
    for (int32_t i = p; i < end; ++i)
        hasDigit |= SmartLinkIsDigit((unsigned char)text[i]);
    if (!hasDigit)
        return behind;
    if ((text[end - 1] == ')' || text[end - 1] == '(') && end - 1 > p)
        --end;
    while (end > p && text[end - 1] == ' ')
        --end;
    if (SmartLinkLooksLikeDateOrPrice(text, p, end, length))
        return behind;
    char number[SMARTLINK_MAX_NUMBER + 1];
    int32_t n = 0;
    for (int32_t i = p; i < end && n < SMARTLINK_MAX_NUMBER; ++i) {
        if (!SmartLinkIsSeparator((unsigned char)text[i]))
            number[n++] = text[i];
    }
    number[n] = 0;
    if (n < SMARTLINK_MIN_NUMBER)
        return behind;
    if (list->count && list->items[list->count - 1]->endsAtTextEnd && p == 0)
        return behind;
    if (mode == SMARTLINK_MODE_PREFIXED && SmartLinkIsDuplicate(list, number))
        return behind;
    *link = SmartLinkUiUtilMakeTextLinkObj(number, p, end, SMARTLINK_TYPE_TELEPHONE, mode);
    if (!*link) {
        *failed = 1;
        return behind;
    }
    (*link)->endsAtTextEnd = raw >= length;
    return behind;
}

/* Appends the links of text to the list; the number appended, or -1. */
int32_t SmartLinkUiUtilParse(SmartLinkList* list, const char* text, int32_t length, int32_t type, int32_t mode)
{
    if (!list || !text || length < 0 || type != SMARTLINK_TYPE_TELEPHONE)
        return -1;
    if (length > SMARTLINK_MAX_TEXT)
        length = SMARTLINK_MAX_TEXT;
    int32_t first = list->count;
    int failed = 0;
    for (int32_t p = 0; p < length && !failed;) {
        SmartLinkTextLinkInfo* link = 0;
        int32_t behind = SmartLinkTestNumber(list, text, p, length, mode, &link, &failed);
        if (link && SmartLinkListAppend(list, link)) {
            SmartLinkUiUtilDestroyLink(link);
            failed = 1;
        }
        p = behind ? behind : p + 1;
    }
    for (int32_t i = first; i < list->count; ++i) {
        list->items[i]->index = i;
        memset(list->items[i]->reserved1, 0xFF, sizeof(list->items[i]->reserved1));
        memset(list->items[i]->reserved2, 0xFF, sizeof(list->items[i]->reserved2));
    }
    return failed ? -1 : list->count - first;
}
