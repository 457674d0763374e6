/*
 * Supplies the client's default MIME type check and the error objects that describe a stopped or
 * refused load. Each error joins a domain and number to the address of the request or response
 * concerned, so cases can be told apart by number. Cancellation stands apart: it has a domain of
 * its own and carries the cancellation flag.
 */
#include "engine/loader/FrameLoaderClient.h"

#include "engine/dom/DOMImplementation.h"
#include "engine/platform/network/ResourceRequest.h"
#include "engine/platform/network/ResourceResponse.h"

namespace WebCore {

static const char errorDomain[] = "WebKitErrorDomain";

bool FrameLoaderClient::canShowMIMEType(const String& MIMEType) const { return DOMImplementation::canShowMIMEType(MIMEType); }

ResourceError FrameLoaderClient::cancelledError(const ResourceRequest& request)
{
    ResourceError error("NSURLErrorDomain", -999, request.url().string(), "cancelled");
    error.setIsCancellation(true);
    return error;
}

ResourceError FrameLoaderClient::blockedError(const ResourceRequest& request) { return ResourceError(errorDomain, 103, request.url().string(), "not allowed to load this address"); }

ResourceError FrameLoaderClient::cannotShowURLError(const ResourceRequest& request) { return ResourceError(errorDomain, 101, request.url().string(), "cannot show this address"); }

ResourceError FrameLoaderClient::outOfMemoryError(const ResourceRequest& request) { return ResourceError(errorDomain, 21, request.url().string(), "out of memory"); }

ResourceError FrameLoaderClient::interruptForPolicyChangeError(const ResourceRequest& request) { return ResourceError(errorDomain, 102, request.url().string(), "frame load interrupted"); }

// Built from the response because the type is known only after an answer; for "application/zip"
// the text ends "of type application/zip".
ResourceError FrameLoaderClient::cannotShowMIMETypeError(const ResourceResponse& response) { return ResourceError(errorDomain, 100, response.url().string(), "cannot show content of type " + response.mimeType()); }

} // namespace WebCore
