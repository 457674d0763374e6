/*
 * HTTP stack (group 73). Transactions are identified by positive ids. The stack sends the
 * header block it is given as it stands (adding only what HTTP itself needs, such as Host when
 * the block has none), follows no redirects, keeps no cookies, answers no challenges and does
 * not decode content encodings.
 *
 * Indications arrive on the host task from the window-manager loop, never inside a call of the
 * module. Texts and data passed to them stay the stack's and are valid only during the call.
 */
#ifndef KRT_HTTP_SERVICE_H
#define KRT_HTTP_SERVICE_H

#include "krt/KrtServiceTable.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { KRT_HTTP_METHOD_GET = 0x40, KRT_HTTP_METHOD_POST = 0x60 };

/*
 * Stack status of a response: the HTTP status folded into one byte as WSP does
 * (0x20 + n for 2xx, 0x30 + n for 3xx, 0x40 + n for 4xx, 0x60 + n for 5xx).
 * Transport errors are 0xN002F values.
 */
enum {
    KRT_HTTP_ERROR_FAILED = 0x2002F,
    KRT_HTTP_ERROR_BAD_URL = 0x3002F,
    KRT_HTTP_ERROR_HOST_NOT_FOUND = 0x4002F,
    KRT_HTTP_ERROR_CONNECT = 0x5002F,
    KRT_HTTP_ERROR_TIMEOUT = 0x6002F,
    KRT_HTTP_ERROR_SEND = 0x7002F,
    KRT_HTTP_ERROR_RECEIVE = 0x8002F,
    KRT_HTTP_ERROR_PARTIAL = 0x9002F,
    KRT_HTTP_ERROR_PROTOCOL = 0xA002F,
    KRT_HTTP_ERROR_PROXY = 0xB002F,
    KRT_HTTP_ERROR_CANCELLED = 0xC002F,
    KRT_HTTP_ERROR_SSL_HANDSHAKE = 0xD002F,
    KRT_HTTP_ERROR_NO_MEMORY = 0xE002F,
    KRT_HTTP_ERROR_SSL_REJECTED = 0xF002F,
    KRT_HTTP_ERROR_TOO_LARGE = 0x10002F,
    KRT_HTTP_ERROR_NO_RESOURCE = 0x15002F,
    KRT_HTTP_ERROR_SSL_NO_CERT = 0x17002F
};

/* Notification kinds. */
enum { KRT_HTTP_NOTIFY_CERT_PROBLEM = 0, KRT_HTTP_NOTIFY_CERT_INFO = 1 };

/* The certificate of a secure response, as a KRT_HTTP_NOTIFY_CERT_INFO notification passes it
 * (its `certificate` argument points at the record). Every text field is zero-terminated within
 * its room; the formats are the stack's: serial number and public key in hexadecimal, dates as
 * "Mon DD HH:MM:SS YYYY GMT", names as "CN=..., O=...", the SHA-1 fingerprint in hexadecimal and
 * the subject's common name as the title. */
typedef struct CertificateRecord {
    char reserved[8];
    char serialNumber[65];
    char signatureAlgorithm[65];
    char validFrom[33];
    char validTo[33];
    char subject[257];
    char issuer[257];
    char publicKey[1201];
    char fingerprint[41];
    char title[260];
} CertificateRecord;

enum { KRT_CERTIFICATE_RECORD_SIZE = 2220 };

/* SSL errors of a certificate problem (TLS alert numbers). */
enum { KRT_SSL_BAD_CERTIFICATE = 42, KRT_SSL_CERTIFICATE_EXPIRED = 45, KRT_SSL_UNKNOWN_CA = 48 };

/* Pause and resume values. Pausing with REJECT while a certificate question is open refuses the
 * certificate (the transaction then aborts with KRT_HTTP_ERROR_SSL_REJECTED); resuming with
 * ACCEPT accepts it and the transaction goes on. Other values pause or resume receiving. */
enum { KRT_HTTP_CERT_ACCEPT = 0, KRT_HTTP_CERT_REJECT = 1 };

typedef struct KrtHttpCallbacks {
    /* The response: stack status, header lines ("Name: value\r\n" each, no status line) and,
     * unless the header announces a chunked transfer, the whole body. A chunked body follows
     * as chunks and ends with an empty chunk (null, 0). */
    void (*response)(int32_t transaction, int32_t status, const char* header, const uint8_t* body,
        int32_t bodyLength, void* user);
    void (*chunk)(int32_t transaction, const uint8_t* data, int32_t length, void* user);
    /* The transaction failed: a transport error, or a body cut short. */
    void (*abort)(int32_t transaction, int32_t error, void* user);
    /* The request body handed over so far is sent; the stack takes up to maxBytes now through
     * HttpAddChunk (null and 0 end the body). */
    void (*moreData)(int32_t transaction, int32_t maxBytes, void* user);
    /* A certificate problem (PEM text; the transaction waits for the answer through pause or
     * resume) or the certificate of a secure response (a CertificateRecord). */
    void (*notify)(int32_t transaction, int32_t kind, const char* certificate, int32_t sslError, void* user);
    /* The stack has forgotten the transaction: after its last indication, or after it was
     * aborted by the module. Called once for every transaction that was started. */
    void (*closed)(int32_t transaction, void* user);
} KrtHttpCallbacks;

typedef struct KrtHttpService {
    /* Starts a transaction: method 0x40 GET or 0x60 POST, the header block (CRLF lines), the
     * first body bytes of a POST, the protocol handle whose connection profile gives the proxy,
     * a time-out in milliseconds (0 none). Returns the transaction id, or -1 with the error as
     * the debug service's last error (KRT_HTTP_ERROR_NO_RESOURCE at the transaction limit). */
    int32_t (*HttpSendRequest)(const char* url, int32_t method, const char* header, const uint8_t* body,
        int32_t bodyLength, KrtHandle protocol, int32_t timeoutMs, const KrtHttpCallbacks* callbacks,
        void* user); /* slot 0 */
    /* Appends request body bytes; null and 0 end the body. 1 on success. */
    int32_t (*HttpAddChunk)(int32_t transaction, const uint8_t* data, int32_t length); /* slot 4 */
    /* Aborts a transaction; no indication follows but `closed`. 1 on success. */
    int32_t (*HttpAbortRequest)(int32_t transaction); /* slot 8 */
    int32_t (*HttpPauseRequest)(int32_t transaction, int32_t value); /* slot 12 */
    int32_t (*HttpResumeRequest)(int32_t transaction, int32_t value); /* slot 16 */
    /* Closes the kept-alive connections used for a protocol handle (first argument 0). */
    int32_t (*HttpCloseConnection)(int32_t reserved, KrtHandle protocol); /* slot 20 */
    /* Sends the client certificate of that id if the server of this transaction asks for one. */
    int32_t (*HttpSetClientCertificate)(int32_t transaction, int32_t certificateId); /* slot 24 */
} KrtHttpService;

#ifdef __cplusplus
}
#endif

#endif
