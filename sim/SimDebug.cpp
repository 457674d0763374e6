/*
 * Keeps what debug calls emit so that it can be read back later: trace lines and assertion reports
 * are appended in arrival order and can also be echoed to stderr. The echo and capture switches
 * act when a line arrives, not on lines already stored. Separately, interface ids are mapped to
 * object pointers that are not owned here.
 */
#include "sim/SimDebug.h"

#include <cstdio>

namespace krtsim {

void DebugService::trace(int32_t channel, std::string text)
{
    if (echoToStderr) {
        std::fprintf(stderr, "[%d] %s", channel, text.c_str());
        if (text.empty() || text.back() != '\n')
            std::fputc('\n', stderr);
    }
    // Comes after the echo because the move takes away the text the echo reads.
    if (capture)
        m_traces.push_back({ channel, std::move(text) });
}

std::string DebugService::traceText(int32_t channel) const
{
    std::string all;
    for (const TraceLine& line : m_traces) {
        if (channel == -1 || line.channel == channel)
            all += line.text;
    }
    return all;
}

bool DebugService::traced(const std::string& text) const
{
    for (const TraceLine& line : m_traces) {
        if (line.text.find(text) != std::string::npos)
            return true;
    }
    return false;
}

void DebugService::report(AssertionReport report)
{
    if (echoToStderr)
        std::fprintf(stderr, "assertion report: %s(%s) level %d at %s:%d\n", report.kind.c_str(),
            report.expression.c_str(), report.level, report.file.c_str(), report.line);
    m_assertions.push_back(std::move(report));
}

int32_t DebugService::registerInterface(uint32_t id, void* object, uint32_t version)
{
    // The first registration of an id stands until unregisterInterface drops it.
    if (!object || m_interfaces.count(id))
        return 0;
    m_interfaces[id] = { object, version };
    return 1;
}

int32_t DebugService::unregisterInterface(uint32_t id)
{
    return m_interfaces.erase(id) ? 1 : 0;
}

void* DebugService::findInterface(uint32_t id, uint32_t* version) const
{
    auto it = m_interfaces.find(id);
    if (it == m_interfaces.end())
        return nullptr;
    // On a miss the caller's version is left unwritten.
    if (version)
        *version = it->second.version;
    return it->second.object;
}

} // namespace krtsim
