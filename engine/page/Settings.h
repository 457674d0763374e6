/*
 * Holds one page's switches, fonts, text defaults and port options, each with a default that
 * applies until the owner changes it. Setters with a body here only store, so code that reads the
 * value later sees the change but nothing is redrawn for it. Those defined elsewhere also act on
 * the page, by restyling it or switching its navigation object.
 */
#pragma once

#include "engine/wtf/AtomicString.h"
#include "engine/wtf/FastMalloc.h"

#include <cstdint>

namespace WebCore {

class Page;

// What a page may do and how it looks by default. A change that affects style restyles the page.
class Settings {
    WTF_MAKE_FAST_ALLOCATED;

public:
    // The page may be null; the setters that reach for it check first.
    explicit Settings(Page*);

    bool loadsImagesAutomatically() const { return m_loadsImagesAutomatically; }
    void setLoadsImagesAutomatically(bool);
    bool shouldPrintBackgrounds() const { return m_shouldPrintBackgrounds; }
    void setShouldPrintBackgrounds(bool);
    bool isJavaScriptEnabled() const { return m_isJavaScriptEnabled; }
    // Stores the switch without restyling or reloading, so a document already shown is not touched
    // by this call.
    void setJavaScriptEnabled(bool enabled) { m_isJavaScriptEnabled = enabled; }
    bool javaScriptCanOpenWindowsAutomatically() const { return m_javaScriptCanOpenWindowsAutomatically; }
    void setJavaScriptCanOpenWindowsAutomatically(bool can) { m_javaScriptCanOpenWindowsAutomatically = can; }
    bool arePluginsEnabled() const { return m_arePluginsEnabled; }
    void setPluginsEnabled(bool enabled) { m_arePluginsEnabled = enabled; }

    int defaultFontSize() const { return m_defaultFontSize; }
    // Whether the small-screen mode also lays pages out for the screen (else it only restyles).
    bool smallScreenLayout() const { return m_smallScreenLayout; }
    // Takes effect when the value is next read; it does not restyle, unlike the font setters
    // below.
    void setSmallScreenLayout(bool enabled) { m_smallScreenLayout = enabled; }
    void setDefaultFontSize(int);
    int defaultFixedFontSize() const { return m_defaultFixedFontSize; }
    void setDefaultFixedFontSize(int);
    int minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(int);
    int minimumLogicalFontSize() const { return m_minimumLogicalFontSize; }
    void setMinimumLogicalFontSize(int);
    // Returns a reference into this object, valid as long as the settings live and changed by the
    // next set call.
    const AtomicString& standardFontFamily() const { return m_standardFontFamily; }
    void setStandardFontFamily(const AtomicString&);
    const AtomicString& fixedFontFamily() const { return m_fixedFontFamily; }
    void setFixedFontFamily(const AtomicString&);
    const AtomicString& serifFontFamily() const { return m_serifFontFamily; }
    void setSerifFontFamily(const AtomicString&);
    const AtomicString& sansSerifFontFamily() const { return m_sansSerifFontFamily; }
    void setSansSerifFontFamily(const AtomicString&);
    const String& defaultTextEncodingName() const { return m_defaultTextEncodingName; }
    void setDefaultTextEncodingName(const String& name) { m_defaultTextEncodingName = name; }
    const String& userAgent() const { return m_userAgent; }
    void setUserAgent(const String& agent) { m_userAgent = agent; }

    // The port's own switches, one bit each; adBlockPortFlag blocks advertisements in loads.
    static const uint8_t adBlockPortFlag = 8;
    uint8_t portFlags() const { return m_portFlags; }
    // Replaces all bits at once. To add one, combine it with the current value: flags of 1 with
    // adBlockPortFlag give 1 | 8 = 9, whereas passing 8 alone would clear the 1.
    void setPortFlags(uint8_t flags) { m_portFlags = flags; }
    // 1 scroll, 2 virtual cursor, 4 four-way.
    uint8_t navigationMode() const { return m_navigationMode; }
    // A first value only stores; a different one switches the page's navigation object.
    void setNavigationMode(uint8_t mode);

private:
    void setNeedsReapplyStyles();

    // Not owned. A Page owns its Settings and so outlives them.
    Page* m_page;
    // These families and the sizes below apply until the owner sets its own. Setting a family
    // equal to the stored one causes no restyle.
    AtomicString m_standardFontFamily { "DejaVu Sans" };
    AtomicString m_fixedFontFamily { "DejaVu Sans Mono" };
    AtomicString m_serifFontFamily { "DejaVu Serif" };
    AtomicString m_sansSerifFontFamily { "DejaVu Sans" };
    String m_defaultTextEncodingName { "ISO-8859-1" };
    String m_userAgent;
    // In pixels or points alike, 16 for proportional and 13 for fixed text are only starting
    // values.
    int m_defaultFontSize { 16 };
    bool m_smallScreenLayout { true };
    int m_defaultFixedFontSize { 13 };
    int m_minimumFontSize { 0 };
    int m_minimumLogicalFontSize { 8 };
    // No bit is set at first, so advertisement blocking is off until a caller turns it on.
    uint8_t m_portFlags { 0 };
    // Starts at 0, which is none of the listed modes 1, 2 and 4.
    uint8_t m_navigationMode { 0 };
    bool m_loadsImagesAutomatically { true };
    bool m_shouldPrintBackgrounds { false };
    bool m_isJavaScriptEnabled { true };
    // Windows opened by script without a user action, and plugins below, stay off until enabled.
    bool m_javaScriptCanOpenWindowsAutomatically { false };
    bool m_arePluginsEnabled { false };
};

} // namespace WebCore
