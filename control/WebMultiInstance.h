#pragma once

#include <stdint.h>

namespace WebControl {

class WebControl;

// The process-wide list of live controls in creation order. Each control enters it when it is
// constructed and leaves it when it is destroyed.
class WebMultiInstance {
public:
    static int32_t count() { return s_count; }
    static WebControl* at(int32_t index);
    static bool isSingleInstance() { return s_count == 1; }
    // Live controls of kind "Browser".
    static int32_t browserCount();
    // The first running, not closing control of the given kind whose main frame has the name;
    // a named window is only shared between controls of the same kind.
    static WebControl* findByFrameName(const char* name, uint8_t kind);
    // Whether the pointer is a live control of the list.
    static bool contains(const void*);
    // The live control behind an interface pointer a host handed back, or null.
    static WebControl* fromInterface(const void* control);

protected:
    explicit WebMultiInstance(WebControl*);
    ~WebMultiInstance();

private:
    static WebControl** s_list;
    static int32_t s_count;
    static int32_t s_capacity;
};

} // namespace WebControl
