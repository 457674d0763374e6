#pragma once

#include "engine/platform/graphics/AffineTransform.h"
#include "engine/platform/graphics/GraphicsTypes.h"
#include "sgl/SglPath.h"
#include "sgl/SglXfermode.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace WebCore {

class PlatformGraphicsContext;

// The 2D library's transfer mode for an engine composite operator.
SglPorterDuff::Mode transferModeForCompositeOperator(CompositeOperator);

class GraphicsContextPlatformPrivate {
public:
    struct State {
        float miterLimit { 4.0f };
        uint8_t lineCap { 0 }; // 0 butt, 1 round, 2 square
        uint8_t lineJoin { 0 }; // 0 miter, 1 round, 2 bevel
        int32_t dashRatio { 3 }; // length of a dash in stroke widths
        uint8_t strokeStyle { 1 }; // 0 none, 1 solid, 2 dotted, 3 dashed
        uint32_t strokeColor { 0xFF000000 };
        float strokeThickness { 0 };
        uint32_t fillColor { 0xFF000000 };
        bool antiAlias { true };
        float alpha { 1.0f };
        int32_t textDrawingMode { 1 };
        uint8_t transferMode { SglPorterDuff::kSrcOver_Mode };
        std::unique_ptr<SglPath> path;
        AffineTransform ctm;

        State() = default;
        State(const State&);
        State& operator=(const State&) = delete;
    };

    explicit GraphicsContextPlatformPrivate(PlatformGraphicsContext* context)
        : m_platformContext(context)
    {
        m_stateStack.emplace_back();
        m_state = &m_stateStack.back();
    }

    PlatformGraphicsContext* platformContext() const { return m_platformContext; }
    State* state() const { return m_state; }
    void pushState()
    {
        m_stateStack.push_back(State(*m_state));
        m_state = &m_stateStack.back();
    }
    // Pops the current state unless it is the last one; returns whether it popped.
    bool popState()
    {
        if (m_stateStack.size() <= 1)
            return false;
        m_stateStack.pop_back();
        m_state = &m_stateStack.back();
        return true;
    }
    size_t depth() const { return m_stateStack.size(); }

    // An off-screen context's platform context belongs to the graphics context itself.
    bool m_ownsPlatformContext { false };

private:
    PlatformGraphicsContext* m_platformContext;
    std::vector<State> m_stateStack;
    State* m_state;
};

} // namespace WebCore
