// The network services of the simulated platform, reachable from tests and the host:
// `NetworkServices::of(platform)->connections->setAccount(...)` and so on.
#pragma once

#include <memory>
#include <set>
#include <string>

namespace krtsim {

class Platform;
class SimConfigFiles;
class SimConnections;
class SimHttpStack;
class SimWspStack;

struct NetworkServices {
    explicit NetworkServices(Platform&);
    ~NetworkServices();
    static NetworkServices* of(Platform&);

    std::unique_ptr<SimConnections> connections;
    std::unique_ptr<SimHttpStack> http;
    std::unique_ptr<SimWspStack> wsp;
    std::unique_ptr<SimConfigFiles> config;
    // The text of the debug service's user-agent slot.
    std::string userAgent = "Mozilla/5.0 (Handset; U; en) AppleWebKit/528.5 (KHTML, like Gecko) Mobile";

private:
    Platform& m_platform;
    int m_poller = 0;
    std::set<void*> m_scheduled; // actions waiting on a timer of the loop
};

void installNetworkGroups(Platform&);

} // namespace krtsim
