// The core service groups on Linux: C library (1), debug (3), task (5), memory (7), clock (19),
// window manager (21), module (27) and system settings (147).
#include "krt/KrtCLibService.h"
#include "krt/KrtClockService.h"
#include "krt/KrtDebugService.h"
#include "krt/KrtMemoryService.h"
#include "krt/KrtModuleService.h"
#include "krt/KrtSettingsService.h"
#include "krt/KrtTaskService.h"
#include "krt/KrtWindowManager.h"
#include "sim/Platform.h"

#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <thread>

namespace krtsim {

namespace {

    // A platform must be current before any function below that uses it is called, since the
    // pointer is dereferenced without a check.
    Platform& P()
    {
        return *Platform::current();
    }

    // ---- group 1: C library ----

    void* clibMemcpy(void* dest, const void* src, size_t count, const char*, int32_t)
    {
        // A zero count returns early because the standard function requires valid pointers even
        // when nothing is copied. The unnamed trailing arguments are not used.
        return count ? std::memcpy(dest, src, count) : dest;
    }

    void* clibMemset(void* dest, int32_t value, size_t count, const char*, int32_t)
    {
        return count ? std::memset(dest, value, count) : dest;
    }

    int32_t clibMemcmp(const void* a, const void* b, size_t count)
    {
        // Two empty ranges compare equal, whatever the pointers are.
        return count ? std::memcmp(a, b, count) : 0;
    }

    void* clibMemmove(void* dest, const void* src, size_t count)
    {
        return count ? std::memmove(dest, src, count) : dest;
    }

    void* clibMemchr(const void* s, int32_t c, size_t count)
    {
        // An empty range contains nothing, so the answer is null. The cast is needed because the
        // C++ overload for const input returns a const pointer.
        return count ? const_cast<void*>(std::memchr(s, c, count)) : nullptr;
    }

    size_t clibStrlen(const char* s)
    {
        return s ? std::strlen(s) : 0;
    }

    int32_t clibStrcmp(const char* a, const char* b)
    {
        // A null string compares as an empty one, so null equals both null and "", and sorts
        // before any other text. The three comparisons below treat null in the same way.
        return std::strcmp(a ? a : "", b ? b : "");
    }

    int32_t clibStrncmp(const char* a, const char* b, size_t count)
    {
        return std::strncmp(a ? a : "", b ? b : "", count);
    }

    int32_t clibStricmp(const char* a, const char* b)
    {
        return strcasecmp(a ? a : "", b ? b : "");
    }

    int32_t clibStrnicmp(const char* a, const char* b, size_t count)
    {
        return strncasecmp(a ? a : "", b ? b : "", count);
    }

    char* clibStrstr(const char* s, const char* t)
    {
        return s && t ? const_cast<char*>(std::strstr(s, t)) : nullptr;
    }

    // Copies at most `count` characters and at most what fits, and terminates the result whenever
    // there is a destination with room. With a size of 4, "hello" and a count of 10, the length 5
    // is cut to 3 and the result is "hel". A null source gives an empty string.
    char* clibStrNCopy(char* dest, size_t size, const char* src, size_t count, const char*, int32_t)
    {
        if (!dest || !size)
            return dest;
        // strnlen stops at `count`, so the source needs no terminator within that range.
        size_t n = src ? strnlen(src, count) : 0;
        if (n > size - 1)
            n = size - 1;
        if (n)
            std::memcpy(dest, src, n);
        dest[n] = '\0';
        return dest;
    }

    char* clibStrCopy(char* dest, size_t size, const char* src, const char* file, int32_t line)
    {
        // The largest possible count leaves the size of the destination as the only limit.
        return clibStrNCopy(dest, size, src, SIZE_MAX, file, line);
    }

    char* clibStrConvert(char* s)
    {
        // Lowers the text in place. The cast to unsigned char matters because tolower is undefined
        // for negative values, which a plain char above 127 can have.
        for (char* p = s; p && *p; ++p)
            *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
        return s;
    }

    int32_t clibAtoi(const char* s)
    {
        // Reads leading decimal digits and ignores the rest: "12ab" gives 12, and text without a
        // number gives 0.
        return s ? static_cast<int32_t>(std::strtol(s, nullptr, 10)) : 0;
    }

