// The plug-ins of the platform's registry: each descriptor fills a record into buffers of the
// sizes it gives, and the record becomes a package.
#include "engine/platform/plugins/PluginDatabase.h"

#include "platform/QVBalPlugin.h"

#include <memory>

namespace WebCore {

namespace {

    // Reads one descriptor; false when it cannot be read (which ends the scan).
    bool readDescriptor(const KrtPluginDescriptor* descriptor, Vector<RefPtr<PluginPackage>>& plugins)
    {
        if (!descriptor || !descriptor->ops || !descriptor->ops->Fill || !descriptor->ops->Prepare)
            return false;
        descriptor->ops->Prepare(descriptor);
        const uint32_t sizes[] = { descriptor->nameSize, descriptor->descriptionSize, descriptor->mimeTypesSize, descriptor->extensionsSize };
        std::unique_ptr<char[]> texts[4];
        for (int i = 0; i < 4; ++i) {
            texts[i].reset(new (std::nothrow) char[sizes[i] + 1]());
            if (!texts[i])
                return false;
        }
        KrtPluginDescriptorRecord record = {};
        record.name = texts[0].get();
        record.description = texts[1].get();
        record.mimeTypes = texts[2].get();
        record.extensions = texts[3].get();
        if (!descriptor->ops->Fill(descriptor, &record))
            return true;
        PluginEntryPoints entryPoints;
        entryPoints.getEntryPoints = reinterpret_cast<NP_GetEntryPointsFuncPtr>(record.getEntryPoints);
        entryPoints.initialize = reinterpret_cast<NP_InitializeFuncPtr>(record.initialize);
        entryPoints.shutdown = reinterpret_cast<NP_ShutdownFuncPtr>(record.shutdown);
        // The buffers are one longer than the descriptor says, so each text ends within them.
        RefPtr<PluginPackage> package = PluginPackage::create(String::fromUTF8(texts[0].get()), String::fromUTF8(texts[1].get()),
            String::fromUTF8(texts[2].get()), String::fromUTF8(texts[3].get()), entryPoints);
        if (package->fetchInfo())
            plugins.push_back(package);
        return true;
    }

} // namespace

void PluginDatabase::getPluginsInPaths()
{
    const KrtPluginList* list = QVBalGetPluginList();
    if (!list)
        return;
    int count = list->count < KRT_PLUGIN_LIST_CAPACITY ? list->count : KRT_PLUGIN_LIST_CAPACITY;
    for (int i = 0; i < count; ++i) {
        if (!readDescriptor(list->descriptors[i], m_plugins))
            return;
    }
}

} // namespace WebCore
