#pragma once

#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"
#include "memory/PlatformAllocator.h"
#include "qvb/WebControl.h"

#include <map>

namespace WebControl {

// The key/value store of a control's settings. One global store with the defaults is shared by
// every control: each control that uses it holds a reference, and the last one lets it go.
class WebPreferences final : public ISetting, public WMM::PlatformAllocator {
public:
    // The global store, made with its defaults on first use; the caller holds a reference.
    static WebPreferences* takeGlobal();
    static WebPreferences* global() { return s_global; }
    static WebPreferences* fromSetting(ISetting*);

    void ref() { ++m_refCount; }
    void deref();

    int32_t setValue(int32_t key, const void* value) override;
    int32_t getValue(int32_t key, void* out, size_t outSize) override;
    int32_t addListener(ISettingListener*) override;
    int32_t removeListener(ISettingListener*) override;

    // Values as the control applies them; false when the key is not stored.
    bool intValue(int32_t key, int32_t& value) const;
    bool stringValue(int32_t key, WebCore::String& value) const;
    const char* name() const { return m_name; }

private:
    explicit WebPreferences(const char* name);
    ~WebPreferences();
    bool storeDefaults();

    static WebPreferences* s_global;

    std::map<int32_t, int32_t> m_ints;
    std::map<int32_t, WebCore::String> m_strings;
    const char* m_name;
    Vector<ISettingListener*> m_listeners;
    int32_t m_refCount { 1 };
    uint32_t m_magic;
};

} // namespace WebControl