    // Writes the value in the given radix, with lower-case letters for digits above 9. No size is
    // passed, so the caller must supply a buffer long enough for the digits, a possible minus sign
    // and the terminator.
    char* formatRadix(long long value, char* buffer, int32_t radix)
    {
        if (!buffer)
            return nullptr;
        // A radix outside 2 to 36 has no digit characters here and yields an empty string.
        if (radix < 2 || radix > 36) {
            buffer[0] = '\0';
            return buffer;
        }
        // Only decimal output carries a minus sign; in other radixes a negative value is shown by
        // its bit pattern.
        bool negative = value < 0 && radix == 10;
        // The negation is done in unsigned arithmetic because the most negative value has no
        // positive counterpart in the signed type.
        unsigned long long v = negative ? 0ull - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
        if (!negative && value < 0)
            v = static_cast<unsigned long>(value);
        // Large enough for the longest case, 64 binary digits.
        char digits[72];
        int n = 0;
        // Digits come out lowest first and are reversed below. For 26 in radix 16 the remainder 10
        // gives 'a', then 1 gives '1', and the output is "1a". Testing at the end makes zero
        // produce "0" instead of nothing.
        do {
            int d = static_cast<int>(v % radix);
            digits[n++] = static_cast<char>(d < 10 ? '0' + d : 'a' + d - 10);
            v /= radix;
        } while (v);
        char* out = buffer;
        if (negative)
            *out++ = '-';
        while (n)
            *out++ = digits[--n];
        *out = '\0';
        return buffer;
    }

    char* clibItoa(int32_t value, char* buffer, int32_t radix)
    {
        // Goes through the 32-bit unsigned type so that sign extension adds no digits: -1 in radix
        // 16 becomes "ffffffff", not a longer run where long has 64 bits.
        if (radix != 10 && value < 0)
            return formatRadix(static_cast<long long>(static_cast<uint32_t>(value)), buffer, radix);
        return formatRadix(value, buffer, radix);
    }

    char* clibLtoa(long value, char* buffer, int32_t radix)
    {
        return formatRadix(value, buffer, radix);
    }

    int32_t clibVsnprintf(char* buffer, size_t size, const char* format, va_list args)
    {
        // Returns the length the full text needs, which can exceed the size when the output was
        // cut.
        return std::vsnprintf(buffer, size, format ? format : "", args);
    }

    char* clibStrchr(const char* s, int32_t c)
    {
        return s ? const_cast<char*>(std::strchr(s, c)) : nullptr;
    }

    char* clibStrrchr(const char* s, int32_t c)
    {
        return s ? const_cast<char*>(std::strrchr(s, c)) : nullptr;
    }

    // Initialisers are matched by position, so a function must stand exactly where its member is
    // declared; `{}` leaves a member zeroed. The same holds for the other tables below.
    const KrtCLibService kCLib = {
        clibMemcpy,
        clibMemset,
        clibMemcmp,
        clibMemmove,
        clibMemchr,
        clibStrlen,
        clibStrcmp,
        clibStrncmp,
        clibStricmp,
        clibStrnicmp,
        clibStrstr,
        clibStrCopy,
        clibStrNCopy,
        clibStrConvert,
        clibAtoi,
        clibItoa,
        clibLtoa,
        clibVsnprintf,
        clibStrchr,
        clibStrrchr,
        {},
        nullptr, // IsAlnum: added by the file group's installer
    };

    // ---- group 3: debug ----

    int32_t debugRegister(int32_t, uint32_t id, void* object, uint32_t version)
    {
        return P().debug().registerInterface(id, object, version);
    }

    int32_t debugUnregister(int32_t, uint32_t id)
    {
        return P().debug().unregisterInterface(id);
    }

    void* debugQuery(uint32_t id, uint32_t* version)
    {
        return P().debug().findInterface(id, version);
    }

    void debugSetLastError(int32_t code)
    {
        P().debug().lastError = code;
    }

    int32_t debugGetLastError()
    {
        return P().debug().lastError;
    }

    // Formats in two passes, one to measure and one to write, so a trace text has no length limit
    // of its own.
    void debugTrace(int32_t channel, const char* format, ...)
    {
        if (!format)
            return;
        va_list args;
        va_start(args, format);
        va_list again;
        // The first vsnprintf uses up `args`, so the second pass needs its own copy, taken
        // beforehand.
        va_copy(again, args);
        int n = std::vsnprintf(nullptr, 0, format, args);
        va_end(args);
        std::string text;
        // An empty result or a formatting error skips the second pass, and an empty text is
        // traced.
        if (n > 0) {
            // One extra byte holds the terminator that vsnprintf writes, and is trimmed off
            // afterwards. For "id=%d" with 42 the length is 5, the buffer 6 and the final text 5
            // characters.
            text.resize(static_cast<size_t>(n) + 1);
            std::vsnprintf(text.data(), text.size(), format, again);
            text.resize(static_cast<size_t>(n));
        }
        va_end(again);
        P().debug().trace(channel, std::move(text));
    }

