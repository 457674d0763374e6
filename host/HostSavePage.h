// The page shown saved with its resources, to be opened again from the saved files.
#pragma once

#include "qvb/WebControl.h"

#include <string>

namespace qvbhost {

// Saves the page shown into the folder "/User/Br/SavedPage/NAME" as the file NAME and says
// where on standard output; false (said on standard error) when it was not saved.
bool savePage(WebControl::IControl&, const std::string& name);

} // namespace qvbhost
