#pragma once

#include <string>

namespace WebCore {

// The rules a page shown in the small-screen mode is styled with over the user-agent sheet.
const char* smallScreenStyleSheet();
// The master sheet of the small-screen mode: the user-agent sheet, then the small-screen rules
// in the properties the render step understands.
std::string smallScreenMasterStyleSheet();

} // namespace WebCore
