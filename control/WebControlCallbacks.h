#pragma once

#include <stdint.h>

namespace WebControl {

// The browser events of the engine queue and the engine's start and stop around the controls.
class WebControlCallbacks {
public:
    // Registers the control's callbacks with the engine event queue.
    static void registerEventHandlers();
    // Called with the first control's initialisation and the last control's release.
    static void startEngine();
    static void stopEngine();
    static bool isEngineRunning() { return s_engineRunning; }
    // Whether the module should be unloaded once the last control is gone.
    static bool canUnloadDLL();

private:
    static bool s_engineRunning;
};

} // namespace WebControl
