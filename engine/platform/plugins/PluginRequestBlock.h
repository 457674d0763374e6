#pragma once

#include "engine/platform/plugins/npapi.h"

namespace WebCore {

class Frame;
class KURL;

// The ad-block check of a plug-in's URL request (get or post, with or without notification),
// made before the request starts. A blocked request is not made; it counts as done
// (NPERR_NO_ERROR), and a plug-in that asked to be notified hears its URL-notify with
// NPRES_NETWORK_ERR at once, so that it is never left waiting for a stream that does not come.
// Answers whether the request was blocked.
bool blockPluginRequest(Frame*, const KURL&, NPP, const NPPluginFuncs*, bool notify, void* notifyData);

} // namespace WebCore
