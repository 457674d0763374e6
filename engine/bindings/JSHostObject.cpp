/*
 * Builds native objects and functions on a page's window through Duktape. Each of the define calls
 * makes sure the window shell exists, packs its parameters into a struct and runs the building
 * code under duk_safe_call, so that a Duktape error comes back as false. Native pointers sit under
 * hidden keys: property getters and setters find theirs through `this` with hostData, while host
 * methods read theirs from the function object. The data is kept as a bare pointer, so it has to
 * outlive the objects that carry it.
 */
#include "engine/bindings/JSHostObject.h"

#include "engine/bindings/ScriptController.h"

#include <duktape.h>

namespace WebCore {

namespace JSHostObject {

    namespace {

        // A hidden symbol, so ordinary script code can neither list nor name the property holding
        // the pointer.
        const char* const dataKey = DUK_HIDDEN_SYMBOL("hostData");

        struct Definition {
            const char* name;
            const Property* properties;
            unsigned count;
            void* data;
            unsigned attributes;
        };

        duk_uint_t propertyFlags(unsigned attributes)
        {
            // Both HAVE bits are set so that a missing flag is written as false instead of keeping
            // what an existing property had. DontEnum alone (2) gives a configurable property
            // for-in skips; DontEnum with DontDelete (6) gives neither flag.
            duk_uint_t flags = DUK_DEFPROP_HAVE_ENUMERABLE | DUK_DEFPROP_HAVE_CONFIGURABLE;
            if (!(attributes & DontEnum))
                flags |= DUK_DEFPROP_ENUMERABLE;
            if (!(attributes & DontDelete))
                flags |= DUK_DEFPROP_CONFIGURABLE;
            return flags;
        }

        // Ignores assignments to a read-only property.
        duk_ret_t ignoreAssignment(duk_context*) { return 0; }

        duk_ret_t defineObject(duk_context* context, void* data)
        {
            auto* definition = static_cast<Definition*>(data);
            // duk_safe_call opens no new stack frame, so the caller's values may lie below and the
            // indexes are relative to the top.
            duk_push_global_object(context);
            duk_push_string(context, definition->name);
            duk_push_object(context);
            duk_push_pointer(context, definition->data);
            duk_put_prop_string(context, -2, dataKey);
            for (unsigned i = 0; i < definition->count; ++i) {
                const Property& property = definition->properties[i];
                duk_push_string(context, property.name);
                duk_push_c_function(context, property.getter, 0);
                bool readOnly = (property.attributes & ReadOnly) || !property.setter;
                // A read-only property still gets a setter, because assigning to an accessor
                // without one throws in strict code.
                duk_push_c_function(context, readOnly ? ignoreAssignment : property.setter, 1);
                // The stack is window, name, object, property name, getter, setter, which puts the
                // object at -4. The call removes the top three, so each round starts with the
                // object on top.
                duk_def_prop(context, -4, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | propertyFlags(property.attributes));
            }
            // Done last, so the window receives the object only when its properties are complete.
            duk_def_prop(context, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | (definition->attributes & ReadOnly ? 0 : DUK_DEFPROP_WRITABLE) | propertyFlags(definition->attributes));
            duk_pop(context);
            return 0;
        }

        const char* const methodKey = DUK_HIDDEN_SYMBOL("hostMethod");

        // Runs the host method stored on the called function.
        duk_ret_t callMethod(duk_context* context)
        {
            Vector<String> arguments;
            duk_idx_t count = duk_get_top(context);
            // The conversion happens in place and turns a failing toString into the error's text
            // instead of throwing. A call with (1, null) arrives as "1" and "".
            for (duk_idx_t i = 0; i < count; ++i)
                arguments.push_back(duk_is_null_or_undefined(context, i) ? String("") : String::fromUTF8(duk_safe_to_string(context, i)));
            // Both pointers are read from the called function and not from `this`, so a method
            // still works when a script stores it in a variable and calls it without its object.
            duk_push_current_function(context);
            duk_get_prop_string(context, -1, methodKey);
            auto method = reinterpret_cast<Method>(duk_get_pointer(context, -1));
            duk_get_prop_string(context, -2, dataKey);
            void* data = duk_get_pointer(context, -1);
            duk_pop_3(context);
            if (!method)
                return 0;
            Value value = method(data, arguments);
            // Returning 0 gives the script undefined; returning 1 gives it the value on top of the
            // stack.
            switch (value.kind) {
            case Value::Undefined:
                return 0;
            case Value::Null:
                duk_push_null(context);
                return 1;
            case Value::Boolean:
                duk_push_boolean(context, value.numeric != 0);
                return 1;
            case Value::Number:
                duk_push_number(context, value.numeric);
                return 1;
            case Value::Text:
                duk_push_string(context, value.string.utf8String().c_str());
                return 1;
            }
            return 0;
        }

