// Module entry, dispatcher, exported table, and the module's window-manager handler.
#include "platform/QVBalEvent.h"
#include "platform/QVBalModule.h"
#include "platform/QVBalService.h"
#include "qvb/WebkitModuleInterface.h"
#include "tests/platform/EventRecorder.h"
#include "tests/support/PlatformFixture.h"

#include <libxml/parser.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Drives the module through its entry function, dispatcher and exported table, and reads the
// results back from the simulated platform's interface registry, window manager, traces and unload
// requests. Attaching at set-up is switched off, so a test starts detached and picks its own
// moment to attach, mostly through the session. Once attached, the exported table is fetched with
// registered(), which finds nothing before the attach or after the detach. The recording functions
// further down share one file-scope list of calls, which the test using it clears first.
class ModuleTest : public qvbtest::PlatformTest {
protected:
    bool attachOnSetUp() override { return false; }
    // Looks the object up by interface id, as a client of the platform would, so null means "not
    // registered". The version is filled only on request.
    WebkitModuleObject* registered(uint32_t* version = nullptr)
    {
        return static_cast<WebkitModuleObject*>(platform().debug().findInterface(WEBKIT_MODULE_INTERFACE_ID, version));
    }
};

TEST_F(ModuleTest, EntryStoresTheTableAndReturnsTheDispatcher)
{
    EXPECT_EQ(QVBalModuleEntry(platform().table(), 42), &WebkitDispatch);
    EXPECT_EQ(QVBalGetServiceTable(), platform().table());
    EXPECT_EQ(QVBalGetModuleId(), 42);
    EXPECT_TRUE(platform().debug().traced("Webkit's DllBaseInit called. Value assigned to pDllBaseEcomFactory = "));
}

TEST_F(ModuleTest, AttachRegistersTheTableAndDetachUnregistersIt)
{
    EXPECT_EQ(session().attach(), 1);
    uint32_t version = 0;
    WebkitModuleObject* object = registered(&version);
    ASSERT_NE(object, nullptr);
    // The platform must hand out the module's own object, not a copy, because the count and table
    // are read through either pointer.
    EXPECT_EQ(object, QVBalGetModuleObject());
    EXPECT_EQ(version, WEBKIT_MODULE_INTERFACE_VERSION);
    ASSERT_NE(object->table, nullptr);
    EXPECT_NE(platform().windowManager().handlerByName("QVBalEvent"), -1);
    EXPECT_NE(platform().windowManager().groupByName("QVBalEvent"), -1);
    EXPECT_TRUE(platform().debug().traced("__WebkitConstruct called. Value assigned to pDllBaseEcomFactory="));

    // Attaching twice: the registration is refused, the handler is not made twice.
    EXPECT_EQ(session().attach(), 0);
    KrtHandle group = platform().windowManager().groupByName("QVBalEvent");
    EXPECT_EQ(platform().windowManager().handlersInGroup(group).size(), 1u);

    // Attaching is not counted: after one accepted and one refused attach, a single detach removes
    // everything, and the next detach answers 0.
    EXPECT_EQ(session().detach(), 1);
    EXPECT_EQ(registered(), nullptr);
    EXPECT_EQ(platform().windowManager().handlerByName("QVBalEvent"), -1);
    EXPECT_EQ(platform().windowManager().groupByName("QVBalEvent"), -1);
    EXPECT_TRUE(platform().debug().traced("__WebkitDestruct Called\n"));
    EXPECT_EQ(session().detach(), 0);
}

TEST_F(ModuleTest, OtherDispatchCodesDoNothingWhileTheOuterDispatcherAnswersOne)
{
    for (int32_t code : { 2, -1, 100 }) {
        // The inner dispatcher answers 0 for a code it does not handle, but the outer one answers
        // 1 all the same. Its answer therefore says nothing about success, which is why the
        // registration is looked up as well.
        EXPECT_EQ(WebkitDispatchInternal(code), 0);
        EXPECT_EQ(WebkitDispatch(code), 1);
    }
    EXPECT_EQ(registered(), nullptr);
    EXPECT_EQ(WebkitDispatch(WEBKIT_DISPATCH_ATTACH), 1);
    EXPECT_NE(registered(), nullptr);
    EXPECT_TRUE(platform().debug().traced("WebkitDispatch Enter.... \n"));
    EXPECT_TRUE(platform().debug().traced("WebkitDispatch Exit.... \n"));
}

