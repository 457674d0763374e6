// The simulated resource service (group 143): the pictures of the browser's resource file
// ("QVBrowserRsrc.rbm": zoom icons, zoom bar, popup) and system pictures, drawn here as small
// ARGB8888 bitmaps.
#pragma once

#include "krt/KrtResourceService.h"

#include <map>
#include <memory>

namespace krtsim {

class SimBitmap;

class SimResources {
public:
    SimResources();
    ~SimResources();

    KrtBitmap* loadBitmap(const char* resourceFile, int32_t item);
    void freeBitmap(KrtBitmap*);
    const KrtBitmap* systemBitmap(int32_t number);
    size_t loadedCount() const { return m_loaded.size(); }

    static const KrtResourceService* serviceTable();

private:
    struct Loaded {
        std::unique_ptr<SimBitmap> pixels;
        std::unique_ptr<KrtBitmap> record;
    };
    std::map<KrtBitmap*, Loaded> m_loaded;
    std::map<int32_t, Loaded> m_system;
};

} // namespace krtsim
