// The handset's half of the plug-in view: what the platform does not offer plug-ins.
#include "engine/platform/plugins/PluginView.h"

#include "port/platform/qvb/NotImplemented.h"

namespace WebCore {

// Posting a file would read whatever file the plug-in names: not offered, the post goes
// without a body.
NPError PluginView::handlePostReadFile(std::vector<char>& buffer, uint32_t, const char*)
{
    notImplemented();
    buffer.clear();
    return NPERR_NO_ERROR;
}

} // namespace WebCore
