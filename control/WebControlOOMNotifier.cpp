/*
 * Carries an out-of-memory report from the allocator to the controls in two steps: notifyShortage
 * sets flags inside the allocation, and deliverPending later walks the live controls and tells
 * them. The flags are static, so a delivery needs no instance.
 */
#include "control/WebControlOOMNotifier.h"

#include "control/WebControl.h"
#include "memory/Allocator.h"

namespace WebControl {

WebControlOOMNotifier* WebControlOOMNotifier::s_instance = nullptr;
bool WebControlOOMNotifier::s_shortageReported = false;
bool WebControlOOMNotifier::s_pending = false;

WebControlOOMNotifier* WebControlOOMNotifier::instance()
{
    if (!s_instance)
        s_instance = new WebControlOOMNotifier;
    return s_instance;
}

void WebControlOOMNotifier::destroy()
{
    delete s_instance;
    s_instance = nullptr;
    s_shortageReported = false;
    s_pending = false;
}

void WebControlOOMNotifier::notifyShortage()
{
    // With no live control there is nobody to tell, so neither flag is set.
    if (!WebMultiInstance::count())
        return;
    s_shortageReported = true;
    if (!(WMM::Allocator::memoryState() & WMM::WMM_STATE_OUT_OF_MEMORY))
        return;
    s_pending = true;
}

bool WebControlOOMNotifier::deliverPending()
{
    if (!s_pending)
        return false;
    // Cleared before the walk, so a shortage reported while a control handles this one stays
    // pending for the next call.
    s_pending = false;
    bool browserTold = false;
    for (int32_t i = 0; i < WebMultiInstance::count(); ++i) {
        WebControl* control = WebMultiInstance::at(i);
        if (control->kind() == CONTROL_KIND_BROWSER && !browserTold) {
            browserTold = true;
            control->notifyOutOfMemory();
            continue;
        }
        if (control->kind() == CONTROL_KIND_WIDGET)
            control->notifyOutOfMemory();
    }
    return true;
}

} // namespace WebControl