    void debugAssert(int32_t level, const char* kind, const char* expression, const char* file, int32_t line)
    {
        // Null texts are replaced by empty ones before the report is built.
        P().debug().report({ level, kind ? kind : "", expression ? expression : "", file ? file : "", line });
    }

    int32_t debugGetConfig(int32_t, KrtDebugConfig* config)
    {
        if (!config)
            return 0;
        // Clears the whole structure first, so the fields other than the channel mask read as zero
        // and not as leftovers from the caller.
        std::memset(config, 0, sizeof(*config));
        config->channelMask = P().debug().channelMask;
        return 1;
    }

    int32_t debugQueryOption(int32_t)
    {
        return P().debug().queryOptionAnswer;
    }

    uint32_t debugTickCount()
    {
        // Keeps the low 32 bits, so the count wraps to 0 after 4294967296 ms, a little under 50
        // days.
        return static_cast<uint32_t>(P().clock().elapsedMs());
    }

    int32_t debugTraceEnabled()
    {
        return P().debug().traceEnabled ? 1 : 0;
    }

    const KrtDebugService kDebug = {
        {},
        debugRegister,
        debugUnregister,
        debugQuery,
        {},
        debugSetLastError,
        debugGetLastError,
        debugTrace,
        {},
        debugAssert,
        {},
        debugGetConfig,
        debugQueryOption,
        {},
        debugTickCount,
        debugTraceEnabled,
        nullptr, // GetUserAgent: added by the network groups' installer
    };

    // ---- group 5: task ----

    int32_t taskPush(int32_t task)
    {
        P().taskStack().push_back(task);
        return 1;
    }

    int32_t taskPop()
    {
        auto& stack = P().taskStack();
        // Removing from an empty vector is undefined, so an unmatched pop is answered with 0 and
        // changes nothing.
        if (stack.empty())
            return 0;
        stack.pop_back();
        return 1;
    }

    int32_t taskCurrent()
    {
        auto& stack = P().taskStack();
        // With no task pushed the current task is 0, which looks the same as a pushed task
        // numbered 0.
        return stack.empty() ? 0 : stack.back();
    }

    // Under a virtual clock no real time passes: the clock is moved forward, so sleeping 3 seconds
    // advances it by 3000 ms at once.
    void taskSleep(uint32_t seconds)
    {
        Clock& clock = P().clock();
        // The cast comes before the multiplication because 32 bits would overflow from about 4.3
        // million seconds.
        if (clock.isVirtual())
            clock.advance(static_cast<uint64_t>(seconds) * 1000);
        else
            std::this_thread::sleep_for(std::chrono::seconds(seconds));
    }

    const KrtTaskService kTask = { {}, taskPush, taskPop, taskCurrent, {}, taskSleep };

    // ---- group 7: memory ----

    void* memAllocVM(size_t size)
    {
        return P().heap().allocVM(size);
    }

    void memFreeVM(void* block)
    {
        // Freeing null is allowed and does nothing. An unknown block is reported with the position
        // in this source, because this call brings no caller position.
        if (block && !P().heap().freeVM(block))
            P().debug().report({ 1, "ASSERTION_REQUIRE", "FreeVMBlock: unknown block", __FILE__, __LINE__ });
    }

    size_t memFreeVMSize()
    {
        return P().heap().vmFree();
    }

    void* memAlloc(int32_t, size_t size, const char*, int32_t)
    {
        return P().heap().alloc(size);
    }

    void memFree(int32_t, void* block, const char* file, int32_t line)
    {
        // Same rule as memFreeVM, but the report names the caller's file and line.
        if (block && !P().heap().free(block))
            P().debug().report({ 1, "ASSERTION_REQUIRE", "Free: block not from this heap", file ? file : "", line });
    }

    void* memCalloc(int32_t, size_t count, size_t size, const char*, int32_t)
    {
        return P().heap().calloc(count, size);
    }

    void* memRealloc(int32_t, void* block, size_t size, const char* file, int32_t line)
    {
        // Ownership is checked before the heap touches the block. A foreign block is reported and
        // left as it was, and the caller gets null. A null block skips the check and goes to the
        // heap.
        if (block && !P().heap().owns(block)) {
            P().debug().report({ 1, "ASSERTION_REQUIRE", "Realloc: block not from this heap", file ? file : "", line });
            return nullptr;
        }
        return P().heap().realloc(block, size);
    }

