/*
 * Runs a page from a loopback server whose script makes one request to its own origin and one to
 * another, then reads both outcomes from the page's text and title.
 */
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "tests/bridge/BridgeTestEnv.h"

#include <gtest/gtest.h>

using namespace WebCore;
using bridgetest::BridgeEnv;

TEST(ScriptBridge, XMLHttpRequestReachesTheLoopbackServerAndACrossOriginOneIsRefused)
{
    BridgeEnv env;
    ASSERT_TRUE(env.ready());
    env.load(BridgeEnv::url("/fixture?name=bindings/xhr.html&type=text/html"));
    ASSERT_TRUE(env.runUntilLoaded());
    ASSERT_TRUE(env.document());
    Element* out = env.document()->getElementById(AtomicString("out"));
    ASSERT_TRUE(out);
    // Loading can end before the script's request does, so this runs on until the text changes.
    EXPECT_TRUE(env.runUntil([&] { return out->textContent() != "waiting"; }));
    EXPECT_EQ(out->textContent().utf8().toStdString(), "200 POST /echo?from=script 1 body text");
    EXPECT_EQ(env.document()->title().utf8().toStdString(), "SecurityError: not the page's origin");
    EXPECT_EQ(BridgeEnv::fetchCount("/echo?from=script"), 1u);
}
