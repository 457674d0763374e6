/*
 * Publishes plug-ins in two steps: a client gets the list, whose descriptors tell how large each
 * text is, then calls a descriptor's fill operation to copy the texts and entry points into its
 * own record. Entries come either straight through add() or from a library that addLibrary() opens
 * and questions before passing the result to add(). The C-style operations carry no registry
 * pointer, so they find it through the current Platform and match descriptors by address.
 * Libraries stay open until clear(), because entries hold addresses inside them.
 */
#include "sim/SimPluginRegistry.h"

#include "sim/Platform.h"

#include <cstring>
#include <dlfcn.h>

namespace krtsim {

// Clients see only `base`. Each descriptor is allocated on its own, so its address stays the same
// when the vector grows.
struct SimPluginRegistry::Descriptor {
    KrtPluginDescriptor base;
    Entry entry;
};

// Compares addresses instead of casting back to Descriptor, so a pointer that is not in the
// registry gives null without being read.
const SimPluginRegistry::Entry* SimPluginRegistry::entryOf(const KrtPluginDescriptor* descriptor) const
{
    for (const auto& d : m_descriptors) {
        if (&d->base == descriptor)
            return &d->entry;
    }
    return nullptr;
}

namespace {

    using MimeDescriptionFn = const char* (*)();
    using GetValueFn = int16_t (*)(void*, int32_t, void*);
    const int32_t variableName = 1;
    const int32_t variableDescription = 2;

    // Cuts the text to fit and always terminates it; a null buffer or size 0 means the text is not
    // wanted.
    void copyText(char* buffer, const std::string& text, uint32_t size)
    {
        if (!buffer || !size)
            return;
        size_t length = std::min<size_t>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), length);
        buffer[length] = 0;
    }

    // Each non-null buffer in the record must hold at least the size its descriptor announces,
    // since that is the bound used for copying. Returns 0 and leaves the record untouched when the
    // descriptor is unknown or the record is null.
    int32_t fill(const KrtPluginDescriptor* self, KrtPluginDescriptorRecord* record)
    {
        Platform* platform = Platform::current();
        SimPluginRegistry* registry = platform ? platform->find<SimPluginRegistry>() : nullptr;
        const SimPluginRegistry::Entry* entry = registry ? registry->entryOf(self) : nullptr;
        if (!entry || !record)
            return 0;
        copyText(record->name, entry->name, self->nameSize);
        copyText(record->description, entry->description, self->descriptionSize);
        copyText(record->mimeTypes, entry->mimeTypes, self->mimeTypesSize);
        copyText(record->extensions, entry->extensions, self->extensionsSize);
        record->getEntryPoints = entry->getEntryPoints;
        record->initialize = entry->initialize;
        record->shutdown = entry->shutdown;
        return 1;
    }

    int32_t prepare(const KrtPluginDescriptor* self)
    {
        return self ? 1 : 0;
    }

    const KrtPluginDescriptorOps kDescriptorOps = { fill, prepare };

    // Splits "type:ext,ext:description;type:..." into the registry's "|"-separated lists.
    void parseMimeDescription(const std::string& text, SimPluginRegistry::Entry& entry)
    {
        // "audio/x-a:aa,ab:Sound;video/x-b:vb" becomes the types "audio/x-a|video/x-b" and the
        // extensions "aa,ab|vb". Descriptions are dropped and items without a colon skipped.
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(';', start);
            if (end == std::string::npos)
                end = text.size();
            std::string item = text.substr(start, end - start);
            start = end + 1;
            size_t colon = item.find(':');
            if (item.empty() || colon == std::string::npos)
                continue;
            size_t second = item.find(':', colon + 1);
            std::string extensions = item.substr(colon + 1, second == std::string::npos ? std::string::npos : second - colon - 1);
            // Both lists get their separator together, so the nth extension group belongs to the
            // nth type even when a group is empty: "a/b::Text;c/d:x" gives the extensions "|x".
            if (!entry.mimeTypes.empty()) {
                entry.mimeTypes += "|";
                entry.extensions += "|";
            }
            entry.mimeTypes += item.substr(0, colon);
            entry.extensions += extensions;
        }
    }

} // namespace