    size_t memLargestFree(int32_t)
    {
        return P().heap().largestFree();
    }

    int32_t memHeapInfo(int32_t, size_t* total, size_t* used)
    {
        // Either output may be null when the caller wants just one of the figures.
        if (total)
            *total = P().heap().total();
        if (used)
            *used = P().heap().used();
        return 1;
    }

    const KrtMemoryService kMemory = {
        {},
        memAllocVM,
        memFreeVM,
        memFreeVMSize,
        memAlloc,
        memFree,
        memCalloc,
        memRealloc,
        memLargestFree,
        memHeapInfo,
    };

    // ---- group 19: clock ----

    uint32_t clockCurrentTime()
    {
        return P().clock().now().seconds;
    }

    int32_t clockGetTime(KrtTimeOfDay* time)
    {
        if (!time)
            return 0;
        *time = P().clock().now();
        return 1;
    }

    int32_t clockTimeZoneInfo(KrtTimeZoneInfo* info)
    {
        if (!info)
            return 0;
        // Zeroing first gives defined values to the fields not filled below.
        std::memset(info, 0, sizeof(*info));
        info->offsetMinutes = P().settings().timeZoneMinutes;
        info->daylightMinutes = P().settings().daylightMinutes;
        // The sign is always printed: an offset of -480 minutes gives "UTC-8" and 0 gives "UTC+0".
        // The text is limited to the size of the name field.
        std::snprintf(info->name, sizeof(info->name), "UTC%+d", info->offsetMinutes / 60);
        return 1;
    }

    int32_t clockTimeZoneOffset()
    {
        return P().settings().timeZoneMinutes;
    }

    int32_t clockDaylightOffset()
    {
        return P().settings().daylightMinutes;
    }

    int32_t clockSecondsToDateTime(uint32_t seconds, KrtDateTime* dateTime)
    {
        if (!dateTime)
            return 0;
        *dateTime = secondsToDateTime(seconds);
        return 1;
    }

    uint32_t clockDateTimeToSeconds(const KrtDateTime* dateTime)
    {
        // Null gives 0, which a caller cannot tell from a date that converts to 0.
        return dateTime ? dateTimeToSeconds(*dateTime) : 0;
    }

    int32_t clockDayOfWeek(const KrtDateTime* dateTime)
    {
        return dateTime ? dayOfWeek(*dateTime) : -1;
    }

    // clockCurrentTime and clockGetTime each fill two members, so both entries of a pair give the
    // same answer.
    const KrtClockService kClock = {
        {},
        clockCurrentTime,
        {},
        clockGetTime,
        clockGetTime,
        clockTimeZoneInfo,
        {},
        clockTimeZoneOffset,
        {},
        clockDaylightOffset,
        {},
        clockCurrentTime,
        {},
        clockSecondsToDateTime,
        clockDateTimeToSeconds,
        {},
        clockDayOfWeek,
    };

    // ---- group 21: window manager ----

    WindowManager& W()
    {
        return P().windowManager();
    }

    KrtHandle wmCreateGroup(const KrtWmGroupInfo* info)
    {
        // Null input is answered here with -1 and does not reach the window manager. The other
        // calls that return a handle from a name do the same.
        return info ? W().createGroup(*info) : -1;
    }

    int32_t wmDestroyGroup(KrtHandle group)
    {
        return W().destroyGroup(group) ? 1 : 0;
    }

    KrtHandle wmGroupByName(const char* name)
    {
        return name ? W().groupByName(name) : -1;
    }

    KrtHandle wmCreateHandler(const char* name, int32_t, const KrtWmHandlerRange* table, KrtHandle group, int32_t kind,
        int32_t ownerTask, int32_t, int32_t)
    {
        // The name is the only argument checked here; the table and group are passed on as they
        // are, and the unnamed arguments have no effect.
        return name ? W().createHandler(name, table, group, kind, ownerTask) : -1;
    }

    int32_t wmDestroyHandler(KrtHandle handler)
    {
        return W().destroyHandler(handler) ? 1 : 0;
    }

    KrtHandle wmHandlerByName(const char* name)
    {
        return name ? W().handlerByName(name) : -1;
    }

