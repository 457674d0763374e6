#pragma once

#include "memory/PlatformAllocator.h"
#include "memory/WMMTypes.h"

#include <stdint.h>

namespace WebControl {

// The memory manager's out-of-memory notifier. It is called from inside an allocation, so it
// only records the shortage; the hosts are told from the next browser event (deliverPending).
class WebControlOOMNotifier final : public WMM::IWMMNotifier, public WMM::PlatformAllocator {
public:
    static WebControlOOMNotifier* instance();
    static void destroy();
    // Whether a shortage was reported since the notifier was made.
    static bool shortageReported() { return s_shortageReported; }
    // Tells the hosts of a shortage recorded since the last call: the first "Browser" control
    // in creation order and every "Widget" control. Answers whether there was one.
    static bool deliverPending();

    void notifyShortage() override;
    void notifyRecovered() override { }

private:
    static WebControlOOMNotifier* s_instance;
    static bool s_shortageReported;
    static bool s_pending;
};

} // namespace WebControl
