// Typeface ids, lifetime and the font host shortcuts.
#include "sgl/SglTypeface.h"

#include "sgl/SglFontHost.h"
#include "sgl/SglFontScaler.h"

// Zero is not handed out as an id unless the counter wraps; a destroyed face's id is not given to
// the next one.
static uint32_t s_nextUniqueID = 1;
static int s_liveCount = 0;

SglTypeface::SglTypeface(Style style)
    : m_style(style)
    , m_uniqueID(s_nextUniqueID++)
{
    ++s_liveCount;
}

SglTypeface::~SglTypeface()
{
    // The subclass part is already destroyed here, so the scaler is told the id and must drop what
    // it keeps under it before the count below can reach zero.
    SglFontScaler::forgetTypeface(m_uniqueID);
    if (!--s_liveCount)
        SglFontScaler::shutdown();
}

int SglTypeface::liveCount()
{
    return s_liveCount;
}

SglTypeface* SglTypeface::CreateFromName(const char familyName[], Style style)
{
    return SglFontHost::FindTypeface(nullptr, familyName, style);
}

SglTypeface* SglTypeface::CreateFromTypeface(const SglTypeface* family, Style style)
{
    return SglFontHost::FindTypeface(family, nullptr, style);
}

SglTypeface* SglTypeface::CreateFromStream(SglFontStream* stream)
{
    return SglFontHost::CreateTypefaceFromStream(stream);
}

bool SglTypeface::Equal(const SglTypeface* a, const SglTypeface* b)
{
    // Two nulls are equal by this test; a single null is not.
    if (a == b)
        return true;
    return a && b && a->uniqueID() == b->uniqueID();
}