    int32_t wmEnumerate(KrtHandle group, KrtHandle* list, int32_t capacity)
    {
        // An existing group without handlers is a success with nothing written, while an unknown
        // group returns 0.
        if (!list || capacity < 0 || !W().groupExists(group))
            return 0;
        std::vector<KrtHandle> handlers = W().handlersInGroup(group);
        // Stops at the shorter of the two lengths. The number written is not reported and entries
        // past it keep their old contents, so a caller has to fill the list beforehand to
        // recognise the end.
        for (int32_t i = 0; i < capacity && i < static_cast<int32_t>(handlers.size()); ++i)
            list[i] = handlers[i];
        return 1;
    }

    KrtHandle wmCurrent()
    {
        return W().currentHandler();
    }

    int32_t wmSetCurrent(KrtHandle handler)
    {
        return W().setCurrentHandler(handler) ? 1 : 0;
    }

    int32_t wmIsValid(KrtHandle handler)
    {
        return W().isValid(handler) ? 1 : 0;
    }

    int32_t wmSendEvent(const KrtWmEvent* event)
    {
        // Passes the window manager's own result through, unlike the neighbouring calls that turn
        // a bool into 1 or 0.
        return event ? W().sendEvent(*event) : -1;
    }

    void wmSetErrorState(int32_t state)
    {
        W().errorState = state;
    }

    int32_t wmHandlerTask(KrtHandle handler)
    {
        return W().handlerTask(handler);
    }

    KrtHandle wmCreateTimer(const char* name, const char*, int32_t)
    {
        return name ? W().createTimer(name) : -1;
    }

    int32_t wmStartTimer(KrtHandle timer, uint32_t milliseconds, KrtTimerCallback callback, void* param)
    {
        // The callback and its parameter are handed on untouched, so what the parameter points to
        // must live until the timer has finished with it.
        return W().startTimer(timer, milliseconds, callback, param) ? 1 : 0;
    }

    int32_t wmDestroyTimer(KrtHandle timer, const char*, int32_t)
    {
        return W().destroyTimer(timer) ? 1 : 0;
    }

    int32_t wmStopTimer(KrtHandle timer)
    {
        return W().stopTimer(timer) ? 1 : 0;
    }

    const KrtWindowManager kWindowManager = {
        wmCreateGroup,
        wmDestroyGroup,
        wmGroupByName,
        wmCreateHandler,
        wmDestroyHandler,
        wmHandlerByName,
        wmEnumerate,
        wmCurrent,
        wmSetCurrent,
        wmIsValid,
        wmSendEvent,
        wmSetErrorState,
        wmHandlerTask,
        {},
        wmCreateTimer,
        wmStartTimer,
        wmDestroyTimer,
        wmStopTimer,
    };

    // ---- group 27: module ----

    int32_t moduleUnload(int32_t moduleId)
    {
        // Only records the request; nothing is unloaded here, and the call succeeds for any module
        // id, even a repeated one.
        P().unloadRequests().push_back(moduleId);
        return 1;
    }

    const KrtModuleService kModule = { {}, moduleUnload };

    // ---- group 147: system settings ----

    int32_t settingsLocale()
    {
        return P().settings().locale;
    }

    int32_t settingsSystemSetting(int32_t key)
    {
        auto& map = P().settings().systemSettings;
        // Uses find and not the index operator, which would insert missing keys into the settings.
        // An unset key reads as 0, the same as one stored with 0.
        auto it = map.find(key);
        return it == map.end() ? 0 : it->second;
    }

    int32_t settingsDateFormat()
    {
        return P().settings().dateFormat;
    }

    const KrtSettingsService kSettings = { {}, settingsLocale, {}, settingsSystemSetting, {}, settingsDateFormat };

} // namespace

// Hands the platform pointers to constant tables that last for the whole program, so nothing has
// to be released. The functions in them act on whichever platform is current when they are called,
// not necessarily on the one passed here.
void installCoreGroups(Platform& platform)
{
    platform.setGroup(KRT_GROUP_CLIB, &kCLib);
    platform.setGroup(KRT_GROUP_DEBUG, &kDebug);
    platform.setGroup(KRT_GROUP_TASK, &kTask);
    platform.setGroup(KRT_GROUP_MEMORY, &kMemory);
    platform.setGroup(KRT_GROUP_CLOCK, &kClock);
    platform.setGroup(KRT_GROUP_WINDOW_MANAGER, &kWindowManager);
    platform.setGroup(KRT_GROUP_MODULE, &kModule);
    platform.setGroup(KRT_GROUP_SETTINGS, &kSettings);
}

} // namespace krtsim