SimPluginRegistry::SimPluginRegistry() = default;

SimPluginRegistry::~SimPluginRegistry()
{
    clear();
}

void SimPluginRegistry::clear()
{
    // Descriptor pointers and entry points handed out earlier are invalid after this. The list
    // holds plain pointers to the descriptors, hence the rebuild at the end, which leaves it
    // empty.
    m_descriptors.clear();
    for (void* library : m_libraries)
        dlclose(library);
    m_libraries.clear();
    rebuildList();
}

bool SimPluginRegistry::addLibrary(const std::string& path)
{
    // Tested before loading, so a full registry does not run a library's load-time code for
    // nothing; add() repeats the test for its direct callers.
    if (m_descriptors.size() >= KRT_PLUGIN_LIST_CAPACITY)
        return false;
    // Plug-ins export the same function names, so their symbols are kept out of the global scope.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return false;
    Entry entry;
    auto mimeDescription = reinterpret_cast<MimeDescriptionFn>(dlsym(library, "NP_GetMIMEDescription"));
    auto getValue = reinterpret_cast<GetValueFn>(dlsym(library, "NP_GetValue"));
    if (mimeDescription && mimeDescription())
        parseMimeDescription(mimeDescription(), entry);
    const char* text = nullptr;
    // A zero result means success. The text belongs to the library and is copied into the entry.
    if (getValue && !getValue(nullptr, variableName, &text) && text)
        entry.name = text;
    // Reset so that a call that leaves it unset cannot pass the name off as the description.
    text = nullptr;
    if (getValue && !getValue(nullptr, variableDescription, &text) && text)
        entry.description = text;
    // A symbol that is not found stays null, and the plug-in is registered all the same.
    entry.getEntryPoints = dlsym(library, "NP_GetEntryPoints");
    entry.initialize = dlsym(library, "NP_Initialize");
    entry.shutdown = dlsym(library, "NP_Shutdown");
    m_libraries.push_back(library);
    return add(entry);
}

bool SimPluginRegistry::add(const Entry& entry)
{
    if (m_descriptors.size() >= KRT_PLUGIN_LIST_CAPACITY)
        return false;
    auto descriptor = std::make_unique<Descriptor>();
    descriptor->entry = entry;
    descriptor->base.ops = &kDescriptorOps;
    // Sizes include the terminator: a four-letter name announces 5, and an empty text 1.
    descriptor->base.nameSize = static_cast<uint32_t>(entry.name.size() + 1);
    descriptor->base.descriptionSize = static_cast<uint32_t>(entry.description.size() + 1);
    descriptor->base.mimeTypesSize = static_cast<uint32_t>(entry.mimeTypes.size() + 1);
    descriptor->base.extensionsSize = static_cast<uint32_t>(entry.extensions.size() + 1);
    m_descriptors.push_back(std::move(descriptor));
    rebuildList();
    return true;
}

// Starts from an empty list each time. The capacity check in add() is what keeps the index within
// the fixed array.
void SimPluginRegistry::rebuildList()
{
    m_list = KrtPluginList();
    for (const auto& descriptor : m_descriptors)
        m_list.descriptors[m_list.count++] = &descriptor->base;
}

namespace {

    const KrtPluginRegistryService kTable = [] {
        KrtPluginRegistryService t = {};
        // Answers null when no Platform lives or it has no registry; an empty registry gives a
        // list with count 0.
        t.PluginGetList = []() -> const KrtPluginList* {
            Platform* platform = Platform::current();
            SimPluginRegistry* registry = platform ? platform->find<SimPluginRegistry>() : nullptr;
            return registry ? registry->list() : nullptr;
        };
        return t;
    }();

} // namespace

const KrtPluginRegistryService* SimPluginRegistry::serviceTable()
{
    return &kTable;
}

void installPluginRegistryGroups(Platform& platform)
{
    platform.emplace<SimPluginRegistry>();
    platform.setGroup(KRT_GROUP_PLUGIN_REGISTRY, SimPluginRegistry::serviceTable());
}

} // namespace krtsim
