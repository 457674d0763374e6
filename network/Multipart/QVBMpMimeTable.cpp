/*
 * The MIME code table. The rows are kept in their fixed order, branch after branch, with
 * their names exactly as they have always stood (a few are misspelled): codes are positions,
 * so a row may never move.
 */
#include "network/Multipart/QVBMpMimeTable.h"

#include <string.h>
#include <strings.h>

static const char* const s_mimeRows[QVB_MIME_ROW_COUNT] = {
    "*/*",
    /* application, plain */
    "application/xml",
    "application/wml+xml",
    "application/xhtml+xml",
    "application/java-vm",
    "application/smil",
    "application/java-archive",
    "application/java",
    "application/octet-stream",
    "application/studiom",
    "application/funMedia",
    "application/msword",
    "application/pdf",
    "application/sdp",
    "application/ram",
    "application/*",
    /* application, vnd. */
    "application/vnd.wap.xhtml+xml",
    "application/vnd.wap.wmlc",
    "application/vnd.wap.wmlscriptc",
    "application/vnd.wap.wta-eventc",
    "application/vnd.wap.uaprof",
    "application/vnd.wap.sic",
    "application/vnd.wap.slc",
    "application/vnd.wap.coc",
    "application/vnd.wap.sia",
    "application/vnd.wap,connectivity-wbxml",
    "application/vnd.wap.multipart.form-data",
    "application/vnd.wap.multipart.byteranges",
    "application/vnd.wap.multipart.mixed",
    "application/vnd.wap.multipart.related",
    "application/vnd.wap.multipart.alternative",
    "application/vnd.wap.multipart.*",
    "application/vnd.wap.wbxml",
    "application/vnd.oma.dd+xml",
    "application/vnd.oma.drm.message",
    "application/vnd.oma.drm.content",
    "application/vnd.oma.drm.rights+xml",
    "application/vnd.oma.drm.rights+wbxml",
    "application/vnd.oma.drm.ro+xml",
    "application/vnd.oma.drm.dcf",
    "application/vnd.oma.drm.roap-pdu+xml",
    "application/vnd.oma.drm.roap-trigger+xml",
    "application/vnd.smaf",
    "application/vnd.rn-realmedia",
    "application/vnd.sun.j2me.java-archive",
    "application/vnd.velmora.theme",
    "application/vnd.ms-excel",
    "application/vnd.ms-powerpoint",
    "applcation/vnd.ms-word",
    /* application, x- */
    "application/x-hdmlc",
    "application/x-x968-user-cert",
    "application/x-www-form-urlencoded",
    "application/x-smaf",
    "application/x-shockwave-flash",
    "application/x-msexcel",
    "application/x-mspowerpoint",
    /* audio, plain */
    "audio/basic",
    "audio/mpeg",
    "audio/mp3",
    "audio/mpg3",
    "audio/mpeg3",
    "audio/mpg",
    "audio/aac",
    "audio/g72",
    "audio/amr",
    "audio/amr-wb",
    "audio/mmf",
    "audio/smaf",
    "audio/iMelody",
    "audio/imelody",
    "audio/melody",
    "audio/mid",
    "audio/midi",
    "audio/sp-midi",
    "audio/wave",
    "audio/wav",
    "audio/3gpp",
    "audio/mp4",
    "audio/MP4A-LATM",
    "audio/m4a",
    "audio/mpeg4",
    "audio/wma",
    "audio/xmf",
    "audio/imy",
    "audio/mobile-xmf",
    /* audio, vnd. */
    "audio/vnd.rn-realaudio",
    /* audio, x- */
    "audio/x-mpeg",
    "audio/x-mp3",
    "audio/x-mpeg3",
    "audio/x-mpg",
    "audio/x-amr",
    "audio/x-mmf",
    "audio/x-smaf",
    "audio/x-iMelody",
    "audio/x-midi",
    "audio/x-mpegaudio",
    "audio/x-pn-realaudio",
    "audio/x-pn-multirate-realaudio",
    "audio/x-pn-multirate-realaudio-live",
    "audio/x-wave",
    "audio/x-wav",
    "audio/x-ms-wma",
    "audio/x-mid",
    "audio/x-ms-asf",
    "audio/x-xmf",
    /* image, plain */
    "image/gif",
    "image/jpeg",
    "image/jpg",
    "image/tiff",
    "image/tif",
    "image/png",
    "image/wbmp",
    "image/pjpeg",
    "image/bmp",
    "image/svg+xml",
    "image/svg-xml",
    /* image, vnd. */
    "image/vnd.wap.wbmp",
    "image/vnd.tmo.my5-gif",
    "image/vnd.tmo.my5-jpg",
    /* image, x- */
    "image/x-bmp",
    /* message */
    "message/rfc822",
    /* multipart */
    "multipart/mixed",
    "multipart/related",
    "multipart/alternative",
    "multipart/form-data",
    "multipart/byterange",
    "multipart/report",
    "multipart/voice-message",
    /* text, plain */
    "text/txt",
    "text/html",
    "text/plain",
    "text/css",
    "text/xml",
    "text/iMelody",
    /* text, vnd. */
    "text/vnd.wap.wmlscript",
    "text/vnd.wap.wml",
    "text/vnd.wap.wta-event",
    "text/vnd.wap.connectivity-xml",
    "text/vnd.wap.si",
    "text/vnd.wap.sl",
    "text/vnd.wap.co",
    "text/vnd.sun.j2me.app-descriptor",
    /* text, x- */
    "text/x-hdml",
    "text/x-vCalendar",
    "text/x-vCard",
    "text/x-iMelody",
    "text/x-imelody",
    "text/x-vnote",
    /* video, plain */
    "video/mpeg4",
    "video/mp4",
    "video/h263",
    "video/3gpp",
    "video/3gp",
    "video/avi",
    "video/sdp",
    "video/mp4v-es",
    "video/mpeg",
    /* video, vnd. */
    "video/vnd.rn-realvideo",
    "video/vnd.rn-realmedia",
    /* video, x- */
    "video/x-mp4",
    "video/x-pv-mp4",
    "video/x-pn-realvideo",
    "video/x-pn-multirate-realvideo",
    "video/x-ms-wmv",
    "video/x-ms-asf",
    "video/x-pv-pvx",
};

