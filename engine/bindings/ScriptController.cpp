/*
 * Runs a frame's scripts in a Duktape heap of their own, made on the first executeScript and
 * dropped by clearWindowShell. The heap carries its controller as user data, so its allocations,
 * frees and interrupt checks come back to this object. Functions the engine keeps live in a table
 * inside the heap under integer ids; callFunction and callMethod fetch them with pushKept and run
 * them through runProtected. Those runs and evaluate share one nesting depth and one deadline, set
 * by the outermost entry. Controllers are also linked in one static list, used to test liveness
 * and to collect garbage in all heaps.
 */
#include "engine/bindings/ScriptController.h"

#include "engine/bindings/GCController.h"
#include "engine/bindings/JSDOMBinding.h"
#include "engine/bindings/JSGlobalState.h"
#include "engine/dom/Document.h"
#include "engine/html/HTMLElement.h"
#include "engine/html/HTMLTokenizer.h"
#include "engine/loader/FrameLoader.h"
#include "engine/loader/FrameLoaderClient.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/Page.h"
#include "engine/page/Settings.h"
#include "memory/Allocator.h"
#include "memory/InstanceScope.h"
#include "platform/QVBalDebug.h"

#include <duktape.h>
#include <time.h>

namespace WebCore {

namespace {

    // Head of the doubly linked list of living controllers; the constructor adds at the front and
    // the destructor unlinks.
    ScriptController* s_firstController = nullptr;
    // A hidden symbol, so ordinary property names used by scripts cannot collide with it.
    const char* const functionsKey = DUK_HIDDEN_SYMBOL("functions");

    // Taken from the monotonic clock, so setting the system time neither shortens nor extends a
    // running script's deadline.
    double monotonicSeconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
    }

    // The data pointer is the controller given to duk_create_heap; a null block asks for a fresh
    // allocation.
    void* scriptAllocate(void* data, duk_size_t size) { return static_cast<ScriptController*>(data)->allocateForScript(nullptr, size); }
    void* scriptReallocate(void* data, void* block, duk_size_t size) { return static_cast<ScriptController*>(data)->allocateForScript(block, size); }
    void scriptFree(void* data, void* block) { static_cast<ScriptController*>(data)->releaseForScript(block); }

    // Every call into the heap is protected, so this only meets an engine fault.
    void scriptFatal(void*, const char* message)
    {
        // Duktape requires that its fatal handler never returns, hence the abort.
        QVBalDebug(184, "ScriptController: fatal script engine error [%s]\n", message ? message : "");
        abort();
    }

    bool isWidgetControl(Frame* frame)
    {
        Page* page = frame ? frame->page() : nullptr;
        return page && page->isWidget();
    }

    // The text of the error on top of the stack.
    String errorText(duk_context* context)
    {
        // Pops the error, so callers must not pop it again. An Error object gives its message
        // property; any other thrown value, as in throw "x", is turned into text itself.
        String text;
        if (duk_is_error(context, -1)) {
            duk_get_prop_string(context, -1, "message");
            text = String::fromUTF8(duk_safe_to_string(context, -1));
            duk_pop(context);
        } else
            text = String::fromUTF8(duk_safe_to_string(context, -1));
        duk_pop(context);
        return text;
    }

    // Runs inside duk_safe_call so that a compile error comes back as a status. It takes the
    // source and file name from the stack and leaves a function; eval mode makes that function
    // return the value of the last expression.
    duk_ret_t compileSource(duk_context* context, void*)
    {
        duk_compile(context, DUK_COMPILE_EVAL);
        return 1;
    }

} // namespace

ScriptController::ScriptController(Frame* frame)
    : m_frame(frame)
    , m_instance(WTF::currentAllocatorInstance())
{
    m_next = s_firstController;
    if (m_next)
        m_next->m_previous = this;
    s_firstController = this;
}

// The heap goes first, while this object is still whole, because destroying it calls
// releaseForScript on this controller.
ScriptController::~ScriptController()
{
    clearWindowShell();
    if (m_previous)
        m_previous->m_next = m_next;
    else
        s_firstController = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
}

