/*
 * Answers small platform queries from maps filled by setters, and edits lists whose memory belongs
 * to the caller. Value queries give 0 for a key that was never set, posted messages are only
 * recorded for reading back, and MIME types are read from a file once, at construction. Most table
 * entries go through services(), which picks the live Platform's object or a shared fallback; the
 * list functions need no object and are entered directly.
 */
#include "sim/SimSystemServices.h"

#include "sim/Platform.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace krtsim {

namespace {

    std::string lowered(std::string text)
    {
        // The cast to unsigned char is needed because tolower is undefined for negative values,
        // which bytes above 127 can be.
        for (char& c : text)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

} // namespace

SimSystemServices::SimSystemServices(const std::string& mimeTypesFile)
{
    // The language is an ordinary value under its own key, so it starts at 1 while other keys
    // start at 0.
    m_values[KRT_LANGUAGE_KEY] = 1;
    std::ifstream in(mimeTypesFile);
    std::string line;
    // A file that cannot be opened gives no lines and so leaves the MIME map empty.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string type, extension;
        fields >> type;
        // "image/jpeg jpeg jpg" adds two extensions for one type, and a type standing alone adds
        // none. emplace does not overwrite, so the first line naming an extension wins.
        while (fields >> extension)
            m_mimeTypes.emplace(lowered(extension), type);
    }
}

SimSystemServices::~SimSystemServices() = default;

int32_t SimSystemServices::langGetValue(int32_t key) const
{
    auto it = m_values.find(key);
    return it == m_values.end() ? 0 : it->second;
}

int32_t SimSystemServices::deviceGetValue(int32_t key) const
{
    auto it = m_deviceValues.find(key);
    return it == m_deviceValues.end() ? 0 : it->second;
}

// Reports success each time; the messages pile up in order for as long as the object lives.
int32_t SimSystemServices::sysMsgPost(int32_t message, int32_t arg1, int32_t arg2, int32_t arg3)
{
    m_messages.push_back({ message, arg1, arg2, arg3 });
    return 1;
}

int32_t SimSystemServices::listGetCount(const KrtList* list)
{
    return list ? list->count : 0;
}

void* SimSystemServices::listGetAt(const KrtList* list, int32_t index)
{
    // The null returned for a bad index looks the same as a stored null item.
    if (!list || index < 0 || index >= list->count)
        return nullptr;
    return list->items[index];
}

int32_t SimSystemServices::listAppend(KrtList* list, void* item, const char*, int32_t)
{
    // Refuses a list whose counters contradict each other, as writing through them could land
    // outside the array.
    if (!list || list->count < 0 || list->count > list->capacity)
        return 0;
    if (list->count == list->capacity) {
        // Room grows 8, 16, 32 and so on. Refusing to double beyond this bound keeps the new
        // capacity within int32_t.
        if (list->capacity > (1 << 24))
            return 0;
        int32_t capacity = list->capacity ? list->capacity * 2 : 8;
        // The result goes to a local first, so a failed realloc leaves the old array and its items
        // in place. A zeroed list works too, since realloc of null allocates.
        void** items = static_cast<void**>(std::realloc(list->items, sizeof(void*) * capacity));
        if (!items)
            return 0;
        list->items = items;
        list->capacity = capacity;
    }
    list->items[list->count++] = item;
    return 1;
}

// Frees the array only, neither the items nor the KrtList itself. The zeroed list can be appended
// to again.
void SimSystemServices::listFree(KrtList* list)
{
    if (!list)
        return;
    std::free(list->items);
    list->items = nullptr;
    list->count = 0;
    list->capacity = 0;
}

const char* SimSystemServices::mimeTypeByExtension(const char* extension) const
{
    if (!extension)
        return nullptr;
    // One leading dot is skipped and case ignored, so ".JPG" and "jpg" find the same entry. The
    // returned text lives inside the map, which does not change after construction, so it is good
    // as long as this object is.
    if (*extension == '.')
        ++extension;
    auto it = m_mimeTypes.find(lowered(extension));
    return it == m_mimeTypes.end() ? nullptr : it->second.c_str();
}

namespace {

    // Without a live Platform the services answer with their defaults.
    SimSystemServices& services()
    {
        // Built on first use, whether or not a Platform lives, and kept until the program ends.
        static SimSystemServices none;
        Platform* platform = Platform::current();
        SimSystemServices* live = platform ? platform->find<SimSystemServices>() : nullptr;
        return live ? *live : none;
    }

} // namespace

const KrtUtilityService* SimSystemServices::utilityTable()
{
    static const KrtUtilityService table = [] {
        KrtUtilityService t {};
        t.ListGetCount = &SimSystemServices::listGetCount;
        t.ListGetAt = &SimSystemServices::listGetAt;
        t.ListAppend = &SimSystemServices::listAppend;
        t.ListFree = &SimSystemServices::listFree;
        t.GetMimeTypeByExtension = [](const char* e) { return services().mimeTypeByExtension(e); };
        return t;
    }();
    return &table;
}

const KrtLanguageService* SimSystemServices::languageTable()
{
    static const KrtLanguageService table = [] {
        KrtLanguageService t {};
        t.LangGetValue = [](int32_t key) { return services().langGetValue(key); };
        return t;
    }();
    return &table;
}

const KrtInputService* SimSystemServices::inputTable()
{
    static const KrtInputService table = [] {
        KrtInputService t {};
        t.InputQueryDeviceFlag = []() { return services().inputQueryDeviceFlag(); };
        return t;
    }();
    return &table;
}

const KrtDeviceInfoService* SimSystemServices::deviceInfoTable()
{
    static const KrtDeviceInfoService table = [] {
        KrtDeviceInfoService t {};
        t.DeviceGetValue = [](int32_t key) { return services().deviceGetValue(key); };
        return t;
    }();
    return &table;
}

const KrtSystemMessageService* SimSystemServices::systemMessageTable()
{
    static const KrtSystemMessageService table = [] {
        KrtSystemMessageService t {};
        // With no live service object the message is recorded in the fallback and still reported
        // as posted.
        t.SysMsgPost = [](int32_t m, int32_t a, int32_t b, int32_t c) { return services().sysMsgPost(m, a, b, c); };
        return t;
    }();
    return &table;
}

} // namespace krtsim
