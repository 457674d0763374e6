// A URL list run unattended by the control's automation driver.
#pragma once

#include "qvb/WebControl.h"

#include <string>

namespace qvbhost {

// Copies the URL list into the platform's files below root, writes the start page the run
// begins with and starts the run on the control; the start page's URL, or empty (said on
// standard error) when the list cannot be copied.
std::string startAutomation(WebControl::IControl&, const std::string& list, const std::string& root);

} // namespace qvbhost
