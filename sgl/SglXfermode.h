// Transfer modes: how a drawn colour combines with the pixel beneath it.
#pragma once

struct SglPorterDuff {
    enum Mode {
        kClear_Mode,
        kSrc_Mode,
        kDst_Mode,
        kSrcOver_Mode,
        kDstOver_Mode,
        kSrcIn_Mode,
        kDstIn_Mode,
        kSrcOut_Mode,
        kDstOut_Mode,
        kSrcATop_Mode,
        kDstATop_Mode,
        kXor_Mode,
        kDarken_Mode,
        kLighten_Mode,
        kModeCount
    };
};
