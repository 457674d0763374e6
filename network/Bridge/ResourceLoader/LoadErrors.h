#pragma once

namespace WebCore {

// The engine error numbers the control reports to its host for a failed load.
namespace LoadErrors {

    // A main resource that ended without a body on this HTTP status.
    int fromHTTPStatus(int status);
    // A load the request manager failed with this code.
    int fromRequestManager(int code);

    // A load that no loader takes: accepted by the host, refused by it, or not started.
    enum { HostAccepted = 305,
        HostRefused = 205,
        NotStarted = 200 };

} // namespace LoadErrors

} // namespace WebCore
