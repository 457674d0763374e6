/*
 * Data connections: the module's network clients (one per application name, at most five),
 * their connection start and stop, the connection events of the platform, the idle linger
 * timer, the data indicator, and a few network-wide values.
 */
#ifndef QVBAL_PROTO_H
#define QVBAL_PROTO_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define QVBAL_PROTO_MAX_CLIENTS 5
#define QVBAL_PROTO_APPNAME_SIZE 30

/* Protocol kinds of a network account (QVBalProtoGetProtocolType). */
enum { QVBAL_PROTOCOL_WSP = 2,
    QVBAL_PROTOCOL_HTTP = 4 };

/* Client states. */
enum {
    QVBAL_PROTO_STATE_IDLE = 0,
    QVBAL_PROTO_STATE_STOPPING = 1,
    QVBAL_PROTO_STATE_STARTING = 2,
    QVBAL_PROTO_STATE_STARTED = 3,
    QVBAL_PROTO_STATE_SUSPENDED = 4,
    QVBAL_PROTO_STATE_WAIT_OTHER_PDP = 5
};

/* Callback kinds. */
enum {
    QVBAL_PROTOCB_STARTED = 0,
    QVBAL_PROTOCB_STOPPED = 1,
    QVBAL_PROTOCB_STOPPING = 2,
    QVBAL_PROTOCB_STARTING = 3,
    QVBAL_PROTOCB_NOTIFY_DISCONNECT_OTHER_PDP = 4,
    QVBAL_PROTOCB_CONFIRM_DISCONNECT_OTHER_PDP = 5,
    QVBAL_PROTOCB_INDICATOR = 6,
    QVBAL_PROTOCB_LINGERTIMEOUT = 7,
    QVBAL_PROTOCB_RESUMED = 8
};

/* Connection event kinds. */
enum {
    QVBAL_PROTOEVT_STARTING = 0,
    QVBAL_PROTOEVT_STARTED = 1,
    QVBAL_PROTOEVT_STOPPED = 2,
    QVBAL_PROTOEVT_STOPPING = 3,
    QVBAL_PROTOEVT_SUSPEND = 4,
    QVBAL_PROTOEVT_RESUME = 5
};

/* Cause given to clients when another application holds the connection. */
#define QVBAL_PROTO_CAUSE_OTHER_PDP 28
/* Current status recorded when the stack asked for a client certificate. */
#define QVBAL_STATUS_SSL_NO_CERT 0x17002F

/* Client callback (client handle, kind, value, protocol handle, cause). Its answer matters
 * only for QVBAL_PROTOCB_INDICATOR (0, 1, 0): 1 means the indicator went off. */
typedef int32_t (*QVBalProtoCallback)(int32_t hClient, int32_t kind, int32_t value, int32_t protocol, int32_t cause);

/* A connection event, built by the window-manager handler from events 1025 to 1030. */
typedef struct QVBalProtoEvent {
    uint8_t kind; /* QVBAL_PROTOEVT_* */
    int32_t value; /* the event's parameter word */
    int32_t protocol; /* protocol handle */
    int32_t error; /* platform error; "stopped" only */
} QVBalProtoEvent;

int32_t QVBalProtoRegisterClient(const char* appName, QVBalProtoCallback callback);
int32_t QVBalProtoUnregisterClient(int32_t hClient);
int32_t QVBalProtoSetNetworkInfo(int32_t hClient, int32_t account);
int32_t QVBalProtoGetNetworkInfo(int32_t hClient);
int32_t QVBalProtoGetProtocolHandle(int32_t hClient);
uint8_t QVBalProtoGetProtocolType(int32_t hClient);
/* Texts of the client's connection profile; valid until the next profile query of the client. */
const char* QVBalProtoGetProxyAddress(int32_t hClient);
const char* QVBalProtoGetGatewayAddress(int32_t hClient);
int32_t QVBalProtoGetGatewayPort(int32_t hClient);
const char* QVBalProtoGetHomepageURL(int32_t hClient);

int32_t QVBRmProtoSetupNetwork(int32_t hClient, int32_t account);
int32_t QVBalProtoStartNetwork(int32_t hClient);
int32_t QVBalProtoStopNetwork(int32_t hClient);
int32_t QVBRmIsNetworkConnected(int32_t hClient);
int32_t QVBRmIsNetworkConnecting(int32_t hClient);
int32_t QVBalProtoIsNetworkSuspended(int32_t hClient);
int32_t QVBalProtoNotifyEvent(const QVBalProtoEvent* event);

int32_t QVBalRestartLingerTimer(int32_t hClient);
int32_t QVBalCancelLingerTimer(int32_t hClient);
int32_t QVBalSetLingerTimer(int32_t hClient, int32_t seconds);
int32_t QVBalChangeLcdMode(int32_t hClient, int32_t mode);
int32_t QVBalProtoDisconnectOtherNet(int32_t hClient, int32_t confirm);

void QVBalSetWiFiFlag(int32_t flag);
void QVBalSetCertiID(int32_t certificateId);
int32_t QVBalGetCertiID(void);
void QVBalSetCurrentStatus(int32_t status);
int32_t QVBalGetCurrentStatus(void);
void QVBalIgnoreStop(int32_t flag);
int32_t QVBalGetIgnoreStop(void);
void QVBalSslRegisterClient(void);
void QVBalSslUnRegisterClient(void);
int32_t QVBalIsEnabledConnectionMgr(void);

/* The client's state (QVBAL_PROTO_STATE_*), -1 for a bad handle. */
int32_t QVBalProtoGetState(int32_t hClient);

#ifdef __cplusplus
}
#endif

#endif
