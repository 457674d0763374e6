#pragma once

#include "engine/loader/FrameLoaderClient.h"
#include "memory/PlatformAllocator.h"
#include "qvb/WebControl.h"

namespace WebControl {

class WebFrameLoaderClient;

// One policy question handed to the host: its answer continues the frame's load. The sender
// frees itself after one answer. It comes from the platform heap, so a host that answers after
// the frame (or the whole control) is gone still finds it: the client invalidates its senders
// when it goes, and an answer then only frees the sender.
class WebFrameDecisionSender final : public IDecisionSender, public WMM::PlatformAllocator {
public:
    WebFrameDecisionSender(WebFrameLoaderClient* client, WebCore::FramePolicyFunction function)
        : m_client(client)
        , m_function(function)
    {
    }

    void download() override { answer(1); }
    void ignore() override { answer(2); }
    void use() override { answer(0); }

    WebCore::FramePolicyFunction function() const { return m_function; }
    void invalidate() { m_client = nullptr; }

private:
    ~WebFrameDecisionSender() = default;
    void answer(int8_t decision);

    WebFrameLoaderClient* m_client;
    WebCore::FramePolicyFunction m_function;
};

} // namespace WebControl
