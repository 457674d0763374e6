// The simulated configuration-file service (group 17): ini files ("[section]" lines and
// "key=value" lines, ';' or '#' comments) in one folder, the platform folder "/System/Config/"
// under the sandbox root; and the inflate service (group 153), which is zlib itself.
#pragma once

#include "krt/KrtConfigService.h"
#include "krt/KrtZlibService.h"

#include <map>
#include <string>

namespace krtsim {

class SimConfigFiles {
public:
    // Files are read from `folder` (a host path).
    explicit SimConfigFiles(std::string folder);
    ~SimConfigFiles();

    const std::string& folder() const { return m_folder; }
    // Writes a configuration file (tests).
    bool write(const std::string& fileName, const std::string& text) const;

    KrtHandle open(const char* fileName);
    int32_t getString(KrtHandle, const char* section, const char* key, const char* defaultValue, char* buffer,
        int32_t bufferSize) const;
    int32_t close(KrtHandle);

    static const KrtConfigService* serviceTable();
    static const KrtZlibService* zlibTable();
    static void setCurrent(SimConfigFiles*);
    static SimConfigFiles* current();

private:
    using Sections = std::map<std::string, std::map<std::string, std::string>>;
    std::string m_folder;
    std::map<KrtHandle, Sections> m_open;
    KrtHandle m_next = 1;
};

} // namespace krtsim
