#pragma once

#include "engine/wtf/String.h"

namespace WebCore {

// "text/html; charset=utf-8" gives "text/html" (lower-cased).
String extractMIMETypeFromMediaType(const String&);
// "text/html; charset=utf-8" gives "utf-8"; empty when there is none.
String extractCharsetFromMediaType(const String&);
// The file name of an "attachment; filename=..." header, quotes removed; path parts dropped.
String filenameFromHTTPContentDisposition(const String&);
// "5; url=next.html" gives delay 5 and url "next.html". False when the text is not a refresh.
bool parseHTTPRefresh(const String& refresh, bool fromHttpEquivMeta, double& delay, String& url);
// An HTTP date (RFC 1123, RFC 850 or asctime) as seconds since the epoch; NaN when unparsable.
double parseDate(const String&);

} // namespace WebCore
