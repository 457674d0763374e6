// The script engine's date provider: now, the local offset and the locale texts, from the
// platform clock and calendar.
#include "engine/bindings/JSDateMath.h"
#include "engine/bindings/ScriptController.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"

#include <cmath>
#include <duktape.h>

namespace {

bool runsInWidget(duk_context* context)
{
    duk_memory_functions functions;
    duk_get_memory_functions(context, &functions);
    auto* controller = static_cast<WebCore::ScriptController*>(functions.udata);
    WebCore::Frame* frame = controller ? controller->frame() : nullptr;
    WebCore::Page* page = frame ? frame->page() : nullptr;
    return page && page->isWidget();
}

} // namespace

extern "C" duk_double_t qvbScriptDateNow(void)
{
    // A platform whose clock reads nothing (seconds 0, in 1900) would give a time before 1970,
    // which the script engine also takes as an unsigned seed for its random numbers.
    double now = std::floor(JSC::getCurrentUTCTimeWithMicroseconds());
    return now < 0 ? 0 : now;
}

extern "C" duk_int_t qvbScriptLocalOffset(duk_double_t timeMs)
{
    // The instant in platform seconds; they wrap in 2036 as the platform's count does.
    double seconds = std::floor(timeMs / 1000.0) + JSC::platformEpochOffset;
    uint32_t platformSeconds = static_cast<uint32_t>(static_cast<int64_t>(std::fmod(seconds, 4294967296.0) + 4294967296.0) & 0xFFFFFFFF);
    return JSC::localOffsetSeconds(platformSeconds);
}

extern "C" duk_bool_t qvbScriptFormatLocaleDate(void* context, duk_int_t* parts, duk_int_t offset, duk_small_uint_t flags)
{
    JSC::GregorianDateTime time;
    time.year = parts[DUK_DATE_IDX_YEAR] - 1900;
    time.month = parts[DUK_DATE_IDX_MONTH] - 1;
    time.monthDay = parts[DUK_DATE_IDX_DAY];
    time.hour = parts[DUK_DATE_IDX_HOUR];
    time.minute = parts[DUK_DATE_IDX_MINUTE];
    time.second = parts[DUK_DATE_IDX_SECOND];
    time.weekDay = parts[DUK_DATE_IDX_WEEKDAY];
    time.utcOffset = offset;
    bool date = flags & DUK_DATE_FLAG_TOSTRING_DATE;
    bool clock = flags & DUK_DATE_FLAG_TOSTRING_TIME;
    JSC::LocaleDateFormat format = date && clock ? JSC::LocaleDateAndTime : (date ? JSC::LocaleDate : JSC::LocaleTime);
    duk_context* ctx = static_cast<duk_context*>(context);
    WebCore::String text = JSC::formatLocaleDate(runsInWidget(ctx), time, format);
    WebCore::CString utf8 = text.utf8();
    duk_push_lstring(ctx, utf8.data(), utf8.length());
    return 1;
}
