// The small simulated services: lists and MIME types (group 31), system values and the
// handset language (group 15), the input-mode query (group 41), device values (group 45) and
// system messages (group 151). Their values are settings that tests and the host change.
#pragma once

#include "krt/KrtDeviceInfoService.h"
#include "krt/KrtInputService.h"
#include "krt/KrtLanguageService.h"
#include "krt/KrtSystemMessageService.h"
#include "krt/KrtUtilityService.h"

#include <array>
#include <map>
#include <string>
#include <vector>

namespace krtsim {

class SimSystemServices {
public:
    // Reads MIME types from `mimeTypesFile` (the system's /etc/mime.types by default).
    explicit SimSystemServices(const std::string& mimeTypesFile = "/etc/mime.types");
    ~SimSystemServices();

    void setLanguage(int32_t language) { m_values[KRT_LANGUAGE_KEY] = language; }
    void setSystemValue(int32_t key, int32_t value) { m_values[key] = value; }
    void setDeviceValue(int32_t key, int32_t value) { m_deviceValues[key] = value; }
    void setInputDeviceFlag(int32_t value) { m_inputDeviceFlag = value; }
    using Message = std::array<int32_t, 4>;
    const std::vector<Message>& postedMessages() const { return m_messages; }

    // The service groups' calls.
    int32_t langGetValue(int32_t key) const;
    int32_t deviceGetValue(int32_t key) const;
    int32_t inputQueryDeviceFlag() const { return m_inputDeviceFlag; }
    int32_t sysMsgPost(int32_t message, int32_t arg1, int32_t arg2, int32_t arg3);
    static int32_t listGetCount(const KrtList*);
    static void* listGetAt(const KrtList*, int32_t index);
    static int32_t listAppend(KrtList*, void* item, const char* file, int32_t line);
    static void listFree(KrtList*);
    const char* mimeTypeByExtension(const char* extension) const;

    static const KrtUtilityService* utilityTable();
    static const KrtLanguageService* languageTable();
    static const KrtInputService* inputTable();
    static const KrtDeviceInfoService* deviceInfoTable();
    static const KrtSystemMessageService* systemMessageTable();

private:
    std::map<int32_t, int32_t> m_values;
    std::map<int32_t, int32_t> m_deviceValues;
    int32_t m_inputDeviceFlag = 0;
    std::vector<Message> m_messages;
    std::map<std::string, std::string> m_mimeTypes;
};

} // namespace krtsim
