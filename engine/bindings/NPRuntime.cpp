/*
 * Connects plug-ins with a frame's scripts through the NPAPI function table. A plug-in starts from
 * the window or node object and calls back through the table, which dispatches on the object's
 * class. For script values those class functions go through run, which lays out a small native
 * routine with its arguments, lets the controller call it and converts the result. Objects in a
 * result are wrapped the same way, so the plug-in can go on from them. A wrapper holds only an id
 * and a shell generation, which are checked again at each use, so it may outlive its page.
 */
#include "engine/bindings/NPRuntime.h"

#include "engine/bindings/JSDOMBinding.h"
#include "engine/bindings/ScriptController.h"
#include "engine/page/Frame.h"
#include "engine/wtf/FastMalloc.h"
#include "memory/InstanceScope.h"
#include "platform/QVBalDebug.h"

#include <cmath>
#include <cstring>
#include <duktape.h>
#include <map>
#include <memory>
#include <string>

namespace WebCore {

namespace NPRuntime {

    namespace {

        // An identifier lives as long as the module: plug-ins keep them without releasing.
        struct Identifier {
            // Selects which of the two fields below counts; the other stays empty or 0.
            bool isString;
            std::string name;
            int32_t number;
        };

        // The map owns the identifiers through pointers, so their addresses stay the same while it
        // grows.
        std::map<std::string, std::unique_ptr<Identifier>>& stringIdentifiers()
        {
            static std::map<std::string, std::unique_ptr<Identifier>> identifiers;
            return identifiers;
        }

        std::map<int32_t, std::unique_ptr<Identifier>>& intIdentifiers()
        {
            static std::map<int32_t, std::unique_ptr<Identifier>> identifiers;
            return identifiers;
        }

        // A value of a frame's scripts, kept by its controller while the plug-in holds it.
        struct ScriptObject {
            // Has to stay the first member: plug-ins hold a pointer to it, and it is cast back to
            // the whole ScriptObject.
            NPObject header;
            ScriptController* controller;
            // The id is valid only together with this generation; after the window shell is
            // replaced it must not be used.
            unsigned generation;
            int id;
        };

        // Declared ahead because the class's address is needed here, while its table needs
        // functions defined further down.
        NPClass* scriptClass();

        ScriptObject* asScriptObject(NPObject* object)
        {
            // The address of the class tells script values from objects a plug-in made itself;
            // those give null.
            return object && object->_class == scriptClass() ? reinterpret_cast<ScriptObject*>(object) : nullptr;
        }

        // The object's controller while its window shell is the one the value was kept in.
        ScriptController* liveController(ScriptObject* object)
        {
            // The controller may be gone before the plug-in lets go of the object, so isLive comes
            // before any use of the pointer.
            if (!object || !ScriptController::isLive(object->controller))
                return nullptr;
            ScriptController* controller = object->controller;
            if (!controller->haveWindowShell() || controller->shellGeneration() != object->generation || !controller->isEnabled())
                return nullptr;
            return controller;
        }

        // Wraps the value at the stack's top (left there) as a retained plug-in object.
        NPObject* wrapTop(ScriptController* controller)
        {
            // Keeps the value at the stack's top under an id, so the script engine does not
            // collect it while the plug-in holds it. An id of 0 means it could not be kept.
            int id = controller->stashFunction(-1);
            if (!id)
                return nullptr;
            // Comes from fastMalloc because deallocateScript gives it back with fastFree.
            auto* object = static_cast<ScriptObject*>(fastMalloc(sizeof(ScriptObject)));
            object->header._class = scriptClass();
            // This one reference belongs to the receiver, who has to release it.
            object->header.referenceCount = 1;
            object->controller = controller;
            object->generation = controller->shellGeneration();
            object->id = id;
            return &object->header;
        }

        void setVoid(NPVariant* variant)
        {
            variant->type = NPVariantType_Void;
            // The pointer is cleared too, so a void value never carries an old address.
            variant->value.objectValue = nullptr;
        }

