/*
 * Clock, calendar, tick count, sleep and the named one-shot timers of the window manager.
 */
#ifndef QVBAL_CLOCK_H
#define QVBAL_CLOCK_H

#include "krt/KrtClockService.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int32_t QVBalTimerHandle;
#define QVBAL_INVALID_TIMER (-1)
typedef KrtDateTime QVBalDateTime;
typedef KrtTimeOfDay QVBalTimeOfDay;
typedef KrtTimeZoneInfo QVBalTimeZoneInfo;
/* A timer's expiry callback: the timer and the parameter given when it was started. */
typedef void (*QVBalTimerCallback)(QVBalTimerHandle timer, void* param);

/* Platform seconds (since 1900-01-01 UTC). */
uint32_t QVBalGetCurrentTime(void);
/* The same, also stored through a non-null pointer. */
uint32_t QVBalTime(uint32_t* out);
/* The time of the engine queue's budget; 1 on success. */
int32_t QVBalGetQueueTime(QVBalTimeOfDay* time);
int32_t QVBalGetTimeOfDay(QVBalTimeOfDay* time);
int32_t QVBalGetTimeZoneInfo(QVBalTimeZoneInfo* info);
int32_t QVBalGetTimeZoneOffset(void);
int32_t QVBalGetDaylightSavingOffset(void);
uint32_t QVBalGetCurrentSeconds(void);
int32_t QVBalSecondsToDateTime(uint32_t seconds, QVBalDateTime* dateTime);
uint32_t QVBalDateTimeToSeconds(const QVBalDateTime* dateTime);
int32_t QVBalGetDayOfWeek(const QVBalDateTime* dateTime);
/* Milliseconds of the platform tick counter. */
uint32_t QVBalGetTickCount(void);
/* Sleeps whole seconds: 0 stays 0, 1 to 999 ms sleep 1 second, otherwise ms / 1000. */
void QVBalSleep(uint32_t milliseconds);
/* The system date format: 0x10 -> 0, 0x20 -> 1, 0x30 -> 2, 0x40 -> 3, others -> 1. */
int32_t QVBalGetDateFormat(void);

/* Named timers; the source position goes to the platform's records. */
QVBalTimerHandle QVBalCreateTimerAt(const char* name, const char* file, int line);
/* Starts the timer once; nonzero on success. */
int32_t QVBalStartTimer(QVBalTimerHandle timer, uint32_t milliseconds, QVBalTimerCallback callback, void* param);
int32_t QVBalStopTimer(QVBalTimerHandle timer);
int32_t QVBalDestroyTimerAt(QVBalTimerHandle timer, const char* file, int line);

#ifdef __cplusplus
}
#endif

#define QVBalCreateTimer(name) QVBalCreateTimerAt((name), __FILE__, __LINE__)
#define QVBalDestroyTimer(timer) QVBalDestroyTimerAt((timer), __FILE__, __LINE__)

#endif
