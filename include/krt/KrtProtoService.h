/*
 * Connection manager (group 69): packet-data connections, network accounts and their
 * connection profiles. Connection events reach the registered window-manager handler as
 * events 1025 (starting) to 1030 (resumed); the word at bytes 24-27 of the event is the
 * protocol handle, the parameter word the value and, for "stopped", the sender word the error.
 */
#ifndef KRT_PROTO_SERVICE_H
#define KRT_PROTO_SERVICE_H

#include "krt/KrtServiceTable.h"

#ifdef __cplusplus
extern "C" {
#endif

enum {
    KRT_EVENT_PROTO_STARTING = 1025,
    KRT_EVENT_PROTO_STARTED = 1026,
    KRT_EVENT_PROTO_STOPPING = 1027,
    KRT_EVENT_PROTO_STOPPED = 1028,
    KRT_EVENT_PROTO_SUSPEND = 1029,
    KRT_EVENT_PROTO_RESUME = 1030
};

/* Protocol kinds of a profile. */
enum { KRT_PROTOCOL_WSP = 2, KRT_PROTOCOL_HTTP = 4 };

/* Platform errors of failed or stopped connections (the debug service's last error). */
enum {
    KRT_PROTO_ERROR_NONE = 0,
    KRT_PROTO_ERROR_FAILED = 1,
    KRT_PROTO_ERROR_NO_ACCOUNT = 2,
    KRT_PROTO_ERROR_NO_SERVICE = 3,
    KRT_PROTO_ERROR_AUTHENTICATION = 10,
    KRT_PROTO_ERROR_NETWORK_LOST = 12,
    KRT_PROTO_ERROR_ACTIVE_CONNECTIONS = 30,
    KRT_PROTO_ERROR_WLAN_LINK_FAILURE = 49
};

#define KRT_PROFILE_TEXT_SIZE 512

/* A connection profile (platform record, 2136 bytes). */
typedef struct KrtConnectionProfile {
    char name[64]; /* bytes 0-63 */
    char accessPoint[252]; /* bytes 64-315 */
    uint8_t reserved1[256]; /* bytes 316-571 */
    uint8_t protocolKind; /* byte 572: KRT_PROTOCOL_HTTP or KRT_PROTOCOL_WSP */
    uint8_t reserved2[3];
    char gatewayAddress[KRT_PROFILE_TEXT_SIZE]; /* bytes 576-1087: WSP gateway */
    char proxyAddress[KRT_PROFILE_TEXT_SIZE]; /* bytes 1088-1599: "host:port" */
    char homepage[KRT_PROFILE_TEXT_SIZE]; /* bytes 1600-2111 */
    uint8_t reserved3[12];
    int32_t gatewayPort; /* bytes 2124-2127 */
    int32_t reserved4; /* bytes 2128-2131 */
    int32_t lingerTime; /* bytes 2132-2135: seconds; 0 = no lingering */
} KrtConnectionProfile;

typedef struct KrtProtoService {
    /* Registers a client of the connection manager whose events go to the named handler. */
    KrtHandle (*ProtoRegisterClient)(const char* handlerName, const char* appName); /* slot 0 */
    /* The same for clients that run as widgets (kept on their own account binding). */
    KrtHandle (*ProtoRegisterWidgetClient)(const char* handlerName, const char* appName); /* slot 4 */
    int32_t (*ProtoUnregisterClient)(KrtHandle protocol); /* slot 8 */
    int32_t (*ProtoSetNetworkInfo)(KrtHandle protocol, int32_t account); /* slot 12 */
    /* Starts the connection; 1 when the start is under way (events follow), else 0 with the
     * platform error as last error. */
    int32_t (*ProtoStartNetwork)(KrtHandle protocol); /* slot 16 */
    int32_t (*ProtoStopNetwork)(KrtHandle protocol); /* slot 20 */
    /* Copies the profile of the client's account; 1 on success. */
    int32_t (*ProtoGetProfile)(KrtHandle protocol, KrtConnectionProfile* profile); /* slot 24 */
    /* The default WLAN account: 1 when the query worked. */
    int32_t (*ProtoGetDefaultWlan)(int32_t* active, int32_t* account); /* slot 28 */
    /* Accounts that have a live connection; 1 when the query worked. */
    int32_t (*ProtoEnumerateActiveAccountHandles)(int32_t* accounts, int32_t capacity, int32_t* count); /* slot 32 */
    /* Protocol handles using an account; 1 when the query worked. */
    int32_t (*ProtoEnumerateHandlesByAccount)(int32_t account, KrtHandle* handles, int32_t capacity, int32_t* count); /* slot 36 */
    /* Binds a client to an account's live connection, so that it may stop it. */
    int32_t (*ProtoBindAccount)(KrtHandle protocol, int32_t account); /* slot 40 */
    int32_t (*ProtoUnbindAccount)(KrtHandle protocol, int32_t account); /* slot 44 */
    /* Stops the connection of an account the client is bound to; 1 on success. */
    int32_t (*ProtoStopAccount)(KrtHandle protocol, int32_t account); /* slot 48 */
} KrtProtoService;

#ifdef __cplusplus
}
#endif

#endif