        // Pushes a plug-in value; objects other than this controller's values are undefined.
        void pushVariant(ScriptController* controller, const NPVariant& variant)
        {
            duk_context* context = controller->context();
            switch (variant.type) {
            case NPVariantType_Null:
                duk_push_null(context);
                return;
            case NPVariantType_Bool:
                duk_push_boolean(context, variant.value.boolValue);
                return;
            case NPVariantType_Int32:
                duk_push_int(context, variant.value.intValue);
                return;
            case NPVariantType_Double:
                duk_push_number(context, variant.value.doubleValue);
                return;
            case NPVariantType_String:
                // The length is passed along, so text with embedded zero bytes arrives whole; a
                // null pointer stands for the empty string.
                duk_push_lstring(context, variant.value.stringValue.UTF8Characters ? variant.value.stringValue.UTF8Characters : "", variant.value.stringValue.UTF8Length);
                return;
            case NPVariantType_Object: {
                ScriptObject* object = asScriptObject(variant.value.objectValue);
                // An id means something only to the controller that gave it out, so a value of
                // another frame, or of an earlier window shell, becomes undefined.
                if (object && liveController(object) == controller && controller->pushKept(object->id))
                    return;
                duk_push_undefined(context);
                return;
            }
            default:
                duk_push_undefined(context);
            }
        }

        // Converts the value at the stack's top into a plug-in value the plug-in then owns.
        bool toVariant(ScriptController* controller, NPVariant* result)
        {
            duk_context* context = controller->context();
            // Void is the answer for undefined and for whatever no branch below handles, and it
            // also stands when wrapping an object fails.
            setVoid(result);
            if (duk_is_null(context, -1)) {
                result->type = NPVariantType_Null;
                return true;
            }
            if (duk_is_boolean(context, -1)) {
                result->type = NPVariantType_Bool;
                result->value.boolValue = duk_get_boolean(context, -1);
                return true;
            }
            if (duk_is_number(context, -1)) {
                double number = duk_get_number(context, -1);
                // Whole numbers within 32 bits go out as integers: 3 becomes Int32, while 2.5 and
                // 2147483648 stay doubles. NaN fails the first comparison and stays a double as
                // well.
                if (std::floor(number) == number && number >= INT32_MIN && number <= INT32_MAX) {
                    result->type = NPVariantType_Int32;
                    result->value.intValue = static_cast<int32_t>(number);
                    return true;
                }
                result->type = NPVariantType_Double;
                result->value.doubleValue = number;
                return true;
            }
            if (duk_is_string(context, -1)) {
                duk_size_t length = 0;
                const char* text = duk_get_lstring(context, -1, &length);
                // The script's string may be collected once it leaves the stack, so the plug-in
                // gets a copy, to be freed through releaseVariantValue. "abc" takes 4 bytes, and
                // the length reported is 3, without the terminator.
                auto* copy = static_cast<NPUTF8*>(fastMalloc(length + 1));
                std::memcpy(copy, text, length);
                copy[length] = '\0';
                result->type = NPVariantType_String;
                result->value.stringValue = { copy, static_cast<uint32_t>(length) };
                return true;
            }
            if (duk_is_object(context, -1)) {
                // The new wrapper's single reference passes to the plug-in with the result.
                NPObject* object = wrapTop(controller);
                if (!object)
                    return false;
                result->type = NPVariantType_Object;
                result->value.objectValue = object;
            }
            return true;
        }

        void pushIdentifier(duk_context* context, NPIdentifier identifier)
        {
            auto* id = static_cast<Identifier*>(identifier);
            if (id->isString)
                duk_push_lstring(context, id->name.data(), id->name.size());
            else
                duk_push_int(context, id->number);
        }

        duk_ret_t getRoutine(duk_context* context)
        {
            // Arguments are the object and the key. The key on top is replaced by the property's
            // value, which is returned.
            duk_get_prop(context, 0);
            return 1;
        }

