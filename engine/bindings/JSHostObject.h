#pragma once

#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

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

    // What a host method gives back to the script.
    struct Value {
        enum Kind { Undefined,
            Null,
            Boolean,
            Number,
            Text };
        Value() = default;
        Value(Kind kind, double number, const String& text)
            : kind(kind)
            , numeric(number)
            , string(text)
        {
        }
        static Value undefined() { return Value(); }
        static Value null() { return Value(Null, 0, String()); }
        static Value boolean(bool on) { return Value(Boolean, on ? 1 : 0, String()); }
        static Value number(double value) { return Value(Number, value, String()); }
        // Text, or null for a null string.
        static Value text(const String& text) { return text.isNull() ? null() : Value(Text, 0, text); }

        Kind kind { Undefined };
        double numeric { 0 };
        String string;
    };

    // A method of a host object: its arguments as strings (undefined and null give empty
    // strings), called with the data pointer given at definition.
    typedef Value (*Method)(void* data, const Vector<String>& arguments);

    struct Function {
        const char* name;
        Method method;
        unsigned declaredArguments; // the function's length
        unsigned attributes;
    };

    // A tree of host objects: the object's functions, its child objects (each defined with
    // childAttributes) and, when selfName is set, a property of that name holding the object
    // itself.
    struct ObjectTree {
        const char* name;
        const Function* functions;
        unsigned functionCount;
        const ObjectTree* children;
        unsigned childCount;
        const char* selfName;
        unsigned childAttributes;
    };

    // Defines the tree on the window (its root with attributes); every method gets data.
    bool defineTree(ScriptController*, const ObjectTree&, void* data, unsigned attributes);
    // Defines one function on the window.
    bool defineFunction(ScriptController*, const Function&, void* data);

} // namespace JSHostObject

} // namespace WebCore
