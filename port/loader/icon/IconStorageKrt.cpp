/*
 * Keeps site icons on disk and an in-memory map from icon URL to the icon's file and last refresh
 * time. init() fills the map from text on disk before the store becomes the shared one,
 * setIconData() then writes icon files and updates entries, and exit() writes the map back and
 * deletes the store. Loading renames the map file to the backup, and saving puts a new map file in
 * place. The text consists of blocks ended by a blank line, one per entry plus one for the last
 * file number used, so what saveIconMap() writes must stay readable by parseMap() and
 * parseBlock().
 */
#include "port/loader/icon/IconStorageKrt.h"

#include "engine/wtf/CurrentTime.h"
#include "memory/InstanceScope.h"
#include "platform/QVBalFile.h"

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

namespace WebCore {

const char* const IconStorageKrt::iconDirectory = "/User/Br/Icon/";
const char* const IconStorageKrt::mapFile = "/User/Br/Icon/Iconmap.dat";
const char* const IconStorageKrt::backupMapFile = "/User/Br/Icon/Iconmap_backup.dat";
const char* const IconStorageKrt::defaultIconFile = "/User/Br/Icon/DefaultIcon.ico";

// The map is written here first and renamed over the map file once complete, so that a
// failed write never leaves a half map behind.
static const char* const temporaryMapFile = "/User/Br/Icon/Iconmap.tmp";

IconStorageKrt* IconStorageKrt::s_instance = nullptr;

// A 16 x 16 globe: TIFF, RGB with associated alpha, LZW.
static const unsigned char s_defaultIcon[] = {
    // clang-format off
    0x49, 0x49, 0x2a, 0x00, 0xd2, 0x00, 0x00, 0x00, 0x80, 0x00, 0x20, 0x50,
    0x38, 0x24, 0x16, 0x0d, 0x07, 0x84, 0x42, 0x61, 0x50, 0xb8, 0x64, 0x08,
    0x28, 0x32, 0x46, 0x3f, 0xe1, 0xf1, 0x18, 0x9b, 0xfd, 0xcc, 0xe6, 0x78,
    0x45, 0xa3, 0x11, 0x28, 0x84, 0x72, 0x29, 0x1d, 0x86, 0xc8, 0x40, 0x11,
    0x59, 0x24, 0x76, 0x2b, 0x17, 0x8c, 0xca, 0x23, 0xd2, 0xb9, 0x2c, 0x46,
    0x45, 0x05, 0x96, 0xca, 0xc5, 0x05, 0xa6, 0x43, 0xfe, 0x67, 0x35, 0x95,
    0x4a, 0xa6, 0xf3, 0x69, 0xa4, 0xb2, 0x4d, 0x20, 0x85, 0xcc, 0x62, 0xb3,
    0xba, 0x24, 0xf6, 0x73, 0x1b, 0xa2, 0xcd, 0x67, 0x74, 0x2a, 0x04, 0x1a,
    0x63, 0x49, 0x9e, 0x52, 0xa8, 0xd1, 0xb9, 0xd4, 0xf6, 0xa1, 0x4b, 0x9f,
    0xcb, 0xa0, 0xf4, 0xfa, 0xb5, 0x76, 0xa5, 0x38, 0xaa, 0x52, 0x2b, 0xd5,
    0x1b, 0x24, 0xc6, 0x11, 0x47, 0x94, 0xd8, 0x6d, 0x36, 0xb8, 0xd5, 0xb2,
    0xd1, 0x6d, 0xb8, 0x5b, 0xec, 0xf6, 0xab, 0x8d, 0xd2, 0xdf, 0x77, 0xbb,
    0x5e, 0x63, 0x30, 0x8a, 0xe5, 0x7e, 0xc9, 0x3b, 0xb7, 0xd5, 0xec, 0x76,
    0x6a, 0xdd, 0x66, 0xff, 0x63, 0xc0, 0x5d, 0x30, 0x57, 0xec, 0x25, 0x3b,
    0x0d, 0x43, 0xc4, 0x54, 0xed, 0x98, 0xb9, 0xf4, 0x7e, 0xb5, 0x0a, 0xa6,
    0x44, 0x6a, 0x18, 0x1c, 0x1e, 0x3e, 0x9b, 0x2f, 0x91, 0xe7, 0xb2, 0xd7,
    0x58, 0xce, 0x66, 0x57, 0xa0, 0xa0, 0xe8, 0xb4, 0x99, 0x5d, 0x3e, 0xa3,
    0x5d, 0xaf, 0xd8, 0x00, 0x20, 0x20, 0x0c, 0x00, 0x00, 0x01, 0x03, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x01, 0x01, 0x03, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x02, 0x01, 0x03, 0x00,
    0x04, 0x00, 0x00, 0x00, 0x68, 0x01, 0x00, 0x00, 0x03, 0x01, 0x03, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00, 0x06, 0x01, 0x03, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x11, 0x01, 0x04, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x15, 0x01, 0x03, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x16, 0x01, 0x03, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x17, 0x01, 0x04, 0x00,
    0x01, 0x00, 0x00, 0x00, 0xca, 0x00, 0x00, 0x00, 0x1c, 0x01, 0x03, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x3d, 0x01, 0x03, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x52, 0x01, 0x03, 0x00,
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x08, 0x00, 0x08, 0x00, 0x08, 0x00, 0x08, 0x00,
    // clang-format on
};

static uint32_t nowInSeconds() { return static_cast<uint32_t>(currentTime()); }

static std::string path(const String& string) { return string.latin1().toStdString(); }

// Writes size bytes to a newly created file; false when it cannot be created or written.
static bool writeFile(const char* filePath, const void* data, unsigned size)
{
    QVBalFileHandle file = QVBalFileCreate(filePath, QVBAL_FILE_MODE_WRITE | QVBAL_FILE_MODE_CREATE);
    if (file == QVBAL_INVALID_FILE_HANDLE)
        return false;
    // Size 0 counts as written without a write call and leaves an empty file.
    bool written = !size || QVBalFileWrite(file, data, static_cast<int>(size));
    QVBalFileClose(file);
    return written;
}

// The leading decimal digits of a piece; 0 when there are none.
static unsigned decimalPrefix(const std::string& piece)
{
    // Summed in 64 bits so that a value too large for 32 bits is noticed before it wraps:
    // "4294967295" is returned as it is, "4294967296" gives 0 and "12ab" gives 12. As a timestamp,
    // 0 makes parseBlock() drop the entry.
    unsigned long long value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + static_cast<unsigned>(c - '0');
        if (value > UINT32_MAX)
            return 0;
    }
    return static_cast<unsigned>(value);
}

