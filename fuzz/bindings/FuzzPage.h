#pragma once

#include "engine/bindings/ScriptController.h"
#include "engine/page/Frame.h"
#include "tests/engine/support/TestLoader.h"

#include <string>

// A page on the test network whose scripts run with a short budget, so that an endless loop
// in the input costs little.
inline EngineTest::TestPage& fuzzPageWith(EngineTest::TestPage& page, const std::string& html)
{
    page.mainFrame->script()->setExecutionBudget(0.05);
    page.network.fixtures["http://fuzz.test/"] = { "text/html", html, "utf-8" };
    page.loadAndServe("http://fuzz.test/");
    return page;
}
