/*
 * A load group of the loader interface: one request-manager client bound to a network
 * account, which makes HTTP channels and forwards data-connection events to its PDP listener.
 */
#ifndef URILOADER_LOAD_GROUP_H
#define URILOADER_LOAD_GROUP_H

#include "network/RequestMgr/QVBRm.h"
#include "qvb/URILoader.h"

#include <string>

namespace URILoader {

class LoadGroup : public ILoadGroup {
public:
    /* Makes and constructs a group, recorded in the load-group table; 1 or the failure code. */
    static int32_t New(const char* appName, LoadGroup** out);
    /* The live group of a request-manager client, or null. */
    static LoadGroup* find(int32_t clientId);
    /* The live group an interface pointer names, or null; the pointer is compared, never
     * followed, so any value may be passed. */
    static LoadGroup* live(const void* group);
    static bool isLive(const LoadGroup* group) { return live(group); }
    ~LoadGroup() override;

    int32_t SetAccessPoint(int32_t accessPoint) override;
    int32_t GetAccessPoint(int32_t* out) override;
    int32_t GetPDPListener(IPDPListener** out) override;
    int32_t SetPDPListener(IPDPListener* listener) override;
    int32_t GetChannelEventListener(IChannelEventListener** out) override;
    int32_t SetChannelEventListener(IChannelEventListener* listener) override;
    int32_t GetFirstProperty(int32_t* out) override;
    int32_t SetFirstProperty(int32_t value) override;
    int32_t GetSecondProperty(int32_t* out) override;
    int32_t SetSecondProperty(int32_t value) override;
    int32_t GetRequestCount(int32_t* out) override;
    int32_t NewChannel(const char* url, IHttpChannel** out) override;
    int32_t GetClientID(int32_t* out) override;

    int32_t clientId() const { return m_clientId; }
    IChannelEventListener* channelEventListener() const { return m_channelEventListener; }
    bool created() const { return m_created == 1; }

private:
    LoadGroup();
    int32_t Construct(const char* appName);
    int32_t Destruct();
    static void _ReceivedHandlePDPEvent(int32_t clientId, QVBRmClientEvent* event);

    int32_t m_created;
    int32_t m_accessPoint;
    IPDPListener* m_pdpListener;
    IChannelEventListener* m_channelEventListener;
    int32_t m_firstProperty;
    int32_t m_secondProperty;
    std::string m_appName;
    int32_t m_clientId;
};

} // namespace URILoader

#endif