bool ScriptController::isEnabled()
{
    if (JSC::JSGlobalState::isOutOfMemory() || isOutOfMemory())
        return false;
    // Without a frame or settings there is nothing to forbid scripts, so they count as on.
    Settings* settings = m_frame ? m_frame->settings() : nullptr;
    if (settings && !settings->isJavaScriptEnabled())
        return false;
    return !m_windowShellRefused;
}

bool ScriptController::createWindowShell()
{
    if (m_context)
        return true;
    if (m_windowShellRefused || JSC::JSGlobalState::isOutOfMemory())
        return false;
    WMM::InstanceScope scope(m_instance);
    // The reserve is 0x82000, or 532480 bytes. A refusal is remembered, and later calls return
    // false without asking again.
    if (WMM::Allocator::exists() && !WMM::Allocator::precheck(windowShellReserve, true)) {
        // The page's scripts stay off rather than run short of memory.
        m_windowShellRefused = true;
        JSC::JSGlobalState::instance()->notifyShortage();
        return false;
    }
    m_context = duk_create_heap(scriptAllocate, scriptReallocate, scriptFree, this, scriptFatal);
    if (!m_context)
        return false;
    // Counted up on creation and on clearing: the first shell is generation 1, clearing makes it
    // 2, the next shell is 3. An id saved with an older number belongs to a heap that is gone.
    ++m_shellGeneration;
    // A failure here does not set the refused flag, so a later call may try again.
    if (!installWindowObjects(m_context, this)) {
        clearWindowShell();
        return false;
    }
    if (m_frame && m_frame->loader()->client())
        m_frame->loader()->client()->windowObjectCleared();
    return true;
}

void ScriptController::clearWindowShell()
{
    if (!m_context)
        return;
    WMM::InstanceScope scope(m_instance);
    duk_context* context = m_context;
    // Cleared before the heap is destroyed, so code reached from finalizers during the destruction
    // finds no shell to call into.
    m_context = nullptr;
    ++m_shellGeneration;
    duk_destroy_heap(context);
}

// Only compares addresses and never reads through the argument, so a pointer to a destroyed
// controller may be passed.
bool ScriptController::isLive(const ScriptController* wanted)
{
    for (ScriptController* controller = s_firstController; controller; controller = controller->m_next) {
        if (controller == wanted)
            return true;
    }
    return false;
}

namespace {

    // Leaves the engine's function table on top of the stack.
    duk_ret_t pushFunctionTable(duk_context* context, void*)
    {
        // The global stash is out of reach of scripts and keeps its contents from being collected.
        // On first use the stack grows to stash, table, table; the put at -3 stores one copy in
        // the stash, and removing the stash leaves the table alone.
        duk_push_global_stash(context);
        if (!duk_get_prop_string(context, -1, functionsKey)) {
            duk_pop(context);
            duk_push_object(context);
            duk_dup(context, -1);
            duk_put_prop_string(context, -3, functionsKey);
        }
        duk_remove(context, -2);
        return 1;
    }

    struct StashRequest {
        int id;
    };

    // Stack: function, table.
    duk_ret_t storeFunction(duk_context* context, void* data)
    {
        // Duplicating gives function, table, function; the put stores the top one in the table
        // under the id.
        duk_dup(context, -2);
        duk_put_prop_index(context, -2, static_cast<StashRequest*>(data)->id);
        return 0;
    }

} // namespace

