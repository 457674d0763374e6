#include "engine/bindings/JSHostObject.h"

#include "engine/bindings/ScriptController.h"

#include <duktape.h>

namespace WebCore {

namespace JSHostObject {

    namespace {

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
                duk_push_c_function(context, readOnly ? ignoreAssignment : property.setter, 1);
                duk_def_prop(context, -4, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | propertyFlags(property.attributes));
            }
            duk_def_prop(context, -3, DUK_DEFPROP_HAVE_VALUE | DUK_DEFPROP_HAVE_WRITABLE | (definition->attributes & ReadOnly ? 0 : DUK_DEFPROP_WRITABLE) | propertyFlags(definition->attributes));
            duk_pop(context);
            return 0;
        }

    } // namespace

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
        void* data = duk_get_pointer(context, -1);
        duk_pop_2(context);
        return data;
    }

} // namespace JSHostObject

} // namespace WebCore
