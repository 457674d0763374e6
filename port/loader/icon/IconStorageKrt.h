#pragma once

#include "engine/loader/icon/IconStorage.h"
#include "engine/wtf/HashMap.h"
#include "engine/wtf/String.h"

#include <cstdint>

namespace WebCore {

// The site-icon store: one file per icon URL in the icon directory, and the map from icon URL
// to file and refresh time, carried from one run to the next in the map file.
class IconStorageKrt final : public IconStorage {
public:
    class IconEntry {
    public:
        IconEntry(const String& url, const String& fileName, uint32_t timeStamp);
        const String& url() const { return m_url; }
        const String& fileName() const { return m_fileName; }
        uint32_t timeStamp() const { return m_timeStamp; }
        void setFileName(const String& fileName) { m_fileName = fileName; }
        void setTimeStamp(uint32_t timeStamp) { m_timeStamp = timeStamp; }
        // True when the entry was last refreshed more than four days ago.
        bool isExpired() const;

    private:
        String m_url;
        String m_fileName;
        uint32_t m_timeStamp;
    };

    static const char* const iconDirectory;
    static const char* const mapFile;
    static const char* const backupMapFile;
    static const char* const defaultIconFile;
    static const unsigned expiryInSeconds = 345600;
    static const unsigned maximumBlockLength = 2047;
    // Icons larger than this are not stored; their URL is treated as having no icon.
    static const unsigned maximumIconSize = 64 * 1024;

    static IconStorageKrt* instance();
    static void init();
    static void exit();

    int setIconData(const String& iconURL, const char* data, unsigned size) override;
    bool isIconFresh(const String& iconURL) const override;
    String iconFileForURL(const String& iconURL) const;

    void loadIconMap();
    void saveIconMap() const;

    int fileNameIndex() const { return m_fileNameIndex; }
    unsigned entryCount() const { return static_cast<unsigned>(m_map.size()); }
    const IconEntry* entry(const String& iconURL) const;

    // The built-in default icon written to the default icon file.
    static const unsigned char* defaultIconData(unsigned& size);

private:
    IconStorageKrt() = default;
    ~IconStorageKrt() override;
    IconStorageKrt(const IconStorageKrt&) = delete;
    IconStorageKrt& operator=(const IconStorageKrt&) = delete;

    bool readMapFile(const char* path, std::string& text) const;
    void parseMap(const std::string& text);
    void parseBlock(const std::string& block);
    void addEntry(const String& url, const String& fileName, uint32_t timeStamp);
    String newIconFileName();

    HashMap<String, IconEntry*> m_map;
    int32_t m_fileNameIndex { 0 };

    static IconStorageKrt* s_instance;
};

} // namespace WebCore
