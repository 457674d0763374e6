// Path effects: turn the geometry of a path into other geometry before it is drawn.
#pragma once

#include "sgl/SglPath.h"

#include <vector>

class SglPathEffect : public SglRefCnt {
public:
    // Writes the changed path into dst; false leaves the source to be drawn as it is.
    virtual bool filterPath(SglPath* dst, const SglPath& src, SglScalar* width) const = 0;

    struct DashInfo {
        const SglScalar* intervals;
        int count;
        SglScalar phase;
    };
    // Dash effects are applied by the stroker itself; they describe themselves here.
    virtual bool asDash(DashInfo*) const { return false; }
};

// Dashes: intervals alternate on and off lengths (an even count), starting phase into them.
class SglDashPathEffect : public SglPathEffect {
public:
    SglDashPathEffect(const SglScalar intervals[], int count, SglScalar phase);
    bool filterPath(SglPath* dst, const SglPath& src, SglScalar* width) const override;
    bool asDash(DashInfo*) const override;

private:
    std::vector<SglScalar> m_intervals;
    SglScalar m_phase;
};

// Rounds every corner between straight segments with a curve of the given radius.
class SglCornerPathEffect : public SglPathEffect {
public:
    explicit SglCornerPathEffect(SglScalar radius);
    bool filterPath(SglPath* dst, const SglPath& src, SglScalar* width) const override;
    SglScalar radius() const { return m_radius; }

private:
    SglScalar m_radius;
};
