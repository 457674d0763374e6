/*
 * Request-header settings: built-in header lines, or those of "BrRmConfig.ini"; the
 * Accept-Language tag of the handset's locale; user-agent and application texts.
 */
#include "platform/QVBalRmConfig.h"

#include "krt/KrtConfigService.h"
#include "krt/KrtDebugService.h"
#include "krt/KrtSettingsService.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalNetInternal.h"
#include "platform/QVBalService.h"

#include <string.h>

// Size of the buffer that receives one value from the file, so header text read from there is
// limited by it, terminator included.
#define QVBAL_CONFIG_VALUE_SIZE 2048
#define QVBAL_USER_AGENT_SIZE 512
#define QVBAL_APP_TEXT_SIZE 64

// Each built-in text carries its own CR LF line ends, because the getters return it as it stands
// and add nothing.
static const char gHttpAccept[] = "Accept: text/html, application/xml, image/vnd.wap.wbmp, image/png, image/jpeg, "
                                  "image/gif, image/bmp, application/vnd.wap.xhtml+xml, application/xhtml+xml, "
                                  "application/vnd.wap.multipart.mixed, multipart/mixed, text/vnd.wap.wml, "
                                  "application/vnd.wap.wmlc, application/vnd.oma.dd+xml, "
                                  "text/vnd.sun.j2me.app-descriptor, application/java-archive, */*\r\n";
static const char gExtraHeaders[]
    = "X-Wap-Proxy-Cookie: none\r\nAccept-Charset: utf-8;q=1.0,iso-8859-1;q=0.6\r\nAccept-Encoding: gzip,deflate\r\n";
static const char gWspAccept[]
    = "Accept: text/html, image/vnd.wap.wbmp, image/png, image/jpeg, image/gif, image/bmp, application/vnd.wap.wmlc, "
      "application/vnd.wap.xhtml+xml, application/xhtml+xml, application/vnd.wap.multipart.form-data, "
      "application/vnd.wap.wmlscriptc, application/vnd.wap.multipart.byteranges, "
      "application/vnd.wap.multipart.alternative, application/vnd.wap.multipart.related, application/vnd.oma.dd+xml, "
      "application/xml, application/vnd.wap.multipart.mixed, multipart/mixed, multipart/form-data, "
      "multipart/byteranges, multipart/alternative, text/vnd.wap.wml, application/vnd.oma.dd+xml, "
      "text/vnd.sun.j2me.app-descriptor, text/css, text/vnd.wap.wmlscript, application/java-archive, */*\r\n";

// Heap texts owned here. A null slot means the built-in text applies, so the getters work before
// any file is read and after the settings are freed.
static struct {
    char* accept;
    char* extraHeaders;
} gRmConfig;

/* Turns each four-character pair `\r\n` of a value into two blanks, CR and LF, in place. */
static void rmConfigLineEnds(char* value)
{
    // The search is for the four visible characters backslash, r, backslash, n, not for real
    // control characters. The replacement is also four bytes long, so the text keeps its length
    // and nothing moves: `a\r\nb` becomes a, two blanks, CR, LF, b.
    for (char* p = value; (p = strstr(p, "\\r\\n")) != NULL; p += 4)
        memcpy(p, "  \r\n", 4);
}

/* Replaces *slot by a heap copy of the key's value when the key is present. */
static void rmConfigRead(const KrtConfigService* config, KrtHandle file, const char* key, char** slot)
{
    static char value[QVBAL_CONFIG_VALUE_SIZE];
    memset(value, 0, sizeof(value));
    // The default is an empty text, so a missing key and an empty value both end at the length
    // test and leave the slot as it was.
    int32_t length = config->ConfigGetString(file, "HTTP_REQUEST_HEADER", key, "", value, sizeof(value));
    if (length <= 0)
        return;
    // The returned length only tells whether there is a value; the copy is sized by the text up to
    // its first zero byte.
    length = (int32_t)strlen(value);
    char* copy = (char*)QVBalMemAlloc((size_t)length + 1);
    if (!copy)
        return;
    memset(copy, 0, (size_t)length + 1);
    memcpy(copy, value, (size_t)length);
    rmConfigLineEnds(copy);
    // The old text is released only once its replacement is complete, so a failed allocation keeps
    // the previous setting.
    QVBalMemFree(*slot);
    *slot = copy;
}