/* First row of each (major 1-7, branch 0-2), then the end. */
static const unsigned char s_branchStart[22] = {
    1,
    16,
    49,
    56,
    85,
    86,
    105,
    116,
    119,
    120,
    120,
    120,
    121,
    121,
    121,
    128,
    134,
    142,
    148,
    157,
    159,
    166,
};

/* Code of the row at `row`; row 0 is "*\/\*" with code 0. */
static unsigned short mimeCodeOfRow(int row)
{
    if (row <= 0)
        return 0;
    // A branch with no rows shares its start with the next one, so a row belongs to the first
    // branch whose start is at or before it and whose next distinct start lies after it.
    for (int branch = 0; branch < 21; ++branch) {
        int next = branch + 1;
        while (next < 21 && s_branchStart[next] == s_branchStart[branch])
            ++next;
        if (s_branchStart[branch] <= row && row < s_branchStart[next])
            return (unsigned short)((branch / 3 + 1) * 4096 + (branch % 3) * 256 + (row - s_branchStart[branch]));
    }
    return QVB_MIME_UNKNOWN;
}

/* Code of a type name (compared without regard to case); 0xFFFF when no row has it. */
unsigned short QVBMpGetMimeCode(const char* name)
{
    return name ? QVBMpGetMimeCodeN(name, (int)strlen(name)) : QVB_MIME_UNKNOWN;
}

/* Code of the first `length` characters of a type name; 0xFFFF when no row has it. */
unsigned short QVBMpGetMimeCodeN(const char* name, int length)
{
    if (!name || length <= 0)
        return QVB_MIME_UNKNOWN;
    for (int row = 0; row < QVB_MIME_ROW_COUNT; ++row) {
        const char* candidate = s_mimeRows[row];
        if ((int)strlen(candidate) == length && !strncasecmp(candidate, name, (size_t)length))
            return mimeCodeOfRow(row);
    }
    return QVB_MIME_UNKNOWN;
}

/* Type name of a code, or null for 0xFFFF and codes outside the table. */
const char* QVBMpGetMimeName(unsigned short code)
{
    if (code == QVB_MIME_UNKNOWN)
        return 0;
    if (code < 0x1000)
        return s_mimeRows[0];
    int major = code >> 12;
    int branch = (code >> 8) & 0xF;
    if (major < 1 || major > 7 || branch > 2)
        return 0;
    int row = s_branchStart[(major - 1) * 3 + branch] + (code & 0x3F);
    if (row >= QVB_MIME_ROW_COUNT)
        return 0;
    return s_mimeRows[row];
}

