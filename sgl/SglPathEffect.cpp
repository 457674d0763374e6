// Dash and corner path effects.
#include "sgl/SglPathEffect.h"

#include <cmath>

// Rewrites a path as dashes or with rounded corners, reading the source through SglPath::Iter and
// building the result in dst. The dash effect cuts lines one by one and can also hand out its
// pattern through asDash. The corner effect gathers a contour and emits it at a close, at the next
// move or at the end. Both return false with dst untouched when their settings have no effect, and
// dst must not be the source, as it is reset before the walk.
SglDashPathEffect::SglDashPathEffect(const SglScalar intervals[], int count, SglScalar phase)
    : m_intervals(intervals, intervals + (count > 0 ? count & ~1 : 0))
    , m_phase(phase)
{
}

bool SglDashPathEffect::asDash(DashInfo* info) const
{
    // The constructor drops an odd last interval, so 3 become 2 and a single one leaves the list
    // empty.
    if (m_intervals.empty())
        return false;
    // Points into this effect's own list, so it is valid only while the effect lives.
    info->intervals = m_intervals.data();
    info->count = (int)m_intervals.size();
    info->phase = m_phase;
    return true;
}

bool SglDashPathEffect::filterPath(SglPath* dst, const SglPath& src, SglScalar*) const
{
    // Dashes only straight segments here (curves keep their shape); the canvas's stroker
    // applies dashes to every segment through asDash.
    SglScalar total = 0;
    for (SglScalar v : m_intervals)
        total += v;
    // A pattern of no length would never move pos forward in the loop below.
    if (total <= 0)
        return false;
    dst->reset();
    SglPath::Iter iter(src);
    SglPoint pts[4];
    for (SglPath::Verb verb = iter.next(pts); verb != SglPath::kDone_Verb; verb = iter.next(pts)) {
        if (verb != SglPath::kLine_Verb)
            continue;
        double len = std::hypot(pts[1].fX - pts[0].fX, pts[1].fY - pts[0].fY);
        if (len <= 0)
            continue;
        double ux = (pts[1].fX - pts[0].fX) / len, uy = (pts[1].fY - pts[0].fY) / len;
        // Each line starts the pattern afresh, shifted back by the phase. With intervals 10 and 5,
        // phase 12 and a line of 20, pos takes -12, -2, 3, 13 and 18, which draws 3 to 13 and 18
        // to 20.
        double pos = -std::fmod(m_phase, total);
        size_t index = 0;
        while (pos < len) {
            double seg = m_intervals[index];
            double a = std::fmax(pos, 0.0), b = std::fmin(pos + seg, len);
            if (!(index & 1) && b > a) {
                dst->moveTo((SglScalar)(pts[0].fX + ux * a), (SglScalar)(pts[0].fY + uy * a));
                dst->lineTo((SglScalar)(pts[0].fX + ux * b), (SglScalar)(pts[0].fY + uy * b));
            }
            pos += seg;
            index = (index + 1) % m_intervals.size();
        }
    }
    return true;
}

SglCornerPathEffect::SglCornerPathEffect(SglScalar radius)
    : m_radius(radius)
{
}

// Goes the given distance along the edge but at most half-way, so the cuts from both ends can meet
// but not cross. At distance 10, an edge of 30 is cut at 10 and an edge of 12 at 6.
static SglPoint towards(const SglPoint& from, const SglPoint& to, double distance)
{
    double len = std::hypot(to.fX - from.fX, to.fY - from.fY);
    if (len <= 0)
        return from;
    double t = std::fmin(distance / len, 0.5);
    return { (SglScalar)(from.fX + (to.fX - from.fX) * t), (SglScalar)(from.fY + (to.fY - from.fY) * t) };
}

bool SglCornerPathEffect::filterPath(SglPath* dst, const SglPath& src, SglScalar*) const
{
    if (m_radius <= 0)
        return false;
    dst->reset();
    // Collect each contour's points; contours made of lines get their corners rounded, curves
    // are copied unchanged.
    SglPath::Iter iter(src);
    SglPoint pts[4];
    std::vector<SglPoint> poly;
    bool closed = false;
    bool onlyLines = true;
    SglPath contour;
    auto flush = [&]() {
        if (!onlyLines) {
            dst->addPath(contour);
            poly.clear();
            onlyLines = true;
            return;
        }
        // This also makes the flush at the first move, or at a move after a close, do nothing.
        if (poly.size() < 2) {
            poly.clear();
            return;
        }
        // A contour drawn back to its start before the close would otherwise have that corner
        // twice.
        if (closed && poly.size() > 2 && poly.front() == poly.back())
            poly.pop_back();
        size_t n = poly.size();
        if (closed && n >= 3) {
            // Begins past corner 0, so the last turn of the loop, where i is n, rounds that corner
            // and ends here again.
            SglPoint start = towards(poly[0], poly[1], m_radius);
            dst->moveTo(start);
            for (size_t i = 1; i <= n; ++i) {
                const SglPoint& corner = poly[i % n];
                dst->lineTo(towards(corner, poly[i - 1], m_radius));
                SglPoint out = towards(corner, poly[(i + 1) % n], m_radius);
                dst->quadTo(corner.fX, corner.fY, out.fX, out.fY);
            }
            dst->close();
        } else {
            // An open contour keeps its two ends; only the points between them are rounded.
            dst->moveTo(poly[0]);
            for (size_t i = 1; i + 1 < n; ++i) {
                dst->lineTo(towards(poly[i], poly[i - 1], m_radius));
                SglPoint out = towards(poly[i], poly[i + 1], m_radius);
                dst->quadTo(poly[i].fX, poly[i].fY, out.fX, out.fY);
            }
            dst->lineTo(poly[n - 1]);
        }
        poly.clear();
    };
    for (SglPath::Verb verb = iter.next(pts); verb != SglPath::kDone_Verb; verb = iter.next(pts)) {
        switch (verb) {
        case SglPath::kMove_Verb:
            // The move ends the contour before it, so flush has to run before the new point is
            // stored.
            flush();
            closed = false;
            poly.push_back(pts[0]);
            contour.reset();
            contour.moveTo(pts[0]);
            break;
        case SglPath::kLine_Verb:
            poly.push_back(pts[1]);
            contour.lineTo(pts[1]);
            break;
        case SglPath::kQuad_Verb:
            onlyLines = false;
            contour.quadTo(pts[1].fX, pts[1].fY, pts[2].fX, pts[2].fY);
            break;
        case SglPath::kCubic_Verb:
            onlyLines = false;
            contour.cubicTo(pts[1].fX, pts[1].fY, pts[2].fX, pts[2].fY, pts[3].fX, pts[3].fY);
            break;
        case SglPath::kClose_Verb:
            closed = true;
            contour.close();
            flush();
            break;
        default:
            break;
        }
    }
    // A last contour without a close has no later verb to emit it.
    flush();
    dst->setFillType(src.getFillType());
    return true;
}