        duk_ret_t setRoutine(duk_context* context)
        {
            // Arguments are the object, the key and the value. duk_put_prop takes key and value
            // from the top, here the copies, and leaves the arguments as they were.
            duk_dup(context, 1);
            duk_dup(context, 2);
            duk_put_prop(context, 0);
            return 0;
        }

        duk_ret_t removeRoutine(duk_context* context)
        {
            // The answer is whether the deletion succeeded, which Duktape also reports for a
            // property that did not exist.
            duk_push_boolean(context, duk_del_prop(context, 0));
            return 1;
        }

        duk_ret_t hasRoutine(duk_context* context)
        {
            // duk_has_prop throws for anything but an object, so the type is tested first.
            duk_push_boolean(context, duk_is_object(context, 0) && duk_has_prop(context, 0));
            return 1;
        }

        duk_ret_t hasMethodRoutine(duk_context* context)
        {
            // The property is read, so a getter behind it runs; only a callable value counts as a
            // method.
            duk_get_prop(context, 0);
            duk_push_boolean(context, duk_is_function(context, -1));
            return 1;
        }

        // Arguments: the object, the method name, then the method's arguments.
        duk_ret_t invokeRoutine(duk_context* context)
        {
            // The object and the name are not passed on: with five values on the stack the method
            // gets three arguments.
            duk_idx_t count = duk_get_top(context) - 2;
            duk_dup(context, 1);
            duk_get_prop(context, 0);
            // The object becomes `this`. The stack's top is now function, `this` and then the
            // arguments, the order duk_call_method needs; a property that is not callable makes
            // that call throw.
            duk_dup(context, 0);
            for (duk_idx_t i = 0; i < count; ++i)
                duk_dup(context, 2 + i);
            // The call replaces all of these with the one return value.
            duk_call_method(context, count);
            return 1;
        }

        // Arguments: the function, then its arguments; the window is `this`.
        duk_ret_t invokeDefaultRoutine(duk_context* context)
        {
            duk_idx_t count = duk_get_top(context) - 1;
            duk_push_global_object(context);
            // Moves the window from the top to just above the function, so function, arguments,
            // window becomes function, window, arguments without copying.
            duk_insert(context, 1);
            duk_call_method(context, count);
            return 1;
        }

        duk_ret_t evaluateRoutine(duk_context* context)
        {
            // Compiles and runs the text on top of the stack and leaves its completion value in
            // its place.
            duk_eval(context);
            return 1;
        }

        // Runs a routine over the object's value, the pushed extras and the arguments under the
        // controller's budget and memory, converting what it gives into result when asked.
        bool run(ScriptObject* object, duk_c_function routine, NPIdentifier identifier, const NPVariant* arguments, uint32_t count, NPVariant* result)
        {
            // Done before the first check, so after a failure the caller still has a value it can
            // release.
            if (result)
                setVoid(result);
            ScriptController* controller = liveController(object);
            if (!controller || (count && !arguments))
                return false;
            // Entered only after the controller was found alive, and before the first push,
            // because pushing can already allocate.
            WMM::InstanceScope scope(controller->allocatorInstance());
            duk_context* context = controller->context();
            // Remembered so that each later exit can bring the stack back to this height, whatever
            // was pushed or returned.
            duk_idx_t top = duk_get_top(context);
            duk_push_c_function(context, routine, DUK_VARARGS);
            // The routine's own `this`, which the routines do not use.
            duk_push_undefined(context);
            if (!controller->pushKept(object->id)) {
                duk_set_top(context, top);
                return false;
            }
            // Counts the routine's arguments without the function and its `this`. Setting a
            // property makes it 2, for object and name, and the one value brings the call to 3.
            int pushed = 1;
            if (identifier) {
                pushIdentifier(context, identifier);
                ++pushed;
            }
            for (uint32_t i = 0; i < count; ++i)
                pushVariant(controller, arguments[i]);
            bool ran = controller->callOnStack(pushed + static_cast<int>(count));
            // The result has to be converted while it is still on top of the stack. If an object
            // in it cannot be kept, the whole call counts as failed.
            if (ran && result)
                ran = toVariant(controller, result);
            duk_set_top(context, top);
            return ran;
        }

