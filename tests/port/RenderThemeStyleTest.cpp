// The render theme's style adjustments of menu lists and menu-list buttons: the padding that
// holds the arrow box on the inline-end side and the minimum height.
#include "port/platform/graphics/Sgl/RenderThemeSgl.h"

#include <gtest/gtest.h>

using namespace WebCore;

namespace {

TEST(RenderThemeStyle, MenuListsArePaddedOnTheirInlineEndSide)
{
    struct Case {
        const char* name;
        bool button;
        bool rightToLeft;
        int fontSize;
        int padding[4];
        int minHeight;
    } cases[] = {
        { "menu list", false, false, 13, { 2, 22, 2, 2 }, 13 },
        { "menu list, small font", false, true, 9, { 2, 2, 2, 22 }, 12 },
        { "button", true, false, 13, { 2, 24, 2, 4 }, 13 },
        { "button, right to left", true, true, 20, { 2, 4, 2, 24 }, 20 },
    };
    RenderThemeSgl theme;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlStyle style;
        style.fontSize = c.fontSize;
        style.rightToLeft = c.rightToLeft;
        style.height = 40;
        c.button ? theme.adjustMenuListButtonStyle(style) : theme.adjustMenuListStyle(style);
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(c.padding[side], style.padding[side]) << side;
        EXPECT_EQ(-1, style.height);
        EXPECT_EQ(c.minHeight, style.minHeight);
        EXPECT_TRUE(style.whiteSpacePre);
    }
    // A fixed side of zero is left alone.
    ControlStyle zero;
    zero.width = 0;
    theme.adjustMenuListButtonStyle(zero);
    EXPECT_EQ(0, zero.padding[ControlStyle::Right]);
    EXPECT_FALSE(zero.whiteSpacePre);
}

} // namespace
