#pragma once

struct duk_hthread;
typedef struct duk_hthread duk_context;
typedef int (*duk_c_function)(duk_context*);

namespace WebCore {

class ScriptController;

// Objects the system puts into a page's window for its own features (the widget object
// tree): native properties with attributes and a native data pointer.
namespace JSHostObject {

    enum PropertyAttribute : unsigned {
        None = 0,
        ReadOnly = 1, // assignments are ignored
        DontEnum = 2, // not listed by for-in
        DontDelete = 4, // delete fails
    };

    struct Property {
        const char* name;
        unsigned attributes;
        duk_c_function getter;
        duk_c_function setter; // null: read-only whatever the attributes
    };

    // Defines `name` on the window as an object with `properties`; `data` is what the native
    // functions get from hostData. False when the window shell is not there or memory ran out.
    bool define(ScriptController*, const char* name, const Property* properties, unsigned count, void* data, unsigned attributes);
    // The data pointer of the host object that is `this` of the running native function.
    void* hostData(duk_context*);

} // namespace JSHostObject

} // namespace WebCore