        bool runBoolean(ScriptObject* object, duk_c_function routine, NPIdentifier identifier)
        {
            NPVariant answer;
            bool ran = run(object, routine, identifier, nullptr, 0, &answer);
            // A failed call reads as "no": the plug-in cannot tell an error or a dead object from
            // a missing property.
            return ran && answer.type == NPVariantType_Bool && answer.value.boolValue;
        }

        void deallocateScript(NPObject* header)
        {
            auto* object = reinterpret_cast<ScriptObject*>(header);
            // Once the window shell has changed the id is no longer valid, so nothing is released
            // there; the wrapper's own memory is freed in either case.
            if (ScriptController* controller = liveController(object))
                controller->releaseFunction(object->id);
            fastFree(object);
        }

        bool scriptHasMethod(NPObject* object, NPIdentifier name)
        {
            // A null name is refused here because run takes a null identifier to mean that there
            // is none, which would leave the routine without its key.
            return name && runBoolean(asScriptObject(object), hasMethodRoutine, name);
        }

        bool scriptInvoke(NPObject* object, NPIdentifier name, const NPVariant* arguments, uint32_t count, NPVariant* result)
        {
            return name && run(asScriptObject(object), invokeRoutine, name, arguments, count, result);
        }

        bool scriptInvokeDefault(NPObject* object, const NPVariant* arguments, uint32_t count, NPVariant* result)
        {
            // No identifier is passed, so the call's arguments follow directly after the function
            // itself.
            return run(asScriptObject(object), invokeDefaultRoutine, nullptr, arguments, count, result);
        }

        bool scriptHasProperty(NPObject* object, NPIdentifier name)
        {
            return name && runBoolean(asScriptObject(object), hasRoutine, name);
        }

        bool scriptGetProperty(NPObject* object, NPIdentifier name, NPVariant* result)
        {
            return name && run(asScriptObject(object), getRoutine, name, nullptr, 0, result);
        }

        bool scriptSetProperty(NPObject* object, NPIdentifier name, const NPVariant* value)
        {
            // The new value travels as the single argument, and no result is converted, as
            // setRoutine returns nothing.
            return name && value && run(asScriptObject(object), setRoutine, name, value, 1, nullptr);
        }

        bool scriptRemoveProperty(NPObject* object, NPIdentifier name)
        {
            return name && runBoolean(asScriptObject(object), removeRoutine, name);
        }

        NPClass* scriptClass()
        {
            // Filled by position, so the order has to match NPClass. The allocate entry is null
            // because wrapTop makes these objects itself.
            static NPClass s_class = { NP_CLASS_STRUCT_VERSION, nullptr, deallocateScript, nullptr, scriptHasMethod, scriptInvoke,
                scriptInvokeDefault, scriptHasProperty, scriptGetProperty, scriptSetProperty, scriptRemoveProperty };
            return &s_class;
        }

        NPIdentifier getStringIdentifier(const NPUTF8* name)
        {
            if (!name)
                return nullptr;
            // The lookup adds an empty slot for a new name. Asking twice for the same name gives
            // the same pointer, so plug-ins can compare identifiers by address.
            std::unique_ptr<Identifier>& slot = stringIdentifiers()[name];
            if (!slot)
                slot.reset(new Identifier { true, name, 0 });
            return slot.get();
        }

        void getStringIdentifiers(const NPUTF8** names, int32_t count, NPIdentifier* identifiers)
        {
            if (!names || !identifiers)
                return;
            for (int32_t i = 0; i < count; ++i)
                identifiers[i] = getStringIdentifier(names[i]);
        }

        NPIdentifier getIntIdentifier(int32_t number)
        {
            // Numbers have their own map, so 7 and "7" are different identifiers.
            std::unique_ptr<Identifier>& slot = intIdentifiers()[number];
            if (!slot)
                slot.reset(new Identifier { false, std::string(), number });
            return slot.get();
        }

        bool identifierIsString(NPIdentifier identifier)
        {
            return identifier && static_cast<Identifier*>(identifier)->isString;
        }