/* Reads the header settings of "BrRmConfig.ini"; 1, or 0 when there is no such file. */
int32_t QVBalRmInitHeaderConfig(void)
{
    const KrtConfigService* config = (const KrtConfigService*)QVBalGetGroup(KRT_GROUP_CONFIG);
    if (!config || !config->ConfigOpen)
        return 0;
    KrtHandle file = config->ConfigOpen("BrRmConfig.ini");
    if (file == KRT_INVALID_HANDLE)
        return 0;
    // The two keys are independent and neither is required: the result is 1 once the file opens,
    // even if both slots stay unchanged.
    rmConfigRead(config, file, "ACCEPT", &gRmConfig.accept);
    rmConfigRead(config, file, "OTHER_FIELDS", &gRmConfig.extraHeaders);
    config->ConfigClose(file);
    return 1;
}

/* Frees the header settings. */
void QVBalRmExitHeaderConfig(void)
{
    QVBalMemFree(gRmConfig.accept);
    QVBalMemFree(gRmConfig.extraHeaders);
    // Clearing the slots sends the getters back to the built-in texts and keeps a second call from
    // freeing the same blocks again.
    gRmConfig.accept = NULL;
    gRmConfig.extraHeaders = NULL;
}

// The pointer stays owned by this module. When it comes from the file, it dangles once the
// settings are read again with a new value or freed, so callers should not keep it.
const char* QVBalRmGetAcceptHeader(void) { return gRmConfig.accept ? gRmConfig.accept : gHttpAccept; }

const char* QVBalRmGetExtraHeaders(void) { return gRmConfig.extraHeaders ? gRmConfig.extraHeaders : gExtraHeaders; }

// The settings file has no influence on this one.
const char* QVBalRmGetWspAcceptHeader(void) { return gWspAccept; }

/* The handset's locale number (settings service); 1 (English) without one. */
static int32_t rmConfigLocale(void)
{
    const KrtSettingsService* settings = (const KrtSettingsService*)QVBalGetGroup(KRT_GROUP_SETTINGS);
    return settings && settings->GetLocale ? settings->GetLocale() : 1;
}

/* Fills buffer with the platform's user-agent text. */
static void rmConfigUserAgent(char* buffer, size_t size)
{
    const KrtDebugService* debug = (const KrtDebugService*)QVBalGetGroup(KRT_GROUP_DEBUG);
    if (debug && debug->GetUserAgent)
        debug->GetUserAgent(buffer, (int32_t)size);
    // The last byte is forced to zero whatever the service wrote, so size must be at least 1.
    // Without the service the rest of the buffer is left as the caller prepared it.
    buffer[size - 1] = 0;
}

/* The Accept-Language tag of the handset's locale. */
const char* QVBBalRmGetCurrentLocaleString(void)
{
    // The position is the locale number, from 0 for "ko" to 28 for "bg", so entries must not be
    // reordered or inserted in the middle.
    static const char* const tags[] = { "ko", "en", "de", "fr", "it", "nl", "es", "sv", "da", "pt", "fi", "no", "el",
        "tr", "hu", "pl", "ru", "cs", "ro", "sk", "sl", "hr", "lv", "et", "lt", "uk", "mk", "kk", "bg" };
    int32_t locale = rmConfigLocale();
    QVBalDebug(QVBAL_TRACE_NET, "QVBBalRmGetCurrentLocaleString :locale (%d) \n", locale);
    if (locale >= 0 && locale < (int32_t)(sizeof(tags) / sizeof(tags[0])))
        return tags[locale];
    // This number lies beyond the table and is matched separately; 29 to 32, negative numbers and
    // those above 33 fall through to "en" with an error trace.
    if (locale == 33)
        return "he";
    QVBalDebug(QVBAL_TRACE_ERROR, "QVBBalRmGetCurrentLocaleString: No matching language code. \n");
    return "en";
}

const char* QVBalRmGetLocaleString(void)
{
    const char* tag = QVBBalRmGetCurrentLocaleString();
    return tag ? tag : "en";
}

/* A new zeroed block of size bytes holding text (cut to fit), or null. */
static char* rmConfigText(size_t size, const char* text)
{
    char* block = (char*)QVBalMemCalloc(1, size);
    // Copying at most size - 1 characters into a zeroed block leaves the last byte zero, so even a
    // cut text is terminated.
    if (block && text)
        strncpy(block, text, size - 1);
    return block;
}

// Each call makes a new block that passes to the caller, who must free it. It is null when memory
// runs out, and an empty text when the debug service is not available.
char* QVBalGetUserAgent(void)
{
    char* block = rmConfigText(QVBAL_USER_AGENT_SIZE, NULL);
    if (block)
        rmConfigUserAgent(block, QVBAL_USER_AGENT_SIZE);
    return block;
}

char* QVBalGetAppName(void) { return rmConfigText(QVBAL_APP_TEXT_SIZE, "Netscape"); }

char* QVBalGetAppVersion(void) { return rmConfigText(QVBAL_APP_TEXT_SIZE, "5.0"); }
