/*
 * Clock and calendar wrappers, the tick count, sleep and the named one-shot timers.
 */
#include "platform/QVBalClock.h"

#include "krt/KrtDebugService.h"
#include "krt/KrtSettingsService.h"
#include "krt/KrtTaskService.h"
#include "krt/KrtWindowManager.h"
#include "platform/QVBalService.h"

#include <string.h>

/* The clock service, or null. */
static const KrtClockService* QVBalClockService(void)
{
    return QVBAL_GROUP(KrtClockService, KRT_GROUP_CLOCK);
}

/* The window manager, or null. */
static const KrtWindowManager* QVBalTimerService(void)
{
    return QVBAL_GROUP(KrtWindowManager, KRT_GROUP_WINDOW_MANAGER);
}

/* Current platform seconds (slot 24); 0 without a clock. */
uint32_t QVBalGetCurrentTime(void)
{
    const KrtClockService* clock = QVBalClockService();
    return clock && clock->GetCurrentTime ? clock->GetCurrentTime() : 0;
}

/* Current platform seconds, also stored through a non-null pointer. */
uint32_t QVBalTime(uint32_t* out)
{
    uint32_t now = QVBalGetCurrentTime();
    if (out)
        *out = now;
    return now;
}

/* Fills the time used for the queue's budget (slot 36); 1 on success. */
int32_t QVBalGetQueueTime(QVBalTimeOfDay* time)
{
    const KrtClockService* clock = QVBalClockService();
    if (!time || !clock || !clock->GetTime)
        return 0;
    return clock->GetTime(time);
}

/* Fills the time of day (slot 40); 1 on success. */
int32_t QVBalGetTimeOfDay(QVBalTimeOfDay* time)
{
    const KrtClockService* clock = QVBalClockService();
    if (!time || !clock || !clock->GetTimeOfDay)
        return 0;
    return clock->GetTimeOfDay(time);
}

/* Fills the time-zone record (slot 44); 1 on success. */
int32_t QVBalGetTimeZoneInfo(QVBalTimeZoneInfo* info)
{
    const KrtClockService* clock = QVBalClockService();
    if (!info || !clock || !clock->GetTimeZoneInfo)
        return 0;
    return clock->GetTimeZoneInfo(info);
}

/* Time-zone offset in minutes (slot 52). */
int32_t QVBalGetTimeZoneOffset(void)
{
    const KrtClockService* clock = QVBalClockService();
    return clock && clock->GetTimeZoneOffset ? clock->GetTimeZoneOffset() : 0;
}

/* Daylight-saving offset in minutes (slot 60). */
int32_t QVBalGetDaylightSavingOffset(void)
{
    const KrtClockService* clock = QVBalClockService();
    return clock && clock->GetDaylightSavingOffset ? clock->GetDaylightSavingOffset() : 0;
}

/* Current platform seconds for the cache and cookies (slot 68). */
uint32_t QVBalGetCurrentSeconds(void)
{
    const KrtClockService* clock = QVBalClockService();
    return clock && clock->GetCurrentSeconds ? clock->GetCurrentSeconds() : 0;
}

/* Platform seconds to UTC date-time fields (slot 84); 1 on success. */
int32_t QVBalSecondsToDateTime(uint32_t seconds, QVBalDateTime* dateTime)
{
    const KrtClockService* clock = QVBalClockService();
    if (!dateTime || !clock || !clock->SecondsToDateTime)
        return 0;
    return clock->SecondsToDateTime(seconds, dateTime);
}

/* UTC date-time fields to platform seconds (slot 88). */
uint32_t QVBalDateTimeToSeconds(const QVBalDateTime* dateTime)
{
    const KrtClockService* clock = QVBalClockService();
    if (!dateTime || !clock || !clock->DateTimeToSeconds)
        return 0;
    return clock->DateTimeToSeconds(dateTime);
}

/* Day of the week of a date (slot 100), 0 = Sunday. */
int32_t QVBalGetDayOfWeek(const QVBalDateTime* dateTime)
{
    const KrtClockService* clock = QVBalClockService();
    if (!dateTime || !clock || !clock->GetDayOfWeek)
        return -1;
    return clock->GetDayOfWeek(dateTime);
}

/* The platform tick count in milliseconds (debug service slot 84). */
uint32_t QVBalGetTickCount(void)
{
    const KrtDebugService* debug = QVBAL_GROUP(KrtDebugService, KRT_GROUP_DEBUG);
    return debug && debug->GetTickCount ? debug->GetTickCount() : 0;
}

/* Sleeps: whole seconds, with any request below one second but not 0 rounded up to one. */
void QVBalSleep(uint32_t milliseconds)
{
    uint32_t seconds = milliseconds / 1000;
    if (milliseconds != 0 && milliseconds < 1000)
        seconds = 1;
    const KrtTaskService* task = QVBAL_GROUP(KrtTaskService, KRT_GROUP_TASK);
    if (task && task->Sleep)
        task->Sleep(seconds);
}

/* The system date format mapped to 0 to 3 (1 for unknown values). */
int32_t QVBalGetDateFormat(void)
{
    const KrtSettingsService* settings = QVBAL_GROUP(KrtSettingsService, KRT_GROUP_SETTINGS);
    int32_t format = settings && settings->GetDateFormat ? settings->GetDateFormat() : 0;
    switch (format) {
    case KRT_DATE_FORMAT_YMD:
        return 0;
    case KRT_DATE_FORMAT_DMY:
        return 1;
    case KRT_DATE_FORMAT_MDY:
        return 2;
    case KRT_DATE_FORMAT_YDM:
        return 3;
    default:
        return 1;
    }
}

/* Creates a named timer; its handle or -1. */
QVBalTimerHandle QVBalCreateTimerAt(const char* name, const char* file, int line)
{
    const KrtWindowManager* wm = QVBalTimerService();
    if (!name || !wm || !wm->CreateTimer)
        return QVBAL_INVALID_TIMER;
    return wm->CreateTimer(name, file, line);
}

/* Starts a timer once; nonzero on success. */
int32_t QVBalStartTimer(QVBalTimerHandle timer, uint32_t milliseconds, QVBalTimerCallback callback, void* param)
{
    const KrtWindowManager* wm = QVBalTimerService();
    if (timer == QVBAL_INVALID_TIMER || !callback || !wm || !wm->StartTimer)
        return 0;
    return wm->StartTimer(timer, milliseconds, callback, param);
}

/* Stops a timer; nonzero on success. */
int32_t QVBalStopTimer(QVBalTimerHandle timer)
{
    const KrtWindowManager* wm = QVBalTimerService();
    if (timer == QVBAL_INVALID_TIMER || !wm || !wm->StopTimer)
        return 0;
    return wm->StopTimer(timer);
}

/* Destroys a timer; nonzero on success. */
int32_t QVBalDestroyTimerAt(QVBalTimerHandle timer, const char* file, int line)
{
    const KrtWindowManager* wm = QVBalTimerService();
    if (timer == QVBAL_INVALID_TIMER || !wm || !wm->DestroyTimer)
        return 0;
    return wm->DestroyTimer(timer, file, line);
}