        // The name as a string the plug-in frees with NPN_MemFree; null for a number.
        NPUTF8* utf8FromIdentifier(NPIdentifier identifier)
        {
            if (!identifierIsString(identifier))
                return nullptr;
            const std::string& name = static_cast<Identifier*>(identifier)->name;
            auto* copy = static_cast<NPUTF8*>(fastMalloc(name.size() + 1));
            std::memcpy(copy, name.c_str(), name.size() + 1);
            return copy;
        }

        int32_t intFromIdentifier(NPIdentifier identifier)
        {
            // The result 0 can mean the number 0, a string or null; identifierIsString tells a
            // string apart.
            return identifier && !identifierIsString(identifier) ? static_cast<Identifier*>(identifier)->number : 0;
        }

        NPObject* createObject(NPP instance, NPClass* type)
        {
            if (!type)
                return nullptr;
            // A class with its own allocate decides the object's size, usually to add fields after
            // the header; without one only the bare header is made.
            NPObject* object = type->allocate ? type->allocate(instance, type) : static_cast<NPObject*>(fastMalloc(sizeof(NPObject)));
            if (!object)
                return nullptr;
            // Set after allocate has run, so these values replace whatever it stored there.
            object->_class = type;
            object->referenceCount = 1;
            return object;
        }

        NPObject* retainObject(NPObject* object)
        {
            if (object)
                ++object->referenceCount;
            return object;
        }

        void releaseObject(NPObject* object)
        {
            // A count already at 0 is left alone instead of wrapping round. From 2 it drops to 1
            // and the object stays; from 1 it drops to 0 and the object goes.
            if (!object || !object->referenceCount || --object->referenceCount)
                return;
            // A class's deallocate has to free the memory itself; fastFree is only for classes
            // without one, matching the plain allocation in createObject.
            if (object->_class && object->_class->deallocate) {
                object->_class->deallocate(object);
                return;
            }
            fastFree(object);
        }

        bool invoke(NPP, NPObject* object, NPIdentifier name, const NPVariant* arguments, uint32_t count, NPVariant* result)
        {
            // The object's class decides where the call goes: to scriptInvoke for a script value,
            // to the plug-in's own code for its objects. A class without the entry gives false,
            // and result is not touched.
            return object && object->_class && object->_class->invoke && object->_class->invoke(object, name, arguments, count, result);
        }

        bool invokeDefault(NPP, NPObject* object, const NPVariant* arguments, uint32_t count, NPVariant* result)
        {
            return object && object->_class && object->_class->invokeDefault && object->_class->invokeDefault(object, arguments, count, result);
        }

        // Runs the script in the window of the object's frame.
        bool evaluate(NPP, NPObject* object, NPString* script, NPVariant* result)
        {
            // The object only selects the frame whose window runs the script; an object the
            // plug-in made itself has none and gives false.
            ScriptObject* scriptObject = asScriptObject(object);
            if (result)
                setVoid(result);
            ScriptController* controller = liveController(scriptObject);
            // An empty script may come with a null pointer; a length without text is refused.
            if (!controller || !script || (script->UTF8Length && !script->UTF8Characters))
                return false;
            WMM::InstanceScope scope(controller->allocatorInstance());
            duk_context* context = controller->context();
            duk_idx_t top = duk_get_top(context);
            duk_push_c_function(context, evaluateRoutine, 1);
            duk_push_undefined(context);
            duk_push_lstring(context, script->UTF8Characters ? script->UTF8Characters : "", script->UTF8Length);
            // The script text is the only argument, as the object's value is not needed on the
            // stack.
            bool ran = controller->callOnStack(1);
            if (ran && result)
                ran = toVariant(controller, result);
            duk_set_top(context, top);
            return ran;
        }

        bool getProperty(NPP, NPObject* object, NPIdentifier name, NPVariant* result)
        {
            // As in the other forwarding functions here, the chain stops at the first null, so a
            // class may leave out what it does not support.
            return object && object->_class && object->_class->getProperty && object->_class->getProperty(object, name, result);
        }

