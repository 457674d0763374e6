// Random HTML, its inline scripts run as the page is built.
#include "fuzz/bindings/FuzzPage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EngineTest::TestPage page;
    fuzzPageWith(page, std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
