/*
 * Serves configuration lookups from INI-style text files in one folder. open() parses a whole file
 * into sections of keys and values and stores them under a new handle; getString() reads that
 * stored copy, so later changes to the file do not show until it is opened again. close() drops
 * the copy. The plain C functions in the service table forward to the object chosen with
 * setCurrent(), or answer with failure values when there is none.
 */
#include "sim/SimConfigFiles.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace krtsim {

namespace {

    SimConfigFiles* s_current = nullptr;

    std::string trim(const std::string& text)
    {
        size_t first = text.find_first_not_of(" \t\r\n");
        if (first == std::string::npos)
            return {};
        size_t last = text.find_last_not_of(" \t\r\n");
        return text.substr(first, last - first + 1);
    }

    // Names of plain files in the folder only: no path steps.
    bool plainName(const char* name)
    {
        // Rejecting both kinds of slash and the dot names keeps the joined path directly inside
        // m_folder. Null and empty names fail as well.
        return name && *name && !strchr(name, '/') && !strchr(name, '\\') && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
    }

} // namespace

SimConfigFiles::SimConfigFiles(std::string folder)
    : m_folder(std::move(folder))
{
}

SimConfigFiles::~SimConfigFiles()
{
    // Another object may have become current since, and that one must stay.
    if (s_current == this)
        s_current = nullptr;
}

void SimConfigFiles::setCurrent(SimConfigFiles* files) { s_current = files; }

SimConfigFiles* SimConfigFiles::current() { return s_current; }

bool SimConfigFiles::write(const std::string& fileName, const std::string& text) const
{
    if (!plainName(fileName.c_str()))
        return false;
    std::ofstream file(m_folder + "/" + fileName, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file);
}

KrtHandle SimConfigFiles::open(const char* fileName)
{
    if (!plainName(fileName))
        return KRT_INVALID_HANDLE;
    std::ifstream file(m_folder + "/" + fileName, std::ios::binary);
    if (!file)
        return KRT_INVALID_HANDLE;
    Sections sections;
    std::string section;
    std::string line;
    while (std::getline(file, line)) {
        // Trimming also removes the carriage return that binary mode leaves on lines ending in CR
        // LF.
        std::string text = trim(line);
        if (text.empty() || text[0] == ';' || text[0] == '#')
            continue;
        if (text.front() == '[' && text.back() == ']') {
            // Keys before the first header go under the empty section name.
            section = trim(text.substr(1, text.size() - 2));
            continue;
        }
        size_t equals = text.find('=');
        if (equals == std::string::npos)
            continue;
        // Only the first equals sign splits, so "a = b=c" stores "b=c" under "a". A repeated key
        // in the same section keeps its last value.
        sections[section][trim(text.substr(0, equals))] = trim(text.substr(equals + 1));
    }
    KrtHandle handle = m_next++;
    m_open[handle] = std::move(sections);
    return handle;
}

int32_t SimConfigFiles::getString(KrtHandle config, const char* section, const char* key, const char* defaultValue,
    char* buffer, int32_t bufferSize) const
{
    // On these failures the buffer is not written, not even with the default.
    if (!buffer || bufferSize <= 0 || !section || !key)
        return -1;
    auto file = m_open.find(config);
    const std::string* value = nullptr;
    if (file != m_open.end()) {
        auto found = file->second.find(section);
        if (found != file->second.end()) {
            auto entry = found->second.find(key);
            if (entry != found->second.end())
                value = &entry->second;
        }
    }
    std::string text = value ? *value : (defaultValue ? defaultValue : "");
    // One byte is kept for the terminator: "hello" in a buffer of 4 becomes "hel" and returns 3,
    // the copied length.
    size_t length = std::min(text.size(), static_cast<size_t>(bufferSize - 1));
    memcpy(buffer, text.data(), length);
    buffer[length] = 0;
    // -1 tells the caller that the key was not found, even though the default has been copied into
    // the buffer.
    return value ? static_cast<int32_t>(length) : -1;
}

int32_t SimConfigFiles::close(KrtHandle config) { return m_open.erase(config) ? 1 : 0; }

namespace {

    KrtHandle configOpen(const char* name) { return s_current ? s_current->open(name) : KRT_INVALID_HANDLE; }
    int32_t configGetString(KrtHandle h, const char* section, const char* key, const char* def, char* buffer, int32_t size)
    {
        // Without a current object the buffer is left as it was.
        return s_current ? s_current->getString(h, section, key, def, buffer, size) : -1;
    }
    int32_t configClose(KrtHandle h) { return s_current ? s_current->close(h) : 0; }

    const KrtConfigService s_config = { configOpen, configGetString, configClose };
    // inflateInit2_ is listed because inflateInit2 is a macro in zlib and has no address.
    const KrtZlibService s_zlib = { zlibVersion, inflateInit2_, inflate, inflateEnd };

} // namespace

const KrtConfigService* SimConfigFiles::serviceTable() { return &s_config; }
const KrtZlibService* SimConfigFiles::zlibTable() { return &s_zlib; }

} // namespace krtsim
