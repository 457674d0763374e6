/*
 * Holds the engine's side of a graphics context: a current drawing state, a stack of further
 * states, and focus ring and text highlight data beside them. The state is a plain value, so one
 * assignment moves every setting between the current state and a stack entry.
 */
#pragma once

#include "engine/platform/graphics/Color.h"
#include "engine/platform/graphics/Generator.h"
#include "engine/platform/graphics/Gradient.h"
#include "engine/platform/graphics/GraphicsTypes.h"
#include "engine/platform/graphics/IntRect.h"
#include "engine/platform/graphics/Pattern.h"

#include <vector>

namespace WebCore {

// The engine's half of the drawing state: what the port reads but does not hold.
struct GraphicsContextState {
    // An int rather than an enum type, because the text mode values are bits that can be combined.
    int textDrawingMode { cTextFill };
    StrokeStyle strokeStyle { SolidStroke };
    float strokeThickness { 0 };
    Color strokeColor { Color::black };
    ColorSpace strokeColorSpace { SolidColorSpace };
    GraphicsRef<Pattern> strokePattern;
    GraphicsRef<Gradient> strokeGradient;
    WindRule fillRule { RULE_NONZERO };
    Color fillColor { Color::black };
    ColorSpace fillColorSpace { SolidColorSpace };
    GraphicsRef<Pattern> fillPattern;
    GraphicsRef<Gradient> fillGradient;
    bool paintingDisabled { false };
};

// The focus ring and highlight members sit outside the state, so copying a state to or from the
// stack leaves them as they are.
class GraphicsContextPrivate {
public:
    GraphicsContextState state;
    std::vector<GraphicsContextState> stack;
    std::vector<IntRect> focusRingRects;
    bool textHighlight { false };
    int textHighlightFrom { 0 };
    int textHighlightTo { 0 };
};

} // namespace WebCore
