/*
 * The request manager's record of one queued request, shared with the network modules that
 * work on a request (cache, cookies, authentication, multipart bodies, feeds).
 */
#ifndef QVB_RM_ENTITY_H
#define QVB_RM_ENTITY_H

#include "network/RequestMgr/QVBRm.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { QVB_RM_KIND_NETWORK = 1,
    QVB_RM_KIND_FILE = 2 };
enum { QVB_RM_ENCODING_NONE = 0,
    QVB_RM_ENCODING_GZIP = 1,
    QVB_RM_ENCODING_DEFLATE = 2 };
enum { QVB_RM_REDIRECT_NONE = 0,
    QVB_RM_REDIRECT_ABSOLUTE = 1,
    QVB_RM_REDIRECT_RELATIVE = 2 };

typedef struct QVBRmEntity {
    int32_t hClient;
    int32_t reqId;
    int32_t trId;
    QVBRmRequestInfo* request;
    QVBRmResponseInfo* response;
    uint8_t requestStatus;
    uint8_t kind;
    void* cacheOperation;
    void* authRecord;
    int32_t reserved;
    uint8_t contentEncoding;
    uint8_t redirectKind;
    QVBRmCallbackSet callbacks;
    void* appData;
    int32_t senderContext;
    void* inflateState;
    uint8_t inflateStep; /* QVBAL_UNCOMPRESS_... */
    uint8_t streamIncomplete;
    int32_t priority;
    int32_t redirectCount;
    char* szRedirectURL;
    /* 1 once headerCallback has had this response (so a later header indication event is
       not delivered twice). */
    uint8_t headerDelivered;
    /* An event for this request was refused by the full engine queue and could not be kept:
       the request is ended with the memory error from the retry timer. */
    uint8_t eventLost;
    struct QVBRmEntity* next;
} QVBRmEntity;

/* The queued request with this id, or null. */
QVBRmEntity* QVBRmFindEntity(int32_t reqId);
/* Gives the request its (zeroed) response record when it has none; 0 without memory. */
int QVBRmEnsureResponse(QVBRmEntity* entity);

#ifdef __cplusplus
}
#endif

#endif