// The value at stackIndex stays where it is and the stack ends at its old height. Ids start at 1,
// so 0 can mean failure, and the counter is not reset with the shell, so a new heap does not reuse
// old ids.
int ScriptController::stashFunction(int stackIndex)
{
    if (!m_context)
        return 0;
    duk_context* context = m_context;
    duk_dup(context, stackIndex);
    if (duk_safe_call(context, pushFunctionTable, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
        // Two values are removed: the error and the copy of the function.
        duk_pop_2(context);
        return 0;
    }
    StashRequest request { ++m_lastFunctionId };
    bool stored = duk_safe_call(context, storeFunction, &request, 2, 1) == DUK_EXEC_SUCCESS;
    duk_pop(context);
    return stored ? request.id : 0;
}

int ScriptController::compileHandler(const String& code)
{
    if (!m_context)
        return 0;
    WMM::InstanceScope scope(m_instance);
    // The line break before the closing brace matters: with code such as "go() // now", the brace
    // would otherwise become part of the comment.
    CString utf8 = ("function (event) {\n" + code + "\n}").utf8();
    duk_context* context = m_context;
    duk_push_lstring(context, utf8.data(), utf8.length());
    duk_push_string(context, "handler");
    // Either the function or the error replaces the source and file name, so one value is popped
    // on both paths. A failure is not reported to the console.
    if (duk_pcompile(context, DUK_COMPILE_FUNCTION) != DUK_EXEC_SUCCESS) {
        duk_pop(context);
        return 0;
    }
    int id = stashFunction(-1);
    duk_pop(context);
    return id;
}

void ScriptController::releaseFunction(int id)
{
    if (!m_context || !id)
        return;
    WMM::InstanceScope scope(m_instance);
    duk_context* context = m_context;
    if (duk_safe_call(context, pushFunctionTable, nullptr, 0, 1) == DUK_EXEC_SUCCESS)
        duk_del_prop_index(context, -1, id);
    // Removes the table after success or the error after failure.
    duk_pop(context);
}

bool ScriptController::isKeptValue(int id, int stackIndex)
{
    if (!m_context || !id)
        return false;
    duk_context* context = m_context;
    // Pushing the kept value shifts negative indexes: -1 would then name the kept value and
    // compare it with itself. A normalized index keeps pointing at the caller's value.
    duk_idx_t index = duk_normalize_index(context, stackIndex);
    if (!pushKept(id))
        return false;
    bool same = duk_strict_equals(context, -1, index);
    duk_pop(context);
    return same;
}

// Needs a living context. An unknown or released id still succeeds and pushes undefined, so
// callers check the type; on false nothing is left on the stack.
bool ScriptController::pushKept(int id)
{
    duk_context* context = m_context;
    if (duk_safe_call(context, pushFunctionTable, nullptr, 0, 1) != DUK_EXEC_SUCCESS) {
        duk_pop(context);
        return false;
    }
    duk_get_prop_index(context, -1, id);
    duk_remove(context, -2);
    return true;
}

bool ScriptController::callFunction(int id, Node* thisNode, Event* event)
{
    if (!m_context || !isEnabled())
        return false;
    WMM::InstanceScope scope(m_instance);
    duk_context* context = m_context;
    if (!pushKept(id))
        return false;
    if (!duk_is_function(context, -1)) {
        duk_pop(context);
        return false;
    }
    // Builds the order duk_pcall_method expects: function, this, arguments.
    if (thisNode)
        pushNode(context, thisNode);
    else
        duk_push_global_object(context);
    int arguments = 0;
    if (event) {
        pushEvent(context, event);
        arguments = 1;
    }
    // A listener can set off another one, so the outer event is put back afterwards. A call
    // without an event hides the outer one while it runs.
    Event* savedEvent = m_currentEvent;
    m_currentEvent = event;
    bool ran = runProtected(arguments);
    m_currentEvent = savedEvent;
    return ran;
}

bool ScriptController::callMethod(int objectId, const char* name)
{
    if (!m_context || !isEnabled())
        return false;
    WMM::InstanceScope scope(m_instance);
    duk_context* context = m_context;
    if (!pushKept(objectId))
        return false;
    if (!duk_is_object(context, -1) || !duk_get_prop_string(context, -1, name) || !duk_is_function(context, -1)) {
        duk_pop_2(context);
        return false;
    }
    // The stack holds object, method; the swap makes it method, object, so the object becomes
    // this.
    duk_swap_top(context, -2);
    return runProtected(0);
}

bool ScriptController::callOnStack(int arguments)
{
    // Only the outermost call starts the clock. With a budget of 5 seconds, a call nested after 3
    // seconds has the remaining 2, so nesting cannot extend a run.
    if (!m_depth++) {
        m_budgetExceeded = false;
        m_deadline = monotonicSeconds() + m_budgetSeconds;
    }
    duk_int_t status = duk_pcall_method(m_context, arguments);
    --m_depth;
    return status == DUK_EXEC_SUCCESS;
}

bool ScriptController::runProtected(int arguments)
{
    duk_context* context = m_context;
    if (callOnStack(arguments)) {
        duk_pop(context);
        return true;
    }
    String text = errorText(context);
    // Memory shortage and budget stops replace the engine's own error text, with shortage taking
    // precedence.
    if (JSC::JSGlobalState::isOutOfMemory())
        text = JSC::outOfMemoryMessage;
    else if (m_budgetExceeded)
        text = "Script stopped: it ran longer than its time budget";
    // The depth is already lowered here, so zero means the outermost run has failed; a nested
    // failure is told only by the return value.
    if (!m_depth)
        reportToHost(text);
    return false;
}

ScriptValue ScriptController::executeScript(const String& source, bool userGesture)
{
    if (!isEnabled() || !createWindowShell())
        return ScriptValue();
    // Saved and restored because scripts can nest, and an inner run must not change the outer
    // one's gesture state.
    bool savedGesture = m_userGesture;
    m_userGesture = userGesture;
    ScriptValue result = evaluate(source);
    m_userGesture = savedGesture;
    return result;
}

ScriptValue ScriptController::evaluate(const String& source)
{
    if (JSC::JSGlobalState::isOutOfMemory())
        return ScriptValue(ScriptValue::Exception, JSC::outOfMemoryMessage);
    if (source.isEmpty())
        return ScriptValue(ScriptValue::Exception, "Source data is Empty");
    WMM::InstanceScope scope(m_instance);
    unsigned length = source.length();
    // Sources longer than 1024 are checked against memory before conversion and parsing. A length
    // of 200000 asks for 2000000 bytes in a page but 1000000 in a widget, where the factor drops
    // to 5 from 102400 up.
    if (length > parsePrecheckLength && WMM::Allocator::exists()) {
        size_t factor = isWidgetControl(m_frame) && length >= 102400 ? 5 : 10;
        if (!WMM::Allocator::precheck(factor * length, false))
            return ScriptValue(ScriptValue::Exception, "Out of Memory");
    }

    CString utf8 = source.utf8();
    duk_context* context = m_context;
    duk_push_lstring(context, utf8.data(), utf8.length());
    // The document's URL serves as the file name of the compiled code.
    duk_push_string(context, m_frame && m_frame->document() ? m_frame->document()->url().string().utf8().data() : "");
    if (duk_safe_call(context, compileSource, nullptr, 2, 1) != DUK_EXEC_SUCCESS) {
        bool syntax = duk_get_error_code(context, -1) == DUK_ERR_SYNTAX_ERROR;
        String text = syntax ? String("Parse error") : errorText(context);
        // The fixed text skips errorText, which would have popped the error, so it is popped here.
        // Compile failures return to the caller without a console message.
        if (syntax)
            duk_pop(context);
        return ScriptValue(ScriptValue::Exception, JSC::JSGlobalState::isOutOfMemory() ? String(JSC::outOfMemoryMessage) : text);
    }

    // The same outermost rule as in callOnStack, so a script evaluated from a running handler
    // stays within that handler's deadline.
    if (!m_depth++) {
        m_budgetExceeded = false;
        m_deadline = monotonicSeconds() + m_budgetSeconds;
    }
    duk_int_t status = duk_pcall(context, 0);
    --m_depth;
    if (status == DUK_EXEC_SUCCESS) {
        // The result is handed out as text: "1 + 2" gives "3", and a script without a value gives
        // "undefined".
        String value = String::fromUTF8(duk_safe_to_string(context, -1));
        duk_pop(context);
        return ScriptValue(ScriptValue::Value, value);
    }
    String text = errorText(context);
    if (JSC::JSGlobalState::isOutOfMemory())
        text = JSC::outOfMemoryMessage;
    else if (m_budgetExceeded)
        text = "Script stopped: it ran longer than its time budget";
    if (m_depth == 0)
        reportToHost(text);
    return ScriptValue(ScriptValue::Exception, text);
}

void ScriptController::reportToHost(const String& message)
{
    Page* page = m_frame ? m_frame->page() : nullptr;
    // Without a page or chrome client the message is dropped.
    if (!page || !page->chromeClient())
        return;
    String url = m_frame->document() ? m_frame->document()->url().string() : String();
    page->chromeClient()->addMessageToConsole(message, 0, url);
}

String ScriptController::endParserScript()
{
    --m_parserScriptDepth;
    // The buffer is emptied as it is handed over, so the same markup is not inserted twice.
    String written = m_written;
    m_written = String();
    return written;
}

void ScriptController::documentWrite(const String& markup)
{
    if (m_parserScriptDepth > 0) {
        m_written.append(markup);
        return;
    }
    // Outside a parser script the markup needs a body to go into; without one it is dropped.
    Document* document = m_frame ? m_frame->document() : nullptr;
    ContainerNode* body = document ? document->body() : nullptr;
    if (body)
        HTMLTokenizer::insertMarkup(document, body, nullptr, markup);
}

void ScriptController::collectGarbage()
{
    if (!m_context)
        return;
    WMM::InstanceScope scope(m_instance);
    duk_gc(m_context, 0);
}

void ScriptController::collectAllHeaps()
{
    for (ScriptController* controller = s_firstController; controller; controller = controller->m_next)
        controller->collectGarbage();
}

void* ScriptController::allocateForScript(void* block, size_t size)
{
    // Duktape can allocate while another instance is current, so each request selects this
    // controller's own instance first.
    WMM::InstanceScope scope(m_instance);
    bool managed = WMM::Allocator::exists();
    // Large blocks (long strings, big arrays) are tried against the memory first.
    if (managed && size >= largeAllocation && !WMM::Allocator::precheck(size, true))
        return nullptr;
    void* result = block ? WTF::tryFastRealloc(block, size) : WTF::tryFastMalloc(size);
    if (!managed)
        return result;
    if (!result) {
        WMM::Allocator::setOOMState();
        return nullptr;
    }
    // Headroom is tested once per 0x10000 requested bytes rather than on each call: with blocks of
    // 1024 bytes, the 64th triggers it. Reallocations count with their full new size.
    m_sinceShortageCheck += size;
    if (m_sinceShortageCheck < 0x10000)
        return result;
    m_sinceShortageCheck = 0;
    // Less than 0xB0000 (720896) bytes of headroom sets the out-of-memory state, though the block
    // just obtained is still returned. Instance 0 is exempt.
    if (m_instance > 0 && !WMM::Allocator::hasHeadroom(minimumFreeBytes)) {
        QVBalDebug(184, "Disabling KJS as [%u] Minimum VM blocks are not available\n", 10u);
        WMM::Allocator::setOOMState();
    }
    return result;
}

void ScriptController::releaseForScript(void* block)
{
    fastFree(block);
}

// Returning true makes the interpreter end the script. Once the deadline has passed, later checks
// in the same run also return true, so a script cannot carry on by catching the error. The flag
// lets the caller choose the budget message.
bool ScriptController::shouldInterrupt()
{
    if (JSC::JSGlobalState::isOutOfMemory())
        return true;
    if (monotonicSeconds() < m_deadline)
        return false;
    m_budgetExceeded = true;
    return true;
}

} // namespace WebCore

// The interpreter's entry point, handed the heap's user data, which is the controller; null means
// do not interrupt.
extern "C" duk_bool_t qvbScriptShouldInterrupt(void* heapData)
{
    return heapData && static_cast<WebCore::ScriptController*>(heapData)->shouldInterrupt();
}
