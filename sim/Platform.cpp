/*
 * Sets up and tears down the simulated platform and publishes it through one global pointer, which
 * context-free service functions use to find their state. Construction settles the sandbox folder
 * and debug options, publishes the object, then runs the group installers. Those fill the service
 * table through setGroup(). Destruction releases the installers' objects first, while the pointer
 * and core services still work.
 */
#include "sim/Platform.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace krtsim {

namespace {

    Platform* g_current = nullptr;

    std::string makeTemporaryRoot()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "krtsim-XXXXXX").string();
        // mkdtemp replaces the six X's in place, so pattern becomes the real folder name.
        if (!mkdtemp(pattern.data()))
            throw std::runtime_error("krtsim: cannot create a sandbox folder");
        return pattern;
    }

} // namespace

Platform::Platform(PlatformSettings settings)
    : m_settings(std::move(settings))
    , m_clock(m_settings.virtualClock, m_settings.startSeconds, m_settings.startMilliseconds)
    , m_heap(m_settings.heapSize, m_settings.vmSize)
    , m_windowManager(m_clock)
{
    // Checked before any folder is created.
    if (g_current)
        throw std::logic_error("krtsim: only one Platform may live at a time");
    if (m_settings.root.empty()) {
        m_root = makeTemporaryRoot();
        m_ownsRoot = true;
    } else {
        // An absolute path keeps the root valid if the working directory changes later.
        m_root = std::filesystem::absolute(m_settings.root).lexically_normal().string();
        // Normalising can leave a trailing slash; a root of "/" is kept.
        while (m_root.size() > 1 && m_root.back() == '/')
            m_root.pop_back();
        std::filesystem::create_directories(m_root);
    }
    m_debug.traceEnabled = m_settings.traceEnabled;
    m_debug.channelMask = m_settings.traceMask;
    m_debug.echoToStderr = m_settings.traceToStderr;
    for (int i = 0; i < KRT_GROUP_LIMIT; ++i)
        m_table.groups[i] = nullptr;
    // Must precede the installers, which may need Platform::current().
    g_current = this;
    installPlatformGroups(*this);
}

Platform::~Platform()
{
    // The map shares ownership, so it is emptied first; popping from the back then destroys the
    // objects newest first.
    m_attachments.clear();
    while (!m_attachmentOrder.empty())
        m_attachmentOrder.pop_back();
    if (m_ownsRoot) {
        std::error_code ignored;
        // The error_code overload reports failure without throwing from the destructor.
        std::filesystem::remove_all(m_root, ignored);
    }
    g_current = nullptr;
}

Platform* Platform::current()
{
    return g_current;
}

void Platform::setGroup(int index, const void* functionTable)
{
    if (index <= 0 || index >= KRT_GROUP_LIMIT)
        throw std::out_of_range("krtsim: no such service group");
    m_groupSlots[index] = functionTable;
    // The table holds the address of the slot, not the function table itself, so a lookup goes
    // through two pointers.
    m_table.groups[index] = functionTable ? &m_groupSlots[index] : nullptr;
}

const void* Platform::group(int index) const
{
    return KrtServiceGroup(&m_table, index);
}

} // namespace krtsim
