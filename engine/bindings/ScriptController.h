#pragma once

#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/String.h"
#include "memory/WMMTypes.h"

#include <cstddef>

struct duk_hthread;
typedef struct duk_hthread duk_context;

namespace WebCore {

class Event;
class Frame;
class Node;

// What a script evaluation gave: nothing (scripts off or not run), a value as text, or the
// text of the exception that ended it.
class ScriptValue {
public:
    enum Kind { NotRun,
        Value,
        Exception };

    ScriptValue() = default;
    ScriptValue(Kind kind, const String& text)
        : m_kind(kind)
        , m_text(text)
    {
    }
    Kind kind() const { return m_kind; }
    bool isException() const { return m_kind == Exception; }
    bool ran() const { return m_kind != NotRun; }
    const String& text() const { return m_text; }

private:
    Kind m_kind { NotRun };
    String m_text;
};

// The scripts of one frame: its window shell (a script heap whose every byte comes from the
// frame's allocator instance, with the window and document objects), evaluation under an
// execution budget, and the memory guards around both.
class ScriptController {
    WTF_MAKE_FAST_ALLOCATED;

public:
    static constexpr size_t windowShellReserve = 0x82000;
    static constexpr size_t largeAllocation = 512 * 1024;
    static constexpr size_t minimumFreeBytes = 0xB0000;
    static constexpr unsigned parsePrecheckLength = 1024;
    static constexpr double defaultBudgetSeconds = 5.0;

    explicit ScriptController(Frame*);
    ~ScriptController();

    Frame* frame() const { return m_frame; }
    // The allocator instance the script heap draws from (the frame's, taken at creation).
    WMM::InstanceId allocatorInstance() const { return m_instance; }
    void setAllocatorInstance(WMM::InstanceId id) { m_instance = id; }

    // Scripts are on in the settings, the window shell could be made and memory is not short.
    bool isEnabled();
    bool haveWindowShell() const { return m_context; }
    // Makes the heap and the window objects; refused (and the script flag set, so the page's
    // scripts stay off) when the memory for it is not there.
    bool createWindowShell();
    void clearWindowShell();

    ScriptValue executeScript(const String& source, bool userGesture = false);
    bool processingUserGesture() const { return m_userGesture; }

    // Wall-clock seconds one evaluation may run; the check runs on the interpreter's
    // interrupt counter, so it holds on a virtual platform clock as well.
    void setExecutionBudget(double seconds) { m_budgetSeconds = seconds; }
    // Whether the last evaluation was stopped by its budget.
    bool budgetExceeded() const { return m_budgetExceeded; }

    // A script of the page being read runs between these: what it writes with document.write
    // is kept and handed back, for the reader to place right after the script.
    void beginParserScript() { ++m_parserScriptDepth; }
    String endParserScript();
    // document.write: kept for the reader while a page script runs; otherwise parsed and
    // appended to the document's body.
    void documentWrite(const String& markup);

    // Script functions kept for the engine (listeners, timers), by id; a new window shell
    // starts with none and a new generation number.
    unsigned shellGeneration() const { return m_shellGeneration; }
    int stashFunction(int stackIndex);
    // Compiles an on* attribute's code as a function of `event`; 0 when it does not compile.
    int compileHandler(const String& code);
    void releaseFunction(int id);
    // Whether the kept function of `id` is the value at `stackIndex`.
    bool isKeptValue(int id, int stackIndex);
    // Calls a kept function with `thisNode` (null: the window) and the event as argument.
    bool callFunction(int id, Node* thisNode, Event*);
    // Calls the method `name` of a kept object, when it has one.
    bool callMethod(int objectId, const char* name);
    // The event whose listener is running, for preventDefault.
    Event* currentEvent() const { return m_currentEvent; }
    static bool isLive(const ScriptController*);

    void collectGarbage();
    static void collectAllHeaps();

    // Script heap hooks.
    void* allocateForScript(void* block, size_t);
    void releaseForScript(void*);
    bool shouldInterrupt();

    duk_context* context() const { return m_context; }
    // Pushes the kept value of `id` (undefined when there is none); false when it could not.
    bool pushKept(int id);
    // Calls the method on the stack (function, this, arguments) under the budget, leaving its
    // result, or the error that ended it, in their place; false on an error.
    bool callOnStack(int arguments);

private:
    ScriptValue evaluate(const String& source);
    // Runs the function on top of the stack with `arguments` under the budget; pops it all.
    bool runProtected(int arguments);
    void reportToHost(const String& message);

    Frame* m_frame;
    duk_context* m_context { nullptr };
    WMM::InstanceId m_instance;
    bool m_windowShellRefused { false };
    bool m_userGesture { false };
    bool m_budgetExceeded { false };
    int m_depth { 0 };
    int m_parserScriptDepth { 0 };
    unsigned m_shellGeneration { 0 };
    int m_lastFunctionId { 0 };
    Event* m_currentEvent { nullptr };
    String m_written;
    double m_budgetSeconds { defaultBudgetSeconds };
    double m_deadline { 0 };
    size_t m_sinceShortageCheck { 0 };
    ScriptController* m_next { nullptr };
    ScriptController* m_previous { nullptr };
};

} // namespace WebCore
