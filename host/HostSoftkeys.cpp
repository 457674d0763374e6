/*
 * Maps the two soft keys to softkey indexes 0 and 1 and runs the matching one. The label query
 * decides first whether the key is handled here at all.
 */
#include "host/HostSoftkeys.h"

#include <cstdio>

namespace qvbhost {

bool runWmlSoftkey(WebControl::IControl& control, int32_t key)
{
    if (key != WebControl::KEY_SOFT1 && key != WebControl::KEY_SOFT2)
        return false;
    WebControl::IFeatures* features = control.getFeatures();
    if (!features)
        return false;
    int32_t index = key == WebControl::KEY_SOFT1 ? 0 : 1;
    char label[256];
    int32_t result = features->getWmlSoftkeyLabel(index, label, sizeof label);
    if (result == WebControl::WEBCONTROL_MISSING)
        return false;
    if (result == WebControl::WEBCONTROL_BAD_ARGUMENT) {
        // Still handled: returning true keeps the key from the page.
        std::fprintf(stderr, "qvb: the card has no softkey %d\n", index + 1);
        return true;
    }
    // Another failing result only costs the label; the softkey is run anyway.
    std::fprintf(stderr, "qvb: softkey %d \"%s\"\n", index + 1, result == WebControl::WEBCONTROL_OK ? label : "");
    features->executeWmlSoftkey(index);
    return true;
}

} // namespace qvbhost
