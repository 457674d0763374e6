/*
 * Defines the enumerations shared by drawing code for compositing, strokes, fills, color sources,
 * image scaling and text modes. Apart from the text mode bits, the values in each are
 * alternatives.
 */
#pragma once

namespace WebCore {

enum CompositeOperator {
    CompositeClear,
    CompositeCopy,
    CompositeSourceOver,
    CompositeSourceIn,
    CompositeSourceOut,
    CompositeSourceAtop,
    CompositeDestinationOver,
    CompositeDestinationIn,
    CompositeDestinationOut,
    CompositeDestinationAtop,
    CompositeXOR,
    CompositePlusDarker,
    CompositeHighlight,
    CompositePlusLighter
};

enum LineCap { ButtCap,
    RoundCap,
    SquareCap };
enum LineJoin { MiterJoin,
    RoundJoin,
    BevelJoin };
enum StrokeStyle { NoStroke,
    SolidStroke,
    DottedStroke,
    DashedStroke };
// For two nested loops drawn in the same direction, the center has winding number 2: inside by the
// nonzero rule, outside by the even-odd rule.
enum WindRule { RULE_NONZERO = 0,
    RULE_EVENODD = 1 };
enum ColorSpace { SolidColorSpace,
    PatternColorSpace,
    GradientColorSpace };
enum InterpolationQuality { InterpolationDefault,
    InterpolationNone,
    InterpolationLow,
    InterpolationMedium,
    InterpolationHigh };

// Text drawing mode bits.
enum { cTextInvisible = 0,
    // Bits to be joined with |: fill and stroke together give 3. Invisible is 0, so it needs a
    // comparison, not a mask test.
    cTextFill = 1,
    cTextStroke = 2,
    cTextClip = 4 };

} // namespace WebCore
