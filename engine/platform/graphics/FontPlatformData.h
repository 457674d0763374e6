#pragma once

class SglPaint;
class SglTypeface;

namespace WebCore {

// A 2D-library typeface at a size, with the bold and italic the typeface lacks faked. A value:
// copies share the typeface through its reference count. The port implements it.
class FontPlatformData {
public:
    enum HashTableDeletedValueType { HashTableDeletedValue };

    FontPlatformData() = default;
    FontPlatformData(SglTypeface*, float size, bool fakeBold, bool fakeItalic);
    explicit FontPlatformData(HashTableDeletedValueType);
    FontPlatformData(const FontPlatformData&);
    FontPlatformData& operator=(const FontPlatformData&);
    ~FontPlatformData();

    bool isHashTableDeletedValue() const;
    SglTypeface* typeface() const { return isHashTableDeletedValue() ? nullptr : m_typeface; }
    float size() const { return m_size; }
    bool fakeBold() const { return m_fakeBold; }
    bool fakeItalic() const { return m_fakeItalic; }

    // Anti-aliased text of this typeface at the size (12 when not positive), fake styles applied.
    void setupPaint(SglPaint*) const;
    unsigned hash() const;
    bool operator==(const FontPlatformData&) const;
    bool operator!=(const FontPlatformData& other) const { return !(*this == other); }

private:
    SglTypeface* m_typeface { nullptr };
    float m_size { 0 };
    bool m_fakeBold { false };
    bool m_fakeItalic { false };
};

} // namespace WebCore