// The line split at "=", empty pieces dropped.
static std::vector<std::string> pieces(const std::string& line)
{
    std::vector<std::string> result;
    size_t start = 0;
    while (start <= line.size()) {
        size_t equals = line.find('=', start);
        if (equals == std::string::npos)
            equals = line.size();
        if (equals > start)
            result.push_back(line.substr(start, equals - start));
        start = equals + 1;
    }
    return result;
}

static bool equalIgnoringASCIICase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    // The loop stops at the end of the shorter string, so both must have ended here: "url" matches
    // "URL", but "UR" and "URLS" do not.
    return i == a.size() && !b[i];
}

IconStorageKrt::IconEntry::IconEntry(const String& url, const String& fileName, uint32_t timeStamp)
    : m_url(url)
    , m_fileName(fileName)
    , m_timeStamp(timeStamp)
{
}

bool IconStorageKrt::IconEntry::isExpired() const
{
    // Both times are widened to signed 64 bits, so a timestamp ahead of the clock gives a negative
    // age and counts as fresh instead of wrapping to a huge age. An age of exactly 345600 seconds
    // is still fresh; 345601 is expired.
    return static_cast<int64_t>(nowInSeconds()) - static_cast<int64_t>(m_timeStamp) > expiryInSeconds;
}

// Creates the store on first use. A new store has an empty map and file number 0 until
// loadIconMap() has run.
IconStorageKrt* IconStorageKrt::instance()
{
    if (!s_instance)
        s_instance = new IconStorageKrt;
    return s_instance;
}

// The store outlives every control: what it holds is kept out of the controls' instances.
void IconStorageKrt::init()
{
    WMM::InstanceScope scope(WMM::WMM_INVALID_INSTANCE);
    // Loaded before the store is shared, so that users of the shared store do not see an empty
    // map.
    instance()->loadIconMap();
    IconStorage::setShared(s_instance);
}

void IconStorageKrt::exit()
{
    if (!s_instance)
        return;
    WMM::InstanceScope scope(WMM::WMM_INVALID_INSTANCE);
    // Unshared before the delete, so that the shared pointer is not left on freed memory. A
    // different store that was shared in the meantime stays in place.
    if (IconStorage::shared() == s_instance)
        IconStorage::setShared(nullptr);
    // Must come before the delete, because the destructor frees the entries that are written here.
    s_instance->saveIconMap();
    delete s_instance;
    s_instance = nullptr;
}

