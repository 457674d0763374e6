#pragma once

#include "krt/KrtWindowManager.h"

namespace WebCore {

// The window-manager handler tables of the native list windows.
class ListBoxWindowMgr {
public:
    static const KrtWmHandlerRange* mainWindowHandlers();
    static const KrtWmHandlerRange* listControlHandlers();
};

} // namespace WebCore
