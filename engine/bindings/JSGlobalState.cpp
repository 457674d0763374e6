/*
 * Holds the single instance with the out-of-memory flag; without an instance the flag reads as
 * clear.
 */
#include "engine/bindings/JSGlobalState.h"

#include <duktape.h>

namespace JSC {

JSGlobalState* JSGlobalState::s_instance = nullptr;
const char* const outOfMemoryMessage = "Out of memory";

JSGlobalState* JSGlobalState::instance()
{
    if (!s_instance)
        s_instance = new JSGlobalState;
    return s_instance;
}

void JSGlobalState::destroy()
{
    delete s_instance;
    // Cleared so that a later instance() makes a new object.
    s_instance = nullptr;
}

bool hadExceptionOrOutOfMemory(duk_context* context)
{
    if (!JSGlobalState::isOutOfMemory())
        return false;
    duk_error(context, DUK_ERR_ERROR, "%s", outOfMemoryMessage);
    return true;
}

} // namespace JSC
