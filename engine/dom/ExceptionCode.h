/*
 * Lists the DOM error codes that methods report through an ExceptionCode& parameter, where 0 means
 * no error.
 */
#pragma once

namespace WebCore {

typedef int ExceptionCode;

enum {
    INDEX_SIZE_ERR = 1,
    HIERARCHY_REQUEST_ERR = 3,
    WRONG_DOCUMENT_ERR = 4,
    INVALID_CHARACTER_ERR = 5,
    NO_MODIFICATION_ALLOWED_ERR = 7,
    NOT_FOUND_ERR = 8,
    NOT_SUPPORTED_ERR = 9,
    INUSE_ATTRIBUTE_ERR = 10,
    INVALID_STATE_ERR = 11,
    NAMESPACE_ERR = 14,
};

} // namespace WebCore
