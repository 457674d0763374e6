/*
 * Asks the frame's loader whether a plug-in's request is blocked, and reports a blocked one to the
 * plug-in before returning.
 */
#include "engine/platform/plugins/PluginRequestBlock.h"

#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"

namespace WebCore {

bool blockPluginRequest(Frame* frame, const KURL& url, NPP instance, const NPPluginFuncs* functions, bool notify, void* notifyData)
{
    // Without a frame there are no rules to ask, so the request goes on.
    if (!frame || !frame->loader()->isBlockedAd(url, "OBJECT"))
        return false;
    if (notify && functions && functions->urlnotify)
        functions->urlnotify(instance, url.string().latin1().data(), NPRES_NETWORK_ERR, notifyData);
    return true;
}

} // namespace WebCore