TEST_F(ModuleTest, TheExportedTableServesItsEntries)
{
    session().attach();
    WebkitModuleObject* object = registered();
    ASSERT_NE(object, nullptr);
    const WebkitModuleInterface* t = object->table;

    int32_t start = object->refCount;
    EXPECT_EQ(t->AddRef(object), start + 1);
    EXPECT_EQ(t->Release(object), start);
    EXPECT_EQ(t->Release(object), start - 1);
    // AddRef and Release answer the new count. Going two below the starting value merely counts
    // down: the object stays in place and its count can still be written, so the start value is
    // put back for the detach that follows.
    EXPECT_EQ(t->Release(object), start - 2);
    object->refCount = start;

    EXPECT_EQ(t->DispatchInternal(7), 0);
    EXPECT_EQ(t->SetMaxQueueExecutionTime(300), 1);
    EXPECT_EQ(QVBalGetMaxQueueExecutionTime(), 300u);
    // The budget is kept outside the fixture, so the default goes back before other tests run.
    t->SetMaxQueueExecutionTime(QVBAL_DEFAULT_QUEUE_BUDGET_MS);

    const char xml[] = "<deck version=\"1.3\"><card>hi</card></deck>";
    xmlDocPtr doc = t->xmlReadDoc(reinterpret_cast<const xmlChar*>(xml), nullptr, nullptr, 0);
    ASSERT_NE(doc, nullptr);
    xmlNodePtr root = t->xmlDocGetRootElement(doc);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(t->xmlStrcmp(root->name, reinterpret_cast<const xmlChar*>("deck")), 0);
    xmlChar* version = t->xmlGetProp(root, reinterpret_cast<const xmlChar*>("version"));
    ASSERT_NE(version, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(version), "1.3");
    // Strings from xmlGetProp and xmlNodeListGetString belong to the caller and are freed one by
    // one; freeing the document does not cover them.
    xmlFree(version);
    // There is no white space between the tags, so the root's first child is the card element and
    // that element's child is the text node "hi".
    xmlChar* text = t->xmlNodeListGetString(doc, root->children->children, 1);
    EXPECT_STREQ(reinterpret_cast<char*>(text), "hi");
    xmlFree(text);
    t->xmlFreeDoc(doc);
}

// Entries a layer registers, recording what the platform layer calls.
std::vector<std::string> s_calls;

int recordRmInit()
{
    s_calls.push_back("RmInit");
    return 0;
}

int recordRmFinal()
{
    s_calls.push_back("RmFinal");
    return 0;
}

// Hands out the address of the call list as the created object, a pointer the test can recognise
// when it comes back through the table.
int32_t recordCreateURI(const char* url, void** out)
{
    s_calls.push_back(std::string("CreateURI ") + url);
    *out = &s_calls;
    return 1;
}

// Five differs from the 0 that the table answers without an entry. The call is not recorded, so it
// is absent from the expected list.
int32_t recordControlCount()
{
    return 5;
}

