// The plug-in registry (group 239): plug-in libraries loaded from files, or descriptors made by
// tests, each answering its texts and entry points.
#pragma once

#include "krt/KrtPluginRegistryService.h"

#include <memory>
#include <string>
#include <vector>

namespace krtsim {

class Platform;

class SimPluginRegistry {
public:
    struct Entry {
        std::string name;
        std::string description;
        std::string mimeTypes;
        std::string extensions;
        void* getEntryPoints = nullptr;
        void* initialize = nullptr;
        void* shutdown = nullptr;
    };

    SimPluginRegistry();
    ~SimPluginRegistry();
    SimPluginRegistry(const SimPluginRegistry&) = delete;
    SimPluginRegistry& operator=(const SimPluginRegistry&) = delete;

    // Registers a plug-in library: its MIME description ("type:ext,ext:description;...") and
    // name come from the library's own NP_GetMIMEDescription and NP_GetValue. False when the
    // library does not load or the registry is full.
    bool addLibrary(const std::string& path);
    // Registers a plug-in given by its texts and entry points.
    bool add(const Entry&);
    void clear();

    const KrtPluginList* list() const { return &m_list; }
    // The texts and entry points behind a descriptor of the list, or null.
    const Entry* entryOf(const KrtPluginDescriptor*) const;
    static const KrtPluginRegistryService* serviceTable();

private:
    struct Descriptor;
    void rebuildList();

    std::vector<std::unique_ptr<Descriptor>> m_descriptors;
    std::vector<void*> m_libraries;
    KrtPluginList m_list {};
};

void installPluginRegistryGroups(Platform&);

} // namespace krtsim
