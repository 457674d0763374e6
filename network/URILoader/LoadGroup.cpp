/*
 * Load groups of the loader interface and the module-wide table that finds a group by its
 * request-manager client.
 */
#include "network/URILoader/LoadGroup.h"

#include "network/URILoader/HttpChannel.h"
#include "network/URILoader/UrlLoaderPDPContextSender.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalEvent.h"

#include <map>
#include <new>

namespace URILoader {

typedef std::map<int32_t, LoadGroup*> LoadGroupTable;

/* Made by the first group, freed with the last. */
static LoadGroupTable* gLoadGroupTable;

LoadGroup::LoadGroup()
    : m_created(0)
    , m_accessPoint(-1)
    , m_pdpListener(0)
    , m_channelEventListener(0)
    , m_firstProperty(0)
    , m_secondProperty(0)
    , m_clientId(-1)
{
}

/* Makes a group and records it under its client; 1, -2 without memory, -3 when the request
 * manager has no client for it. */
int32_t LoadGroup::New(const char* appName, LoadGroup** out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = 0;
    LoadGroup* group = new (std::nothrow) LoadGroup();
    if (!group) {
        QVBalDebug(QVBAL_TRACE_ERROR, "LoadGroup::New : pLoadGroup is NULL \n");
        return URILOADER_NO_MEMORY;
    }
    int32_t result = group->Construct(appName);
    if (result != URILOADER_OK) {
        QVBalDebug(QVBAL_TRACE_ERROR, "LoadGroup::New : pLoadGroup->Construct FAIL [%d] \n", (int)result);
        delete group;
        return result;
    }
    if (!gLoadGroupTable)
        gLoadGroupTable = new (std::nothrow) LoadGroupTable();
    if (!gLoadGroupTable) {
        delete group;
        return URILOADER_NO_MEMORY;
    }
    (*gLoadGroupTable)[group->m_clientId] = group;
    *out = group;
    return URILOADER_OK;
}

/* The group of a client, or null. */
LoadGroup* LoadGroup::find(int32_t clientId)
{
    if (!gLoadGroupTable)
        return 0;
    LoadGroupTable::iterator it = gLoadGroupTable->find(clientId);
    return it == gLoadGroupTable->end() ? 0 : it->second;
}

/* The group of the table whose interface pointer or own pointer is `group`, or null. */
LoadGroup* LoadGroup::live(const void* group)
{
    if (!group || !gLoadGroupTable)
        return 0;
    for (LoadGroupTable::const_iterator it = gLoadGroupTable->begin(); it != gLoadGroupTable->end(); ++it) {
        if (static_cast<const void*>(static_cast<ILoadGroup*>(it->second)) == group
            || static_cast<const void*>(it->second) == group)
            return it->second;
    }
    return 0;
}

/* Takes a group out of the table, freeing the table when it becomes empty. */
static void forget(LoadGroup* group)
{
    if (!gLoadGroupTable)
        return;
    for (LoadGroupTable::iterator it = gLoadGroupTable->begin(); it != gLoadGroupTable->end(); ++it) {
        if (it->second == group) {
            gLoadGroupTable->erase(it);
            break;
        }
    }
    if (gLoadGroupTable->empty()) {
        delete gLoadGroupTable;
        gLoadGroupTable = 0;
    }
}

/* Registers the request-manager client; 1, or -3 when no client slot is free. */
int32_t LoadGroup::Construct(const char* appName)
{
    m_appName = appName ? appName : "";
    /* The request manager's deferred work runs as engine events; a module that uses only load
       groups has no browser control to register their handler. */
    QVBalEventCallbacks callbacks = {};
    callbacks.rmEvent = QVBRmEventHandler;
    QVBalRegisterEventCallbacks(&callbacks);
    m_clientId = QVBRmRegisterClient(m_appName.c_str(), _ReceivedHandlePDPEvent);
    if (m_clientId < 0) {
        QVBalDebug(QVBAL_TRACE_ERROR, "LoadGroup::Construct : clientID == INVALID_HOBJ \n");
        m_clientId = -1;
        return URILOADER_RM_FAILURE;
    }
    m_pdpListener = 0;
    m_channelEventListener = 0;
    m_firstProperty = 0;
    m_secondProperty = 0;
    m_created = 1;
    QVBalDebug(QVBAL_TRACE_NET, "LoadGroup::Construct : Success [%d] of [%s]!! \n", (int)m_clientId, m_appName.c_str());
    return URILOADER_OK;
}

/* Unregisters the client (stopping its requests) and takes the group out of the table. */
int32_t LoadGroup::Destruct()
{
    if (m_clientId < 0)
        return URILOADER_OK;
    /* Unregistering reports the end of data activity; the group's owner, who is destroying it,
       is not called back from inside that. */
    IPDPListener* pdpListener = m_pdpListener;
    m_pdpListener = 0;
    if (QVBRmUnregisterClient(m_clientId) != 0) {
        m_pdpListener = pdpListener;
        QVBalDebug(QVBAL_TRACE_ERROR, "LoadGroup::Destruct : Fail QVBRmUnregisterClient \n");
        return URILOADER_RM_FAILURE;
    }
    if (!gLoadGroupTable)
        QVBalDebug(QVBAL_TRACE_ERROR, "LoadGroup::Destruct : gLoadGroupTable is NULL \n");
    forget(this);
    m_accessPoint = -1;
    m_clientId = -1;
    m_pdpListener = 0;
    m_channelEventListener = 0;
    return URILOADER_OK;
}

/* Even when the client could not be unregistered, the table must not keep the deleted group. */
LoadGroup::~LoadGroup()
{
    if (Destruct() != URILOADER_OK)
        forget(this);
}

/* Binds the group to a network account. */
int32_t LoadGroup::SetAccessPoint(int32_t accessPoint)
{
    m_accessPoint = accessPoint;
    QVBalDebug(QVBAL_TRACE_NET, "LoadGroup::SetAccessPoint : Success [%d]!! \n", (int)accessPoint);
    QVBRmSetNetworkInfo(m_clientId, accessPoint);
    return URILOADER_OK;
}

int32_t LoadGroup::GetAccessPoint(int32_t* out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = m_accessPoint;
    return URILOADER_OK;
}

int32_t LoadGroup::GetPDPListener(IPDPListener** out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = m_pdpListener;
    return URILOADER_OK;
}

int32_t LoadGroup::SetPDPListener(IPDPListener* listener)
{
    m_pdpListener = listener;
    return URILOADER_OK;
}

int32_t LoadGroup::GetChannelEventListener(IChannelEventListener** out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = m_channelEventListener;
    return URILOADER_OK;
}

int32_t LoadGroup::SetChannelEventListener(IChannelEventListener* listener)
{
    m_channelEventListener = listener;
    return URILOADER_OK;
}

int32_t LoadGroup::GetFirstProperty(int32_t* out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = m_firstProperty;
    return URILOADER_OK;
}

int32_t LoadGroup::SetFirstProperty(int32_t value)
{
    m_firstProperty = value;
    return URILOADER_OK;
}

int32_t LoadGroup::GetSecondProperty(int32_t* out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = m_secondProperty;
    return URILOADER_OK;
}

int32_t LoadGroup::SetSecondProperty(int32_t value)
{
    m_secondProperty = value;
    return URILOADER_OK;
}

/* The request manager's count of running network activities. */
int32_t LoadGroup::GetRequestCount(int32_t* out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = QVBRmGetRequestCount();
    return URILOADER_OK;
}

/* A new channel of this group for the URL. */
int32_t LoadGroup::NewChannel(const char* url, IHttpChannel** out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = 0;
    HttpChannel* channel = 0;
    int32_t result = HttpChannel::New(this, url, &channel);
    *out = channel;
    return result;
}

int32_t LoadGroup::GetClientID(int32_t* out)
{
    if (!out)
        return URILOADER_BAD_ARGUMENT;
    *out = m_clientId;
    return URILOADER_OK;
}

/* Client events of a group's request-manager client, passed to its PDP listener. */
void LoadGroup::_ReceivedHandlePDPEvent(int32_t clientId, QVBRmClientEvent* event)
{
    LoadGroup* group = find(clientId);
    if (!group) {
        QVBalDebug(QVBAL_TRACE_ERROR, "_ReceivedHandlePDPEvent: Find LoadGroup Fail [%d] \n", (int)clientId);
        return;
    }
    IPDPListener* listener = group->m_pdpListener;
    if (!listener) {
        QVBalDebug(QVBAL_TRACE_ERROR, "_ReceivedHandlePDPEvent: Find PDPListener Fail [%d] \n", (int)clientId);
        return;
    }
    if (!event)
        return;
    switch (event->kind) {
    case QVB_RM_CLIENT_EVENT_OTHER_NET: {
        UrlLoaderPDPContextSender* sender
            = new (std::nothrow) UrlLoaderPDPContextSender(clientId, QVBRmDisconnectOtherNetCallback);
        if (sender)
            listener->OnQuestion(sender);
        break;
    }
    case QVB_RM_CLIENT_EVENT_DATA_ON:
        listener->OnNotify(URILOADER_PDP_TRANSACTION, 0, 0, 0);
        break;
    case QVB_RM_CLIENT_EVENT_DATA_OFF:
        listener->OnNotify(URILOADER_PDP_NO_TRANSACTION, 0, 0, 0);
        break;
    default:
        break;
    }
}

} // namespace URILoader
