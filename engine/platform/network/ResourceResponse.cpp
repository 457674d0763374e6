/*
 * Answers questions about a response from its stored header fields, parsing them again on each
 * call.
 */
#include "engine/platform/network/ResourceResponse.h"

#include "engine/platform/network/HTTPParsers.h"

namespace WebCore {

double ResourceResponse::lastModifiedDate() const { return parseDate(httpHeaderField("Last-Modified")); }

bool ResourceResponse::isAttachment() const
{
    String value = httpHeaderField("Content-Disposition");
    // Parameters do not matter here: "Attachment; filename=a.txt" counts as an attachment.
    int semicolon = value.find(';');
    if (semicolon >= 0)
        value = value.left(semicolon);
    return equalIgnoringCase(value.stripWhiteSpace(), "attachment");
}

} // namespace WebCore
