/*
 * Keeps settings in two maps, one of integers and one of strings; for setValue and getValue the
 * key alone picks the map, with keys below SETTING_STRING_KEYS taken as integers. takeGlobal hands
 * out one shared, counted store, filled with defaults before it is published in s_global. A change
 * is stored first and then announced to the registered listeners, so a listener that reads the key
 * back gets the new value.
 */
#include "control/WebPreferences.h"

#include "memory/InstanceScope.h"

#include <string.h>

namespace WebControl {

static const uint32_t preferencesMagic = 0x57505246;
static const char* const globalName = "WebControlGlobalPreferences";
// A generic desktop browser's user-agent text; the request manager sends its own.
static const char* const defaultUserAgent = "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/525 (KHTML, like Gecko) Safari/525";

WebPreferences* WebPreferences::s_global = nullptr;

WebPreferences::WebPreferences(const char* name)
    : m_name(name)
    , m_magic(preferencesMagic)
{
}

WebPreferences::~WebPreferences()
{
    m_magic = 0;
    // The next takeGlobal then builds a fresh store from the defaults, so changed values do not
    // survive the last reference. The comparison leaves s_global alone when the store was never
    // published.
    if (s_global == this)
        s_global = nullptr;
}

WebPreferences* WebPreferences::takeGlobal()
{
    if (s_global) {
        s_global->ref();
        return s_global;
    }
    // The store is shared between controls, so it is created outside the instance of the control
    // that happens to ask first.
    WMM::InstanceScope scope(WMM::WMM_INVALID_INSTANCE);
    WebPreferences* preferences = new WebPreferences(globalName);
    if (!preferences)
        return nullptr;
    if (!preferences->storeDefaults()) {
        delete preferences;
        return nullptr;
    }
    s_global = preferences;
    // The count starts at 1, which is this caller's reference, so no ref() is needed here. A
    // second caller raises it to 2, and two deref() calls then delete the store.
    return preferences;
}

WebPreferences* WebPreferences::fromSetting(ISetting* setting)
{
    WebPreferences* preferences = static_cast<WebPreferences*>(setting);
    return preferences && preferences->m_magic == preferencesMagic ? preferences : nullptr;
}

void WebPreferences::deref()
{
    if (--m_refCount > 0)
        return;
    delete this;
}

// Fills the maps directly, so no listener is told. Integer keys must lie below SETTING_STRING_KEYS
// and string keys at or above it, or getValue would search the other map and miss them.
bool WebPreferences::storeDefaults()
{
    struct IntDefault {
        int32_t key;
        int32_t value;
    };
    static const IntDefault ints[] = { { SETTING_LOAD_IMAGES, 1 }, { SETTING_MINIMUM_FONT_SIZE, 1 }, { SETTING_MINIMUM_LOGICAL_FONT_SIZE, 1 },
        { SETTING_JAVASCRIPT, 1 }, { SETTING_DEFAULT_FIXED_FONT_SIZE, 16 }, { SETTING_DEFAULT_FONT_SIZE, 16 }, { SETTING_PLUGINS, 1 },
        { SETTING_PLUGIN_AUDIO, 1 }, { SETTING_PORT_FLAG_2, 1 }, { SETTING_AD_BLOCK, 1 }, { SETTING_PORT_FLAG_4, 1 }, { SETTING_NAVIGATION_MODE, 1503 } };
    struct StringDefault {
        int32_t key;
        const char* value;
    };
    static const StringDefault strings[] = { { SETTING_SERIF_FONT, "Times New Roman" }, { SETTING_SANS_SERIF_FONT, "Arial" }, { SETTING_FIXED_FONT, "Courier" },
        { SETTING_STANDARD_FONT, "Arial" }, { SETTING_USER_AGENT, defaultUserAgent }, { SETTING_DEFAULT_ENCODING, "iso-8859-1" } };
    for (const IntDefault& entry : ints)
        m_ints[entry.key] = entry.value;
    for (const StringDefault& entry : strings)
        m_strings[entry.key] = WebCore::String(entry.value);
    return true;
}

// The key decides how value is read: as one int32_t, or as UTF-8 text ending in a null byte.
// Listeners are told even when the new value equals the old one.
int32_t WebPreferences::setValue(int32_t key, const void* value)
{
    if (!value)
        return WEBCONTROL_NULL_POINTER;
    WMM::InstanceScope scope(WMM::WMM_INVALID_INSTANCE);
    if (key < SETTING_STRING_KEYS)
        m_ints[key] = *static_cast<const int32_t*>(value);
    else
        m_strings[key] = WebCore::String::fromUTF8(static_cast<const char*>(value));
    // A listener may add or remove listeners: each one registered when the change was made is
    // told once, unless it was removed meanwhile.
    Vector<ISettingListener*> listeners = m_listeners;
    // A listener may give up the last other reference while it is being told; this one keeps the
    // store and m_listeners alive until the loop ends.
    ref();
    for (ISettingListener* listener : listeners) {
        bool stillRegistered = false;
        for (ISettingListener* current : m_listeners)
            stillRegistered |= current == listener;
        if (stillRegistered)
            listener->settingChanged(this, key);
    }
    deref();
    return WEBCONTROL_OK;
}

// An unknown key is reported before the size is checked, and out stays unchanged on every failure.
int32_t WebPreferences::getValue(int32_t key, void* out, size_t outSize)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    if (key < SETTING_STRING_KEYS) {
        auto it = m_ints.find(key);
        if (it == m_ints.end())
            return WEBCONTROL_BAD_ARGUMENT;
        if (outSize < sizeof(int32_t))
            return WEBCONTROL_NO_MEMORY;
        *static_cast<int32_t*>(out) = it->second;
        return WEBCONTROL_OK;
    }
    auto it = m_strings.find(key);
    if (it == m_strings.end())
        return WEBCONTROL_BAD_ARGUMENT;
    std::string text = it->second.utf8String();
    // The terminator needs room too: "Arial" has 5 bytes and needs an outSize of at least 6.
    if (text.size() + 1 > outSize)
        return WEBCONTROL_NO_MEMORY;
    memcpy(out, text.c_str(), text.size() + 1);
    return WEBCONTROL_OK;
}

int32_t WebPreferences::addListener(ISettingListener* listener)
{
    if (!listener)
        return WEBCONTROL_NULL_POINTER;
    // A listener already in the list is refused with the same code as null, so removeListener can
    // stop at its first match.
    for (ISettingListener* current : m_listeners) {
        if (current == listener)
            return WEBCONTROL_NULL_POINTER;
    }
    // The store outlives the control that adds a listener: its list stays out of that
    // control's instance.
    WMM::InstanceScope scope(WMM::WMM_INVALID_INSTANCE);
    m_listeners.push_back(listener);
    return WEBCONTROL_OK;
}

int32_t WebPreferences::removeListener(ISettingListener* listener)
{
    for (size_t i = 0; i < m_listeners.size(); ++i) {
        if (m_listeners[i] != listener)
            continue;
        m_listeners.erase(m_listeners.begin() + i);
        return WEBCONTROL_OK;
    }
    return WEBCONTROL_NULL_POINTER;
}

// A missing key leaves value as it was, so the caller can set a fallback beforehand.
bool WebPreferences::intValue(int32_t key, int32_t& value) const
{
    auto it = m_ints.find(key);
    if (it == m_ints.end())
        return false;
    value = it->second;
    return true;
}

bool WebPreferences::stringValue(int32_t key, WebCore::String& value) const
{
    auto it = m_strings.find(key);
    if (it == m_strings.end())
        return false;
    value = it->second;
    return true;
}

} // namespace WebControl
