/*
 * The module's control exports: creating and destroying controls, request-manager load groups
 * for hosts, the control count and the font language.
 */
#include "control/WebControlModule.h"

#include "control/WebControl.h"
#include "control/WebControlCallbacks.h"
#include "control/WebControlOOMNotifier.h"
#include "engine/bindings/JSGlobalState.h"
#include "engine/loader/CacheMemCollector.h"
#include "memory/Allocator.h"
#include "network/RequestMgr/QVBRm.h"
#include "platform/QVBalDebug.h"

using namespace WebControl;

// Hands request-manager client events to every control of that load group. The question
// whether to take the data connection from another application comes while the request
// manager starts a request: the group's first control asks it once that has returned; a group
// without a control refuses it, and the group's requests fail.
static void RmLoadGroupEvent(int32_t client, QVBRmClientEvent* event)
{
    if (!event)
        return;
    for (int32_t i = 0; i < WebMultiInstance::count(); ++i) {
        WebControl::WebControl* control = WebMultiInstance::at(i);
        if (control->getLoadGroup() != client)
            continue;
        if (event->kind == QVB_RM_CLIENT_EVENT_OTHER_NET) {
            control->confirmOtherNetSoon();
            return;
        }
        control->handleRmEvent(*event);
    }
    if (event->kind == QVB_RM_CLIENT_EVENT_OTHER_NET)
        QVBRmDisconnectOtherNetCallback(client, 0);
}

static WebCore::CacheMemCollector* s_memoryCollector = nullptr;

// The memory manager's clients: the control's notifier, the scripts' out-of-memory flag and the
// engine's memory cache as the collector asked to give memory back.
static void createMemoryManager()
{
    if (!s_memoryCollector)
        s_memoryCollector = new WebCore::CacheMemCollector;
    WMM::IWMMNotifier* notifiers[WMM::WMM_NOTIFIER_COUNT] = { WebControlOOMNotifier::instance(), JSC::JSGlobalState::instance() };
    WMM::Allocator::create(s_memoryCollector, notifiers, WMM::WMM_MODE_PLATFORM_SHARE);
}

void WebControlReleaseMemoryClients()
{
    WebControlOOMNotifier::destroy();
    JSC::JSGlobalState::destroy();
    delete s_memoryCollector;
    s_memoryCollector = nullptr;
}

int32_t CreateIControl(const char* kind, int32_t parentWindow, int32_t x, int32_t y, int32_t width, int32_t height, void** out,
    int32_t noOwnWindow, const char* dataDirectory, void* parentControl)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = nullptr;
    if (!WebMultiInstance::count() && !WMM::Allocator::exists())
        createMemoryManager();
    if (!WMM::Allocator::exists())
        return WEBCONTROL_NO_MEMORY;
    WMM::InstanceId owner = WMM::WMM_INVALID_INSTANCE;
    if (WebControl::WebControl* parent = WebMultiInstance::fromInterface(parentControl))
        owner = parent->getOwnerId();
    ControlKind controlKind = WebControl::WebControl::kindFromString(kind);
    bool large = controlKind == CONTROL_KIND_BROWSER || controlKind == CONTROL_KIND_MESSENGER;
    WMM::InstanceId instance = WMM::Allocator::createInstance(large ? WMM::WMM_KIND_LARGE : WMM::WMM_KIND_SMALL, owner);
    if (instance == WMM::WMM_INVALID_INSTANCE)
        return WEBCONTROL_NO_MEMORY;
    WebControl::WebControl* control = new WebControl::WebControl(instance, controlKind);
    if (!control) {
        WMM::Allocator::releaseInstance(instance);
        return WEBCONTROL_NO_MEMORY;
    }
    if (!WebMultiInstance::contains(control)) {
        delete control;
        return WEBCONTROL_NO_MEMORY;
    }
    int32_t result = control->init(parentWindow, x, y, width, height, noOwnWindow, dataDirectory);
    if (result < WEBCONTROL_OK) {
        delete control;
        return result;
    }
    WebControlCallbacks::registerEventHandlers();
    *out = static_cast<IControl*>(control);
    return WEBCONTROL_OK;
}

int32_t DestroyIControl(void* control, int32_t deferred)
{
    if (!control) {
        QVBalDebug(184, "DestroyIControl : in_pIControl is NULL!\n");
        return 0;
    }
    // A pointer that is no live control (one destroyed already) is left alone.
    WebControl::WebControl* live = WebMultiInstance::fromInterface(control);
    if (!live) {
        QVBalDebug(184, "DestroyIControl : in_pIControl is not a live control!\n");
        return 0;
    }
    IControl* object = live;
    if (deferred) {
        object->InstanceExit();
        return 1;
    }
    object->setInstanceFlag(0);
    object->release();
    return 1;
}

int32_t CreateRmLoadGroup(const char* appName)
{
    int32_t handle = QVBRmRegisterClient(appName, RmLoadGroupEvent);
    if (handle == -1) {
        QVBalDebug(184, "CreateRmLoadGroup : QVBRmRegisterClient Fail! \n");
        return 0;
    }
    QVBalDebug(136, "CreateRmLoadGroup : [%d]\n", (int)handle);
    return handle;
}

int32_t DestroyRmLoadGroup(int32_t handle)
{
    QVBalDebug(136, "DestroyRmLoadGroup : [%d]\n", (int)handle);
    return QVBRmUnregisterClient(handle);
}

int32_t WebkitControlCount(void) { return WebMultiInstance::count(); }
