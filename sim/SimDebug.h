// The debug service's state: the registry of module interfaces by id, trace lines, assertion
// reports, the last error and the trace settings.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace krtsim {

struct TraceLine {
    int32_t channel;
    std::string text;
};

struct AssertionReport {
    int32_t level;
    std::string kind;
    std::string expression;
    std::string file;
    int32_t line;
};

class DebugService {
public:
    // Tracing on or off, the channel mask the debug configuration reports, and where lines go.
    bool traceEnabled = true;
    uint32_t channelMask = 0;
    bool echoToStderr = false;
    bool capture = true;
    int32_t lastError = 0;
    // The answer of the input-behaviour query (debug service slot 76).
    int32_t queryOptionAnswer = 0;

    void trace(int32_t channel, std::string text);
    const std::vector<TraceLine>& traces() const { return m_traces; }
    // Every captured line's text joined, of one channel (or of all with -1).
    std::string traceText(int32_t channel = -1) const;
    // True when a captured line contains `text`.
    bool traced(const std::string& text) const;
    void clearTraces() { m_traces.clear(); }

    void report(AssertionReport report);
    const std::vector<AssertionReport>& assertions() const { return m_assertions; }
    void clearAssertions() { m_assertions.clear(); }

    // 1 on success, 0 when the id is taken or the object is null.
    int32_t registerInterface(uint32_t id, void* object, uint32_t version);
    int32_t unregisterInterface(uint32_t id);
    // The object registered under id (and its version), or null.
    void* findInterface(uint32_t id, uint32_t* version = nullptr) const;

private:
    struct Registration {
        void* object;
        uint32_t version;
    };
    std::vector<TraceLine> m_traces;
    std::vector<AssertionReport> m_assertions;
    std::map<uint32_t, Registration> m_interfaces;
};

} // namespace krtsim
