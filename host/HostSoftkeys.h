// The handset's two soft keys on a WML deck: they run the softkeys the current card offers.
#pragma once

#include "qvb/WebControl.h"

namespace qvbhost {

// Runs the WML softkey a soft key stands for (soft1 the first, soft2 the second) and says so on
// standard error; false when the key is not a soft key or the page is not a WML deck, so the key
// goes to the page as any other.
bool runWmlSoftkey(WebControl::IControl&, int32_t key);

} // namespace qvbhost