        // Leaves a native function for the host function on the stack.
        void pushFunction(duk_context* context, const Function& function, void* data)
        {
            duk_push_c_function(context, callMethod, DUK_VARARGS);
            duk_push_pointer(context, reinterpret_cast<void*>(function.method));
            duk_put_prop_string(context, -2, methodKey);
            duk_push_pointer(context, data);
            duk_put_prop_string(context, -2, dataKey);
            duk_push_string(context, "length");
            duk_push_uint(context, function.declaredArguments);
            // A function with variable arguments has no useful length of its own, so the declared
            // one is forced over it. It only informs scripts: callMethod passes on however many
            // arguments were given.
            duk_def_prop(context, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_FORCE);
        }

        // Defines the value on top of the stack as property name of the object below it.
        void putProperty(duk_context* context, const char* name, unsigned attributes)
        {
            duk_push_string(context, name);
            // duk_def_prop wants the key below the value, so object, value, name becomes object,
            // name, value.
            duk_swap_top(context, -2);
            duk_def_prop(context, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | (attributes & ReadOnly ? 0 : DUK_DEFPROP_WRITABLE) | propertyFlags(attributes));
        }

        // Leaves the object of the tree on the stack.
        void pushTree(duk_context* context, const ObjectTree& tree, void* data)
        {
            duk_push_object(context);
            duk_push_pointer(context, data);
            duk_put_prop_string(context, -2, dataKey);
            for (unsigned i = 0; i < tree.functionCount; ++i) {
                pushFunction(context, tree.functions[i], data);
                putProperty(context, tree.functions[i].name, tree.functions[i].attributes);
            }
            for (unsigned i = 0; i < tree.childCount; ++i) {
                // The child is built completely, with its own children, before it is attached; it
                // leaves one value on the stack, as putProperty expects.
                pushTree(context, tree.children[i], data);
                putProperty(context, tree.children[i].name, tree.childAttributes);
            }
            if (tree.selfName) {
                // putProperty consumes the copy and leaves the original for the caller. The object
                // then refers to itself.
                duk_dup_top(context);
                putProperty(context, tree.selfName, tree.childAttributes);
            }
        }

        // Carries one definition through the single data pointer of duk_safe_call; a null tree
        // selects the function.
        struct TreeDefinition {
            const ObjectTree* tree;
            const Function* function;
            void* data;
            unsigned attributes;
        };

        duk_ret_t defineOnWindow(duk_context* context, void* data)
        {
            auto* definition = static_cast<TreeDefinition*>(data);
            duk_push_global_object(context);
            if (definition->tree) {
                pushTree(context, *definition->tree, definition->data);
                putProperty(context, definition->tree->name, definition->attributes);
            } else {
                pushFunction(context, *definition->function, definition->data);
                putProperty(context, definition->function->name, definition->function->attributes);
            }
            duk_pop(context);
            return 0;
        }

        bool runDefinition(ScriptController* controller, TreeDefinition& definition)
        {
            if (!controller->createWindowShell())
                return false;
            // Read only after createWindowShell has succeeded, since the definition needs the
            // shell's context.
            duk_context* context = controller->context();
            // One result is requested, so exactly one value, undefined or the error, is there to
            // pop after either outcome.
            bool defined = duk_safe_call(context, defineOnWindow, &definition, 0, 1) == DUK_EXEC_SUCCESS;
            duk_pop(context);
            return defined;
        }

    } // namespace

    bool defineTree(ScriptController* controller, const ObjectTree& tree, void* data, unsigned attributes)
    {
        TreeDefinition definition { &tree, nullptr, data, attributes };
        return runDefinition(controller, definition);
    }

    bool defineFunction(ScriptController* controller, const Function& function, void* data)
    {
        TreeDefinition definition { nullptr, &function, data, function.attributes };
        return runDefinition(controller, definition);
    }

    bool define(ScriptController* controller, const char* name, const Property* properties, unsigned count, void* data, unsigned attributes)
    {
        if (!controller->createWindowShell())
            return false;
        Definition definition { name, properties, count, data, attributes };
        duk_context* context = controller->context();
        bool defined = duk_safe_call(context, defineObject, &definition, 0, 1) == DUK_EXEC_SUCCESS;
        duk_pop(context);
        return defined;
    }

    void* hostData(duk_context* context)
    {
        duk_push_this(context);
        duk_get_prop_string(context, -1, dataKey);
        // Gives null when `this` has no such pointer, as when a script applies a getter to another
        // object.
        void* data = duk_get_pointer(context, -1);
        duk_pop_2(context);
        return data;
    }

} // namespace JSHostObject

} // namespace WebCore
