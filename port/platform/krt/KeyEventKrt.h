#pragma once

#include "engine/wtf/String.h"

#include <cstdint>

namespace WebCore {

// The handset key codes the port knows by name.
enum HandsetKeyCode : uint16_t {
    HandsetKeyLeft = 193,
    HandsetKeyUp = 194,
    HandsetKeyDown = 195,
    HandsetKeyRight = 196,
    HandsetKeySelect = 1233,
    HandsetKeySoftLeft = 1482,
    HandsetKeySoftRight = 1483,
};

// The engine's virtual key of a handset key code (0 for none).
int windowsKeyCodeForKeyCode(uint16_t keyCode);
// The text a handset key types: empty for the arrows and select.
String keyTextForKeyCode(uint16_t keyCode);

} // namespace WebCore
