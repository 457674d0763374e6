/*
 * Carries changed settings over to the page. Setters that affect style store the value and then
 * have the page mark each frame's document for a style recalculation, while a new navigation mode
 * goes to the page's navigation object. Without a page, values are just stored.
 */
#include "engine/page/Settings.h"

#include "engine/page/CNavigation.h"
#include "engine/page/Page.h"

namespace WebCore {

Settings::Settings(Page* page)
    : m_page(page)
{
}

void Settings::setNavigationMode(uint8_t mode)
{
    if (mode == m_navigationMode)
        return;
    // The old mode tells a first value from a change. switchMode() is not given the mode, so the
    // new one is stored before the call.
    uint8_t old = m_navigationMode;
    m_navigationMode = mode;
    if (old == NavigationModeUnset || !m_page)
        return;
    CNavigation::switchMode(m_page->navigation());
}

void Settings::setNeedsReapplyStyles()
{
    if (m_page)
        m_page->setNeedsReapplyStyles();
}

void Settings::setLoadsImagesAutomatically(bool loads)
{
    // No comparison here: setting the same value again still restyles the page.
    m_loadsImagesAutomatically = loads;
    setNeedsReapplyStyles();
}

void Settings::setShouldPrintBackgrounds(bool print)
{
    m_shouldPrintBackgrounds = print;
    setNeedsReapplyStyles();
}

// An unchanged value returns early, which spares a restyle of all frames. On fresh settings,
// setDefaultFontSize(16) does nothing, while 18 is stored and restyles.
#define SETTINGS_RESTYLING_SETTER(Name, member, Type) \
    void Settings::set##Name(Type value)              \
    {                                                 \
        if (member == value)                          \
            return;                                   \
        member = value;                               \
        setNeedsReapplyStyles();                      \
    }

SETTINGS_RESTYLING_SETTER(DefaultFontSize, m_defaultFontSize, int)
SETTINGS_RESTYLING_SETTER(DefaultFixedFontSize, m_defaultFixedFontSize, int)
SETTINGS_RESTYLING_SETTER(MinimumFontSize, m_minimumFontSize, int)
SETTINGS_RESTYLING_SETTER(MinimumLogicalFontSize, m_minimumLogicalFontSize, int)
SETTINGS_RESTYLING_SETTER(StandardFontFamily, m_standardFontFamily, const AtomicString&)
SETTINGS_RESTYLING_SETTER(FixedFontFamily, m_fixedFontFamily, const AtomicString&)
SETTINGS_RESTYLING_SETTER(SerifFontFamily, m_serifFontFamily, const AtomicString&)
SETTINGS_RESTYLING_SETTER(SansSerifFontFamily, m_sansSerifFontFamily, const AtomicString&)

} // namespace WebCore
