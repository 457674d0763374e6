#pragma once

#include "engine/page/InspectorClient.h"
#include "memory/CObjectBase.h"

namespace WebControl {

// No inspector. The page tells it when it goes and it frees itself then, so no control leaves
// it behind in its allocator instance.
class WebInspectorClient final : public WebCore::InspectorClient, public WMM::CObjectBase {
public:
    void inspectorDestroyed() override { delete this; }
    WebCore::Page* createPage() override { return nullptr; }
    WebCore::String localizedStringsURL() override { return WebCore::String(""); }

private:
    ~WebInspectorClient() override = default;
};

} // namespace WebControl
