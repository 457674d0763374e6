/*
 * The loader interfaces other modules use to fetch URLs without a browser control: load
 * groups, HTTP channels, URIs, cookie storage and the objects that carry authentication and
 * data-connection questions. The module hands them out through the entries CreateURI,
 * CreateLoadGroup, DestroyLoadGroup and CreateCookieStorage of WebkitModuleInterface.
 *
 * Every interface is an abstract class whose virtual functions are in the order of its
 * table slots; the two destructor slots come first (slots 0 and 1). Slots that the module
 * does not implement are present and answer URILOADER_NOT_SUPPORTED. Implemented operations
 * answer URILOADER_OK or a negative code. Objects are deleted by their owners through the
 * deleting destructor; there is no reference counting. Texts handed back by getters are
 * copies from the platform heap that the caller frees, except IURI::GetSpec, which gives the
 * URI's own text.
 */
#ifndef QVB_URILOADER_H
#define QVB_URILOADER_H

#include <stdint.h>
#include <strings.h>

#include <map>
#include <string>

namespace URILoader {

enum {
    URILOADER_OK = 1,
    URILOADER_NOT_SUPPORTED = -1,
    URILOADER_NO_MEMORY = -2,
    URILOADER_RM_FAILURE = -3,
    URILOADER_BAD_ARGUMENT = -4
};

/* End codes of IChannelListener::OnEnd besides the loader error codes (2-13, 21-41) and the
 * unknown error (-3). */
enum { URILOADER_END_FINISHED = 1 };

/* PDP listener notification codes: a data transaction started (5) or ended (6). */
enum { URILOADER_PDP_TRANSACTION = 5,
    URILOADER_PDP_NO_TRANSACTION = 6 };

/* Header names compared without regard to case, as HTTP defines them. */
struct HeaderNameLess {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
};
typedef std::map<std::string, std::string, HeaderNameLess> HeaderMap;

class IHttpChannel;
class IURI;
class IAuthInformation;
class IChannelEventSender;
class IPDPContextSender;

class IUnknown {
public:
    virtual ~IUnknown() { } /* slots 0 and 1 */
};

/* Implemented by the calling module: what one channel request reports. */
class IChannelListener : public IUnknown {
public:
    virtual int32_t OnHeaders(IHttpChannel* channel, void* context) = 0; /* 2 */
    /* code: URILOADER_END_FINISHED, or a loader error code. */
    virtual int32_t OnEnd(IHttpChannel* channel, void* context, int32_t code) = 0; /* 3 */
    /* One body chunk; answers 1 when it accepted the chunk. */
    virtual int32_t OnData(IHttpChannel* channel, void* context, const unsigned char* data, int32_t acceptedSoFar,
        int32_t length)
        = 0; /* 4 */
};

/* Implemented by the calling module: questions of a channel's request. */
class IChannelEventListener : public IUnknown {
public:
    virtual int32_t Reserved2() { return URILOADER_NOT_SUPPORTED; } /* 2 */
    /* A server asks for credentials: fill `info` (or one's own auth information) and answer
     * through sender->OnContinueAuthentication. The listener owns neither object: the sender
     * deletes itself and the pre-filled `info` once it has been answered. */
    virtual int32_t OnAuthentication(IAuthInformation* info, IChannelEventSender* sender) = 0; /* 3 */
};

/* Implemented by the calling module: events of a load group's data connection. */
class IPDPListener : public IUnknown {
public:
    /* code URILOADER_PDP_TRANSACTION or URILOADER_PDP_NO_TRANSACTION; the rest are 0. */
    virtual int32_t OnNotify(int32_t code, int32_t reserved1, int32_t reserved2, int32_t reserved3) = 0; /* 2 */
    /* Another application holds the data connection: answer through the sender. */
    virtual int32_t OnQuestion(IPDPContextSender* sender) = 0; /* 3 */
};

class IURI : public IUnknown {
public:
    virtual int32_t GetSpec(const char** out) = 0; /* 2: the URI's own text */
    virtual int32_t SetSpec(const char* spec) = 0; /* 3 */
    virtual int32_t Reserved4() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved5() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved6() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved7() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved8() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved9() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved10() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved11() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved12() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved13() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved14() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved15() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved16() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved17() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved18() { return URILOADER_NOT_SUPPORTED; }
};

class IHttpChannel : public IUnknown {
public:
    virtual int32_t Reserved2() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved3() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved4() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved5() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved6() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Cancel() = 0; /* 7 */
    virtual int32_t Reserved8() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Suspend() = 0; /* 9 */
    virtual int32_t Resume() = 0; /* 10 */
    virtual int32_t Reserved11() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved12() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t GetURI(IURI**) { return URILOADER_NOT_SUPPORTED; } /* 13 */
    /* 14, 15: the listener asked about this channel's challenges before the group's. */
    virtual int32_t GetEventListener(IChannelEventListener**) { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t SetEventListener(IChannelEventListener*) { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved16() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved17() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved18() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved19() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved20() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved21() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved22() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved23() { return URILOADER_NOT_SUPPORTED; }
    /* 24, 25: an integer property; a received response sets it to the length of its header text. */
    virtual int32_t GetIntegerProperty(int32_t*) { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t SetIntegerProperty(int32_t) { return URILOADER_NOT_SUPPORTED; }
    /* 26: sends the request; the listener gets headers, data and the end with `context`. */
    virtual int32_t AsyncOpen(IChannelListener*, void*) { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t GetRequestMethod(char**) { return URILOADER_NOT_SUPPORTED; } /* 27 */
    virtual int32_t SetRequestMethod(const char*) { return URILOADER_NOT_SUPPORTED; } /* 28 */
    virtual int32_t Reserved29() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved30() { return URILOADER_NOT_SUPPORTED; }
    /* 31: 200, or the loader status of another HTTP status (50-72). */
    virtual int32_t GetResponseStatus(int32_t*) { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved32() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t GetRequestHeader(const char*, char**) { return URILOADER_NOT_SUPPORTED; } /* 33 */
    virtual int32_t SetRequestHeader(const char*, const char*) { return URILOADER_NOT_SUPPORTED; } /* 34 */
    virtual int32_t GetResponseHeader(const char*, char**) { return URILOADER_NOT_SUPPORTED; } /* 35 */
    virtual int32_t SetResponseHeader(const char*, const char*) { return URILOADER_NOT_SUPPORTED; } /* 36 */
    virtual int32_t VisitResponseHeaders(HeaderMap*) { return URILOADER_NOT_SUPPORTED; } /* 37: copies the map */
    /* 38: the header text as received, a copy the caller frees; 0 and null before a response. */
    virtual int32_t GetResponseHeaderString(char**) { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved39() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved40() { return URILOADER_NOT_SUPPORTED; }
    /* 41: a POST body (not copied: it must live until the open) and its content type. */
    virtual int32_t SetPostData(const unsigned char*, int32_t, const char*) { return URILOADER_NOT_SUPPORTED; }
    /* 42, 43: the request-manager client whose cookies the request sends. */
    virtual int32_t SetClientId(int32_t) { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t GetClientId(int32_t*) { return URILOADER_NOT_SUPPORTED; }
};

class ILoadGroup : public IUnknown {
public:
    virtual int32_t SetAccessPoint(int32_t accessPoint) = 0; /* 2: the network account */
    virtual int32_t GetAccessPoint(int32_t* out) = 0; /* 3 */
    virtual int32_t GetPDPListener(IPDPListener** out) = 0; /* 4 */
    virtual int32_t SetPDPListener(IPDPListener* listener) = 0; /* 5 */
    virtual int32_t GetChannelEventListener(IChannelEventListener** out) = 0; /* 6 */
    /* 7: asked when a channel has no event listener of its own. */
    virtual int32_t SetChannelEventListener(IChannelEventListener* listener) = 0;
    virtual int32_t GetFirstProperty(int32_t* out) = 0; /* 8 */
    virtual int32_t SetFirstProperty(int32_t value) = 0; /* 9 */
    virtual int32_t GetSecondProperty(int32_t* out) = 0; /* 10 */
    virtual int32_t SetSecondProperty(int32_t value) = 0; /* 11 */
    virtual int32_t GetRequestCount(int32_t* out) = 0; /* 12: running network activities */
    /* 13: a new channel for the URL, owned by the caller. */
    virtual int32_t NewChannel(const char* url, IHttpChannel** out) = 0;
    virtual int32_t GetClientID(int32_t* out) = 0; /* 14 */
};

class ICookieStorage : public IUnknown {
public:
    virtual int32_t Reserved2() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved3() { return URILOADER_NOT_SUPPORTED; }
    /* 4: the "Cookie: ..." line for the URI as a copy the caller frees; 1, or 0 when none. */
    virtual int32_t GetCookie(IURI* uri, char** out) = 0;
    /* 5: stores a Set-Cookie value ("name=value; attributes") for the URI; 1 when stored. */
    virtual int32_t SetCookie(IURI* uri, const char* value) = 0;
};

class IAuthInformation : public IUnknown {
public:
    virtual int32_t Reserved2() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t GetFirstText(char** out) = 0; /* 3 */
    virtual int32_t GetSecondText(char** out) = 0; /* 4 */
    virtual int32_t GetUserName(char** out) = 0; /* 5 */
    virtual int32_t SetUserName(const char* userName) = 0; /* 6 */
    virtual int32_t GetPassword(char** out) = 0; /* 7 */
    virtual int32_t SetPassword(const char* password) = 0; /* 8 */
    virtual int32_t GetFifthText(char** out) = 0; /* 9 */
    virtual int32_t SetFifthText(const char* text) = 0; /* 10 */
};

/* A one-shot answer to a channel's question; it deletes itself when answered. */
class IChannelEventSender : public IUnknown {
public:
    /* 2: follow (non-zero) or refuse a redirect; 1 when followed, else 0. */
    virtual int32_t OnContinueRedirect(int32_t follow) = 0;
    /* 3: cancel (non-zero), or go on with the user name and password of `info`. */
    virtual int32_t OnContinueAuthentication(int32_t cancel, IAuthInformation* info) = 0;
    virtual int32_t Reserved4() { return URILOADER_NOT_SUPPORTED; }
    virtual int32_t Reserved5() { return URILOADER_NOT_SUPPORTED; }
};

/* A one-shot answer to the data-connection question; it deletes itself when answered. */
class IPDPContextSender {
public:
    /* 0: release (non-zero) asks the other applications to give the data connection up. */
    virtual int32_t DeactivateOtherPDPContext(int32_t release) = 0;

protected:
    ~IPDPContextSender() { }
};

} // namespace URILoader

#endif