/* True when the code's row has exactly this name. */
static int mimeIs(unsigned short code, const char* name)
{
    const char* own = QVBMpGetMimeName(code);
    return own && !strcmp(own, name);
}

/* True when the code's name is one of the NULL-terminated list. */
static int mimeIsOneOf(unsigned short code, const char* const* names)
{
    for (; *names; ++names) {
        if (mimeIs(code, *names))
            return 1;
    }
    return 0;
}

static const char* const s_imageClass[] = { "image/gif", "image/jpeg", "image/jpg", "image/tiff", "image/tif",
    "image/png", "image/wbmp", "image/pjpeg", "image/bmp", "image/vnd.wap.wbmp", "image/x-bmp", 0 };
static const char* const s_vectorClass[] = { "application/x-shockwave-flash", "image/svg+xml", "image/svg-xml", 0 };
static const char* const s_videoClass[] = { "application/sdp", "video/mpeg4", "video/mp4", "video/h263",
    "video/3gpp", "video/3gp", "video/avi", "video/sdp", "video/mp4v-es", "video/x-mp4", "video/x-pv-mp4", 0 };
static const char* const s_audioExceptions[] = { "audio/g72", "audio/amr", "audio/amr-wb", "audio/wma",
    "audio/vnd.rn-realaudio", "audio/x-amr", "audio/x-pn-realaudio", "audio/x-pn-multirate-realaudio",
    "audio/x-pn-multirate-realaudio-live", "audio/x-ms-wma", "audio/x-ms-asf", 0 };
static const char* const s_audioExtras[] = { "application/vnd.smaf", "application/x-smaf", "text/iMelody",
    "text/x-iMelody", "text/x-imelody", 0 };
static const char* const s_amrClass[] = { "audio/amr", "audio/x-amr", 0 };
static const char* const s_calendarClass[] = { "text/x-vCalendar", "text/x-vnote", 0 };
static const char* const s_markupClass[] = { "text/html", "text/vnd.wap.wml", 0 };
static const char* const s_documentClass[] = { "application/msword", "application/pdf", "application/vnd.ms-excel",
    "application/x-msexcel", "application/x-mspowerpoint", 0 };
static const char* const s_displayable[] = { "application/xml", "application/xhtml+xml",
    "application/vnd.wap.xhtml+xml", "multipart/mixed", "multipart/related", "multipart/alternative", "text/txt",
    "text/html", "text/plain", "text/xml", "text/vnd.wap.wmlscript", "text/vnd.wap.wml", 0 };

/* Content class of a code (0 to 11). */
int QVBMpGetContentClass(unsigned short code)
{
    if (code == QVB_MIME_UNKNOWN || code < 0x1000 || !QVBMpGetMimeName(code))
        return QVB_MIME_CLASS_OTHER;
    if (mimeIs(code, "text/plain"))
        return QVB_MIME_CLASS_TEXT;
    if (mimeIsOneOf(code, s_imageClass))
        return QVB_MIME_CLASS_IMAGE;
    if (mimeIsOneOf(code, s_vectorClass))
        return QVB_MIME_CLASS_VECTOR;
    if (mimeIsOneOf(code, s_videoClass))
        return QVB_MIME_CLASS_VIDEO;
    if (mimeIsOneOf(code, s_amrClass))
        return QVB_MIME_CLASS_AMR;
    if (mimeIsOneOf(code, s_audioExtras) || ((code >> 12) == 2 && !mimeIsOneOf(code, s_audioExceptions)))
        return QVB_MIME_CLASS_AUDIO;
    if (mimeIsOneOf(code, s_calendarClass))
        return QVB_MIME_CLASS_CALENDAR;
    if (mimeIs(code, "text/x-vCard"))
        return QVB_MIME_CLASS_VCARD;
    if (mimeIsOneOf(code, s_markupClass))
        return QVB_MIME_CLASS_MARKUP;
    if (mimeIsOneOf(code, s_documentClass))
        return QVB_MIME_CLASS_DOCUMENT;
    if (mimeIs(code, "application/vnd.velmora.theme"))
        return QVB_MIME_CLASS_THEME;
    return QVB_MIME_CLASS_OTHER;
}

/* True when a part of this type may serve as the main body of an alternative. */
int QVBMpIsDisplayableType(unsigned short code)
{
    if (code == QVB_MIME_UNKNOWN || code < 0x1000)
        return 0;
    return mimeIsOneOf(code, s_displayable);
}
