#pragma once

namespace WebCore {

// The master style sheet of the render step: every document is styled over it.
const char* userAgentStyleSheet();

} // namespace WebCore
