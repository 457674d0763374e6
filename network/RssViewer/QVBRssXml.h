/*
 * The feed reader's own small XML reader: a forgiving SAX-style scanner for feed documents
 * (RSS, RDF, Atom, OPML) with bounded runs, a string arena and a fixed entity table.
 */
#ifndef QVB_RSS_XML_H
#define QVB_RSS_XML_H

#ifdef __cplusplus
extern "C" {
#endif

/* Results of the reader's steps; the reader stores an error as the platform's last error. */
enum {
    QVB_RSS_XML_OK = 0,
    QVB_RSS_XML_END = 2,
    QVB_RSS_XML_NO_MEMORY = 3,
    QVB_RSS_XML_TRUNCATED = 4,
    QVB_RSS_XML_MALFORMED = 5,
    QVB_RSS_XML_TAG_MISMATCH = 17,
    QVB_RSS_XML_BAD_REFERENCE = 18,
    QVB_RSS_XML_UNSUPPORTED = 24
};

/* Document encoding codes taken from the XML declaration or the byte-order mark. */
enum {
    QVB_RSS_ENC_NONE = 0,
    QVB_RSS_ENC_UTF8 = 1,
    QVB_RSS_ENC_UTF16 = 2,
    QVB_RSS_ENC_ISO_8859_1 = 5,
    QVB_RSS_ENC_ISO_8859_2 = 6,
    QVB_RSS_ENC_WINDOWS_1251 = 7,
    QVB_RSS_ENC_GB2312 = 8,
    QVB_RSS_ENC_GBK = 9,
    QVB_RSS_ENC_BIG5 = 10,
    QVB_RSS_ENC_WINDOWS_1258 = 11,
    QVB_RSS_ENC_WINDOWS_874 = 12,
    QVB_RSS_ENC_TIS_620 = 13,
    QVB_RSS_ENC_WINDOWS_1252 = 14,
    QVB_RSS_ENC_EUC_KR = 15
};

#define QVB_RSS_MAX_TEXT_RUN 31990
#define QVB_RSS_MAX_ATTRIBUTE_VALUE 2047
#define QVB_RSS_MAX_REFERENCE 9

/* Callbacks of the reader. Attributes are a null-terminated array of name, value pairs. */
typedef struct QVBRssSaxHandler {
    void (*startDocument)(void* user);
    void (*endDocument)(void* user);
    void (*startElement)(void* user, const char* name, const char** attributes);
    void (*endElement)(void* user, const char* name);
    void (*characters)(void* user, const char* text, int length);
} QVBRssSaxHandler;

/* Replaces the reference `name` (the text between "&" and ";"); returns the replacement or null. */
typedef const char* (*QVBRssEntityResolver)(const char* name, char* buffer, int size);

const char* QVBRssResolveEntity(const char* name, char* buffer, int size);
int QVBRssXmlSaxParse(const char* data, int length, const QVBRssSaxHandler* handler, QVBRssEntityResolver resolver,
    void* user);
/* Encoding code of the document parsed last. */
int QVBRssXmlGetEncoding(void);
/* Encoding code of an encoding name (compared without regard to case), 0 when unknown. */
int QVBRssEncodingCode(const char* name);

#ifdef __cplusplus
}
#endif

#endif
