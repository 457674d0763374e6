// Random script text run by a page's ScriptController.
#include "fuzz/bindings/FuzzPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EngineTest::TestPage page;
    fuzzPageWith(page, "<html><head><title>t</title></head><body><ul id=l><li id=a>x</li></ul><p id=p>y</p></body></html>");
    WebCore::String source = WebCore::String::fromUTF8(reinterpret_cast<const char*>(data), size);
    page.mainFrame->script()->executeScript(source);
    return 0;
}