        bool setProperty(NPP, NPObject* object, NPIdentifier name, const NPVariant* value)
        {
            return object && object->_class && object->_class->setProperty && object->_class->setProperty(object, name, value);
        }

        bool removeProperty(NPP, NPObject* object, NPIdentifier name)
        {
            return object && object->_class && object->_class->removeProperty && object->_class->removeProperty(object, name);
        }

        bool hasProperty(NPP, NPObject* object, NPIdentifier name)
        {
            return object && object->_class && object->_class->hasProperty && object->_class->hasProperty(object, name);
        }

        bool hasMethod(NPP, NPObject* object, NPIdentifier name)
        {
            return object && object->_class && object->_class->hasMethod && object->_class->hasMethod(object, name);
        }

        // Frees a string's copy or releases an object; the value becomes void.
        void releaseVariantValue(NPVariant* variant)
        {
            if (!variant)
                return;
            // The text came from fastMalloc, in toVariant or through the plug-in's allocation
            // function, so it is freed the same way.
            if (variant->type == NPVariantType_String)
                fastFree(const_cast<NPUTF8*>(variant->value.stringValue.UTF8Characters));
            if (variant->type == NPVariantType_Object)
                releaseObject(variant->value.objectValue);
            // Voiding the value makes a second release of the same variant do nothing.
            setVoid(variant);
        }

        void setException(NPObject*, const NPUTF8* message)
        {
            // The message is only logged; no error is thrown into the running script.
            QVBalDebug(QVBAL_TRACE_ERROR, "NPRuntime: plug-in exception: %s\n", message ? message : "");
        }

        NPObject* wrapFrameValue(Frame* frame, Node* node)
        {
            ScriptController* controller = frame ? frame->script() : nullptr;
            // The window shell is made here if need be, so a plug-in can get its window on a page
            // that has run no script yet.
            if (!controller || !controller->isEnabled() || !controller->createWindowShell())
                return nullptr;
            WMM::InstanceScope scope(controller->allocatorInstance());
            duk_context* context = controller->context();
            if (node)
                pushNode(context, node);
            else
                duk_push_global_object(context);
            // pushNode may leave something that is not an object, which gives null. wrapTop does
            // not remove the value, so the one pop below fits both cases.
            NPObject* object = duk_is_object(context, -1) ? wrapTop(controller) : nullptr;
            duk_pop(context);
            return object;
        }

    } // namespace

    NPObject* windowObject(Frame* frame)
    {
        // A null node asks wrapFrameValue for the window itself.
        return wrapFrameValue(frame, nullptr);
    }

    NPObject* nodeObject(Frame* frame, Node* node)
    {
        // Null is caught here; passed on, it would hand out the window instead of a node.
        return node ? wrapFrameValue(frame, node) : nullptr;
    }

    void fillBrowserFuncs(NPNetscapeFuncs& funcs)
    {
        // Only the entries for objects, identifiers and variants are set; others in the table keep
        // what the caller put there.
        funcs.getstringidentifier = getStringIdentifier;
        funcs.getstringidentifiers = getStringIdentifiers;
        funcs.getintidentifier = getIntIdentifier;
        funcs.identifierisstring = identifierIsString;
        funcs.utf8fromidentifier = utf8FromIdentifier;
        funcs.intfromidentifier = intFromIdentifier;
        funcs.createobject = createObject;
        funcs.retainobject = retainObject;
        funcs.releaseobject = releaseObject;
        funcs.invoke = invoke;
        funcs.invokeDefault = invokeDefault;
        funcs.evaluate = evaluate;
        funcs.getproperty = getProperty;
        funcs.setproperty = setProperty;
        funcs.removeproperty = removeProperty;
        funcs.hasproperty = hasProperty;
        funcs.hasmethod = hasMethod;
        funcs.releasevariantvalue = releaseVariantValue;
        funcs.setexception = setException;
    }

} // namespace NPRuntime

} // namespace WebCore