// The map owns its entries through raw pointers, each created by addEntry().
IconStorageKrt::~IconStorageKrt()
{
    for (auto& item : m_map)
        delete item.second;
}

const unsigned char* IconStorageKrt::defaultIconData(unsigned& size)
{
    size = sizeof(s_defaultIcon);
    return s_defaultIcon;
}

// Null for an unknown URL. The entry stays owned by the map and lives until the store is
// destroyed.
const IconStorageKrt::IconEntry* IconStorageKrt::entry(const String& iconURL) const
{
    auto found = m_map.find(iconURL);
    return found == m_map.end() ? nullptr : found->second;
}

bool IconStorageKrt::isIconFresh(const String& iconURL) const
{
    const IconEntry* found = entry(iconURL);
    return found && !found->isExpired();
}

// Empty for an unknown URL, and the default icon file for a URL recorded as having no icon. Expiry
// is not considered here.
String IconStorageKrt::iconFileForURL(const String& iconURL) const
{
    const IconEntry* found = entry(iconURL);
    return found ? found->fileName() : String("");
}

// A copy of the text that shares nothing with the caller's string.
static String isolatedCopy(const String& string) { return String(string.characters(), string.length()); }

// The URL must not be in the map yet: an entry already stored under it would be overwritten
// without being freed. Both callers look the URL up first.
void IconStorageKrt::addEntry(const String& url, const String& fileName, uint32_t timeStamp)
{
    String key = isolatedCopy(url);
    m_map[key] = new IconEntry(key, isolatedCopy(fileName), timeStamp);
}

// Counts up before use, so index 7 gives "/User/Br/Icon/8.ico". The index is saved with the map,
// which keeps a later run from reusing the names of files that entries still refer to.
String IconStorageKrt::newIconFileName()
{
    ++m_fileNameIndex;
    return String(iconDirectory) + String::number(m_fileNameIndex) + ".ico";
}

// Null data means that the URL has no icon, and oversized data is turned into null to take the
// same path. The result is 1 on every path.
int IconStorageKrt::setIconData(const String& iconURL, const char* data, unsigned size)
{
    WMM::InstanceScope scope(WMM::WMM_INVALID_INSTANCE);
    if (size > maximumIconSize)
        data = nullptr;
    auto found = m_map.find(iconURL);
    IconEntry* existing = found == m_map.end() ? nullptr : found->second;
    if (!data) {
        if (existing) {
            // An icon stored earlier is kept; only its refresh time moves, so the URL counts as
            // fresh again.
            existing->setTimeStamp(nowInSeconds());
            return 1;
        }
        if (!QVBalFileExists(defaultIconFile))
            writeFile(defaultIconFile, s_defaultIcon, sizeof(s_defaultIcon));
        addEntry(iconURL, defaultIconFile, nowInSeconds());
        return 1;
    }
    // The default icon file is shared by every URL without an icon: such an entry gets a
    // numbered file of its own instead.
    if (existing && existing->fileName() != defaultIconFile) {
        std::string filePath = path(existing->fileName());
        QVBalFileRemove(filePath.c_str());
        if (writeFile(filePath.c_str(), data, size))
            existing->setTimeStamp(nowInSeconds());
        return 1;
    }
    // Reached for a new URL and for one that has used the default icon so far.
    String fileName = newIconFileName();
    // The map is changed only after the file is written, so a failed write leaves a new URL
    // unknown and an existing entry on the default icon.
    if (!writeFile(path(fileName).c_str(), data, size))
        return 1;
    if (existing) {
        existing->setFileName(isolatedCopy(fileName));
        existing->setTimeStamp(nowInSeconds());
        return 1;
    }
    addEntry(iconURL, fileName, nowInSeconds());
    return 1;
}

bool IconStorageKrt::readMapFile(const char* filePath, std::string& text) const
{
    QVBalFileHandle file = QVBalFileOpen(filePath, QVBAL_FILE_MODE_READ);
    if (file == QVBAL_INVALID_FILE_HANDLE)
        return false;
    int size = QVBalFileGetSizeByHandle(file);
    if (size < 0) {
        QVBalFileClose(file);
        return false;
    }
    text.assign(static_cast<size_t>(size), '\0');
    int readCount = 0;
    // An empty file is a successful read of empty text, while a short read is a failure.
    // loadIconMap() relies on this to tell an empty map from an unreadable one.
    bool read = !size || (QVBalFileRead(file, &text[0], size, &readCount) && readCount == size);
    QVBalFileClose(file);
    return read;
}

