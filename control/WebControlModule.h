// The browser control's entries of the module's exported table, registered with the platform
// layer by the module entry (module/QVBalEntry.cpp).
#pragma once

#include <stdint.h>

// Makes a control of a kind in its own allocator instance; 1, -2 or the failing result.
int32_t CreateIControl(const char* kind, int32_t parentWindow, int32_t x, int32_t y, int32_t width, int32_t height, void** out,
    int32_t noOwnWindow, const char* dataDirectory, void* parentControl);
// Destroys a control now, or from the exit-engine event when deferred; 1, or 0 for null.
int32_t DestroyIControl(void* control, int32_t deferred);
// A request-manager client for a host's load group; its handle, or 0 on failure.
int32_t CreateRmLoadGroup(const char* appName);
// Unregisters a load group's client; the request manager's result.
int32_t DestroyRmLoadGroup(int32_t handle);
// Destroys the memory manager's clients made with the first control (after the memory manager).
void WebControlReleaseMemoryClients();
// The number of live controls.
int32_t WebkitControlCount(void);
// The font cache's language (defined by the port's font cache).
void SetFontLanguage(int32_t language);
