// Outside input the platform layer parses: encoded image headers, and URLs turned into file
// names and checked as paths.
#include "fuzz/FuzzHeap.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalImageGuard.h"
#include "platform/QVBalService.h"
#include "sim/Platform.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static krtsim::Platform* platform = [] {
        krtsim::PlatformSettings settings;
        settings.traceEnabled = false;
        auto* p = new krtsim::Platform(settings);
        QVBalSetServiceTable(p->table(), 1);
        return p;
    }();
    (void)platform;
    qvbfuzz::HeapBalance balance;
    if (size > (1 << 20))
        return 0;

    // An exactly sized copy, so that reads past the end are caught.
    std::unique_ptr<unsigned char[]> bytes(new unsigned char[size ? size : 1]);
    if (size)
        std::memcpy(bytes.get(), data, size);
    int width, height, loops, factor, type;
    QVBalProbeImageHeader(bytes.get(), static_cast<int>(size), &width, &height, &loops, &factor, &type);

    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    char name[47];
    QVBalGetFileNameFromURL(text.c_str(), name, sizeof(name));
    QVBalIsValidPathName(text.c_str(), QVBAL_PATH_FILE);
    QVBalIsValidPathName(text.c_str(), QVBAL_PATH_DIR);
    char clean[64];
    QVBalMakeValidFileName(clean, text.c_str(), sizeof(clean) - 1);
    return 0;
}