void IconStorageKrt::loadIconMap()
{
    std::string text;
    if (readMapFile(mapFile, text)) {
        // The old backup goes first to free its name for the rename. The text is already in
        // memory, so parsing does not depend on either file.
        QVBalFileRemove(backupMapFile);
        QVBalFileRename(mapFile, backupMapFile);
        parseMap(text);
        return;
    }
    // A run that ended without saving leaves only the backup of the map it started with:
    // that map still names the icon files, so it is used before anything is wiped.
    if (readMapFile(backupMapFile, text)) {
        parseMap(text);
        return;
    }
    // With neither map readable, nothing links the files in the directory to URLs and numbering
    // starts again from 0, so the directory is emptied and created anew.
    QVBalDirHandle directory = QVBalDirOpen(iconDirectory);
    if (directory != QVBAL_INVALID_FILE_HANDLE) {
        QVBalDirClose(directory);
        QVBalDirRemoveAll(iconDirectory);
    }
    QVBalDirCreate(iconDirectory);
}

void IconStorageKrt::parseMap(const std::string& text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n\r\n", start);
        // Text after the last blank line is an unfinished block and is ignored.
        if (end == std::string::npos)
            return;
        // An overlong block is skipped; the blocks after it still load.
        if (end - start <= maximumBlockLength)
            parseBlock(text.substr(start, end - start));
        start = end + 4;
    }
}

void IconStorageKrt::parseBlock(const std::string& block)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= block.size()) {
        size_t end = block.find("\r\n", start);
        if (end == std::string::npos)
            end = block.size();
        lines.push_back(block.substr(start, end - start));
        start = end + 2;
    }
    // The loop above adds at least one line even for an empty block, so the first line can be read
    // without a check.
    if (lines[0] == "[FileNameIndex]") {
        if (lines.size() < 2)
            return;
        std::vector<std::string> fields = pieces(lines[1]);
        if (fields.size() >= 1 && fields[0] == "filenameindex")
            m_fileNameIndex = static_cast<int32_t>(fields.size() >= 2 ? decimalPrefix(fields[1]) : 0);
        return;
    }
    if (lines[0] != "[Icon]")
        return;
    std::string url;
    std::string fileName;
    uint32_t timeStamp = 0;
    for (size_t i = 1; i < lines.size(); ++i) {
        std::vector<std::string> fields = pieces(lines[i]);
        if (fields.empty())
            continue;
        std::string afterEquals = lines[i].substr(lines[i].find('=') == std::string::npos ? lines[i].size() : lines[i].find('=') + 1);
        if (equalIgnoringASCIICase(fields[0], "URL"))
            url = afterEquals;
        else if (equalIgnoringASCIICase(fields[0], "FileName"))
            fileName = afterEquals;
        else if (equalIgnoringASCIICase(fields[0], "TimeStamp"))
            timeStamp = fields.size() >= 2 ? decimalPrefix(fields[1]) : 0;
    }
    if (url.empty() || fileName.empty() || !timeStamp)
        return;
    String key(url);
    // The first block for a URL wins; adding a second would lose the entry already in the map.
    if (m_map.find(key) != m_map.end())
        return;
    addEntry(key, String(fileName), timeStamp);
}

void IconStorageKrt::saveIconMap() const
{
    std::string text;
    for (auto& item : m_map) {
        const IconEntry* entry = item.second;
        text += "[Icon]\r\n";
        std::string url = path(entry->url());
        std::string fileName = path(entry->fileName());
        if (!url.empty()) {
            text += "URL=" + url + "\r\n";
            if (!fileName.empty()) {
                text += "FileName=" + fileName + "\r\n";
                if (entry->timeStamp())
                    text += "TimeStamp=" + std::to_string(entry->timeStamp()) + "\r\n";
            }
        }
        // Together with the line end before it, this forms the blank line that parseMap() looks
        // for.
        text += "\r\n";
    }
    text += "[FileNameIndex]\r\nfilenameindex=" + std::to_string(m_fileNameIndex) + "\r\n\r\n";
    QVBalFileRemove(temporaryMapFile);
    if (!writeFile(temporaryMapFile, text.data(), static_cast<unsigned>(text.size()))) {
        QVBalFileRemove(temporaryMapFile);
        return;
    }
    // The current map is removed only once the new one is completely written under the temporary
    // name.
    QVBalFileRemove(mapFile);
    QVBalFileRename(temporaryMapFile, mapFile);
}

} // namespace WebCore