TEST_F(ModuleTest, RegisteredEntriesAreCalledOnAttachAndDetachAndFillTheTable)
{
    s_calls.clear();
    QVBalModuleEntries entries = {};
    entries.RmInit = recordRmInit;
    entries.RmFinal = recordRmFinal;
    entries.CreateURI = recordCreateURI;
    entries.ControlCount = recordControlCount;
    QVBalModuleSetEntries(&entries);
    entries.RmInit = nullptr; // the platform layer keeps its own copy

    ASSERT_EQ(session().attach(), 1);
    EXPECT_EQ(s_calls, std::vector<std::string> { "RmInit" });
    const WebkitModuleInterface* t = registered()->table;
    void* out = nullptr;
    EXPECT_EQ(t->CreateURI("http://a/", &out), 1);
    EXPECT_EQ(out, &s_calls);
    EXPECT_EQ(t->ControlCount(), 5);
    // Members left null answer "not available".
    out = reinterpret_cast<void*>(1);
    // The out pointer starts as a non-null marker, so finding null afterwards proves that the
    // table cleared it and did not just leave it alone.
    EXPECT_EQ(t->CreateLoadGroup("App", &out), WEBKIT_NOT_AVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(session().detach(), 1);
    // The order shows when the layer is called: RmInit during attach, RmFinal during detach, with
    // the table's own calls in between.
    EXPECT_EQ(s_calls, (std::vector<std::string> { "RmInit", "CreateURI http://a/", "RmFinal" }));
}

TEST_F(ModuleTest, WithoutRegisteredEntriesEveryLayersEntryAnswersNotAvailable)
{
    // Null registers no entries, so nothing set by an earlier test can answer.
    QVBalModuleSetEntries(nullptr);
    ASSERT_EQ(session().attach(), 1);
    const WebkitModuleInterface* t = registered()->table;
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(t->CreateURI("http://127.0.0.1/", &out), WEBKIT_NOT_AVAILABLE);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(t->CreateLoadGroup("App", &out), WEBKIT_NOT_AVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(t->DestroyLoadGroup(&out), WEBKIT_NOT_AVAILABLE);
    // The fallback depends on the entry: WEBKIT_NOT_AVAILABLE for several, null for the cookie
    // storage, and 0 for DestroyIControl, CreateRmLoadGroup and ControlCount. A caller cannot test
    // them all against one value.
    EXPECT_EQ(t->CreateCookieStorage("/User/Br/"), nullptr);
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(t->CreateIControl("Browser", 0, 0, 0, 240, 320, &out, 0, "/User/Br/", nullptr), WEBKIT_NOT_AVAILABLE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(t->DestroyIControl(&out, 0), 0);
    EXPECT_EQ(t->CreateRmLoadGroup("App"), 0);
    EXPECT_EQ(t->DestroyRmLoadGroup(1), WEBKIT_NOT_AVAILABLE);
    EXPECT_EQ(t->ControlCount(), 0);
    t->SetFontLanguage(1);
    EXPECT_EQ(session().detach(), 1);
}

TEST_F(ModuleTest, UnloadRequestRunsInTheModulesTaskContext)
{
    // The entry call alone is enough here: the unload request needs the table and the module id,
    // not an attached module.
    QVBalModuleEntry(platform().table(), 42);
    EXPECT_EQ(WebkitUnloadModule(), 1);
    EXPECT_EQ(platform().unloadRequests(), std::vector<int32_t> { 42 });
    // A task context entered for the request must be left again, so the stack ends up empty.
    EXPECT_TRUE(platform().taskStack().empty());
    EXPECT_TRUE(platform().debug().traced("DID = 42"));
}

TEST_F(ModuleTest, DestroyingTheHandlerRemovesTheGroupsOtherHandlersLastFirst)
{
    session().attach();
    auto& wm = platform().windowManager();
    KrtHandle group = wm.groupByName("QVBalEvent");
    KrtHandle own = wm.handlerByName("QVBalEvent");
    KrtHandle a = wm.createHandler("EditA", nullptr, group, 0, 0);
    KrtHandle b = wm.createHandler("EditB", nullptr, group, 0, 0);
    ASSERT_NE(a, -1);
    ASSERT_NE(b, -1);

    // Empties the log so that it holds nothing but the destruction under test.
    wm.destroyLog.clear();
    EXPECT_EQ(QVBalDestroyEventHandler(), 1);
    // The handlers were made in the order own, a, b and go in reverse. The module's own handler is
    // last, and the group goes with them.
    EXPECT_EQ(wm.destroyLog, (std::vector<KrtHandle> { b, a, own }));
    EXPECT_FALSE(wm.isValid(a));
    EXPECT_FALSE(wm.isValid(b));
    EXPECT_FALSE(wm.isValid(own));
    EXPECT_FALSE(wm.groupExists(group));
    EXPECT_EQ(QVBalDestroyEventHandler(), 0);
    EXPECT_TRUE(platform().debug().traced("QVBalDestroyEventHandler: WmGetEHGroupByName() is INVALID_HOBJ\n"));
}

TEST_F(ModuleTest, OnlyTheQueueCodeWithActionAndParameterOneRunsASlice)
{
    session().attach();
    qvbtest::EventRecorder recorder;
    auto& wm = platform().windowManager();
    // A pending handle keeps posts from sending user events, so only the events below deliver.
    __QVBalSetPendingUserEvent(1);
    QVBalSendEvent(BAL_APPID_BROWSER, BAL_EVENT_RELOAD, nullptr, 0, 0, nullptr);
    // No user event may be waiting, or runOnce() below could run a slice that the sent event did
    // not cause.
    ASSERT_EQ(wm.queuedEventCount(), 0u);
    KrtHandle own = wm.handlerByName("QVBalEvent");
    struct Case {
        uint16_t code;
        int32_t action;
        int32_t param;
        size_t runs;
    };
    // The reload event stays queued through the first six cases, each of which misses on the code,
    // the action or the parameter. The matching case comes last because it delivers that one
    // event: one recorded call for 0xF016 with 1 and 1, none before.
    const Case cases[] = { { 0xF000, 1, 1, 0 }, { 0xF017, 1, 1, 0 }, { 0xF016, 2, 1, 0 }, { 0xF016, 1, 2, 0 },
        { 512, 1, 1, 0 }, { 513, 1, 1, 0 }, { 0xF016, 1, 1, 1 } };
    for (const Case& c : cases) {
        KrtWmEvent event {};
        event.code = c.code;
        event.receiver = own;
        event.action = c.action;
        event.param = c.param;
        size_t before = recorder.calls().size();
        // The event must have been accepted, otherwise a count of 0 would only show that it never
        // reached the handler.
        ASSERT_GT(wm.sendEvent(event), 0);
        wm.runOnce(0);
        EXPECT_EQ(recorder.calls().size() - before, c.runs) << std::hex << c.code << " " << c.action << " " << c.param;
    }
    EXPECT_TRUE(platform().debug().traced("QVBalExecuteCommand: Not Support Action Value!\n"));
    // A null event is answered with 0 and leaves an assertion naming the parameter.
    EXPECT_EQ(QVBalExecuteCommand(own, nullptr), 0);
    EXPECT_EQ(platform().debug().assertions().back().expression, "pEvent");
}

} // namespace
