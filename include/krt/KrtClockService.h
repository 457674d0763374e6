/*
 * Clock and calendar service (group 19). Platform seconds count from 1 January 1900 00:00 UTC
 * as an unsigned 32-bit number.
 */
#ifndef KRT_CLOCK_SERVICE_H
#define KRT_CLOCK_SERVICE_H

#include "krt/KrtServiceTable.h"
#include "krt/KrtSlots.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Seconds from 1900-01-01 to 1970-01-01. */
#define KRT_SECONDS_1900_TO_1970 2208988800u

typedef struct KrtTimeOfDay {
    uint32_t seconds; /* since 1900-01-01 00:00 UTC */
    int32_t milliseconds; /* 0 to 999 */
} KrtTimeOfDay;

/* A calendar date and time: the full year, month 1 to 12, day 1 to 31. */
typedef struct KrtDateTime {
    int32_t year;
    int32_t month;
    int32_t day;
    int32_t hour;
    int32_t minute;
    int32_t second;
} KrtDateTime;

typedef struct KrtTimeZoneInfo {
    int32_t offsetMinutes; /* east of UTC */
    int32_t daylightMinutes;
    char name[32];
} KrtTimeZoneInfo;

typedef struct KrtClockService {
    KRT_RESERVED_SLOTS(0, 24);
    uint32_t (*GetCurrentTime)(void); /* slot 24 */
    KRT_RESERVED_SLOTS(28, 36);
    /* The time used for time budgets; 1 on success. */
    int32_t (*GetTime)(KrtTimeOfDay* time); /* slot 36 */
    /* The time of day; 1 on success. */
    int32_t (*GetTimeOfDay)(KrtTimeOfDay* time); /* slot 40 */
    int32_t (*GetTimeZoneInfo)(KrtTimeZoneInfo* info); /* slot 44 */
    KRT_RESERVED_SLOTS(48, 52);
    int32_t (*GetTimeZoneOffset)(void); /* slot 52 */
    KRT_RESERVED_SLOTS(56, 60);
    int32_t (*GetDaylightSavingOffset)(void); /* slot 60 */
    KRT_RESERVED_SLOTS(64, 68);
    uint32_t (*GetCurrentSeconds)(void); /* slot 68 */
    KRT_RESERVED_SLOTS(72, 84);
    /* UTC calendar fields of platform seconds; 1 on success. */
    int32_t (*SecondsToDateTime)(uint32_t seconds, KrtDateTime* dateTime); /* slot 84 */
    /* Platform seconds of UTC calendar fields; 0 for a date before 1900 or beyond the range. */
    uint32_t (*DateTimeToSeconds)(const KrtDateTime* dateTime); /* slot 88 */
    KRT_RESERVED_SLOTS(92, 100);
    /* 0 = Sunday; -1 for an invalid date. */
    int32_t (*GetDayOfWeek)(const KrtDateTime* dateTime); /* slot 100 */
} KrtClockService;

#ifdef __cplusplus
}
KRT_CHECK_SLOT(KrtClockService, GetCurrentTime, 24);
KRT_CHECK_SLOT(KrtClockService, GetTime, 36);
KRT_CHECK_SLOT(KrtClockService, GetTimeOfDay, 40);
KRT_CHECK_SLOT(KrtClockService, GetTimeZoneInfo, 44);
KRT_CHECK_SLOT(KrtClockService, GetTimeZoneOffset, 52);
KRT_CHECK_SLOT(KrtClockService, GetDaylightSavingOffset, 60);
KRT_CHECK_SLOT(KrtClockService, GetCurrentSeconds, 68);
KRT_CHECK_SLOT(KrtClockService, SecondsToDateTime, 84);
KRT_CHECK_SLOT(KrtClockService, DateTimeToSeconds, 88);
KRT_CHECK_SLOT(KrtClockService, GetDayOfWeek, 100);
#endif

#endif
