/*
 * Keeps the live controls in one array shared by the whole process: the constructor appends, the
 * destructor removes, and the lookups walk it from the oldest control on. The array is made with
 * the first control and freed with the last.
 */
#include "control/WebMultiInstance.h"

#include "control/WebControl.h"
#include "control/WebFrame.h"
#include "engine/page/Frame.h"
#include "platform/QVBalMemory.h"

#include <string.h>

namespace WebControl {

WebControl** WebMultiInstance::s_list = nullptr;
int32_t WebMultiInstance::s_count = 0;
int32_t WebMultiInstance::s_capacity = 0;

WebMultiInstance::WebMultiInstance(WebControl* control)
{
    // The room goes 4, 8, 16: the fifth control makes it 8. If the memory cannot be had, the old
    // list stays valid and the new control is not entered.
    if (s_count == s_capacity) {
        int32_t capacity = s_capacity ? s_capacity * 2 : 4;
        void* grown = QVBalMemRealloc(s_list, sizeof(WebControl*) * capacity);
        if (!grown)
            return;
        s_list = static_cast<WebControl**>(grown);
        s_capacity = capacity;
    }
    s_list[s_count++] = control;
}

WebMultiInstance::~WebMultiInstance()
{
    for (int32_t i = 0; i < s_count; ++i) {
        // The list holds WebControl pointers while this is the base part, so the entry is cast to
        // the base before comparing, as the two addresses can differ.
        if (static_cast<WebMultiInstance*>(s_list[i]) != this)
            continue;
        memmove(s_list + i, s_list + i + 1, sizeof(WebControl*) * (s_count - i - 1));
        --s_count;
        break;
    }
    if (s_count)
        return;
    QVBalMemFree(s_list);
    s_list = nullptr;
    s_capacity = 0;
}

WebControl* WebMultiInstance::at(int32_t index)
{
    if (index < 0 || index >= s_count)
        return nullptr;
    return s_list[index];
}

int32_t WebMultiInstance::browserCount()
{
    int32_t browsers = 0;
    for (int32_t i = 0; i < s_count; ++i) {
        if (s_list[i]->kind() == CONTROL_KIND_BROWSER)
            ++browsers;
    }
    return browsers;
}

WebControl* WebMultiInstance::findByFrameName(const char* name, uint8_t kind)
{
    if (!name || !*name)
        return nullptr;
    for (int32_t i = 0; i < s_count; ++i) {
        WebControl* control = s_list[i];
        if (control->isExiting() || control->isClosing() || control->kind() != kind)
            continue;
        WebCore::Frame* frame = control->mainFrame();
        if (frame && frame->tree()->name().string().utf8String() == name)
            return control;
    }
    return nullptr;
}

bool WebMultiInstance::contains(const void* pointer)
{
    for (int32_t i = 0; i < s_count; ++i) {
        if (static_cast<const void*>(s_list[i]) == pointer)
            return true;
    }
    return false;
}

WebControl* WebMultiInstance::fromInterface(const void* control)
{
    // Compares the address of the IControl part, which can differ from the object address that
    // contains uses. The pointer handed in is only compared and not followed, so it may belong to
    // a control that is gone.
    for (int32_t i = 0; i < s_count; ++i) {
        if (static_cast<const void*>(static_cast<IControl*>(s_list[i])) == control)
            return s_list[i];
    }
    return nullptr;
}

} // namespace WebControl
