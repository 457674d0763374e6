/*
 * Saves the shown page through the control's features and reports the outcome. Only result 1
 * counts as success; a control without features is treated as not supporting the call.
 */
#include "host/HostSavePage.h"

#include <cstdio>

namespace qvbhost {

bool savePage(WebControl::IControl& control, const std::string& name)
{
    WebControl::IFeatures* features = control.getFeatures();
    std::string path = "/User/Br/SavedPage/" + name;
    int32_t result = features ? features->savePage(path.c_str()) : WebControl::WEBCONTROL_NOT_SUPPORTED;
    if (result != 1) {
        std::fprintf(stderr, "qvb: the page was not saved under %s (result %d)\n", path.c_str(), static_cast<int>(result));
        return false;
    }
    std::printf("qvb: saved the page as file://%s/%s\n", path.c_str(), name.c_str());
    return true;
}

} // namespace qvbhost
