#pragma once

#include <string>

namespace WebControl {

// The page a control shows in place of a main resource that could not be loaded: the URL
// (escaped) and the engine error code.
std::string errorPageHTML(int code, const std::string& url);

} // namespace WebControl
