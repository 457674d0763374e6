// Path construction, transformation and iteration.
#include "sgl/SglPath.h"

#include <cmath>

// Stores a path as a list of verbs and a list of points, where a move or line owns one point, a
// quad two, a cubic three and a close none. Shapes and arcs are reduced to these verbs through the
// basic calls, and Iter walks both lists in step to hand the segments back. A contour has to begin
// with a move, so the drawing calls insert one on a fresh path or after a close. Bounds are
// cached, and whatever changes the points must mark them dirty.
void SglPath::reset()
{
    // The fill type is not touched, so it survives a reset.
    m_points.clear();
    m_verbs.clear();
    m_boundsDirty = true;
    m_needMoveTo = true;
    m_lastMoveTo = {};
}

bool SglPath::isEmpty() const
{
    return m_verbs.empty() || (m_verbs.size() == 1 && m_verbs[0] == kMove_Verb);
}

bool SglPath::getLastPt(SglPoint* last) const
{
    if (m_points.empty())
        return false;
    if (last)
        *last = m_points.back();
    return true;
}

const SglRect& SglPath::getBounds() const
{
    if (m_boundsDirty) {
        // Control points count too, so the bounds can be larger than the curve itself. This const
        // method writes the cache, so threads sharing a path need a lock.
        m_bounds.setBounds(m_points.data(), (int)m_points.size());
        m_boundsDirty = false;
    }
    return m_bounds;
}

void SglPath::moveTo(SglScalar x, SglScalar y)
{
    // A move after a move replaces it.
    if (!m_verbs.empty() && m_verbs.back() == kMove_Verb)
        m_points.back().set(x, y);
    else {
        m_verbs.push_back(kMove_Verb);
        m_points.push_back({ x, y });
    }
    // Kept for drawing that goes on after a close, which resumes at the contour's start.
    m_lastMoveTo.set(x, y);
    m_needMoveTo = false;
    m_boundsDirty = true;
}

// Gives the next segment a start point. After a contour that began at (1, 1) is closed, lineTo(5,
// 5) starts a new contour at (1, 1); a path without verbs starts at (0, 0).
void SglPath::injectMoveToIfNeeded()
{
    if (!m_needMoveTo)
        return;
    SglPoint p = m_lastMoveTo;
    if (m_verbs.empty())
        p.set(0, 0);
    moveTo(p.fX, p.fY);
}

void SglPath::lineTo(SglScalar x, SglScalar y)
{
    injectMoveToIfNeeded();
    m_verbs.push_back(kLine_Verb);
    m_points.push_back({ x, y });
    m_boundsDirty = true;
}

void SglPath::quadTo(SglScalar x1, SglScalar y1, SglScalar x2, SglScalar y2)
{
    injectMoveToIfNeeded();
    m_verbs.push_back(kQuad_Verb);
    m_points.push_back({ x1, y1 });
    m_points.push_back({ x2, y2 });
    m_boundsDirty = true;
}

void SglPath::cubicTo(SglScalar x1, SglScalar y1, SglScalar x2, SglScalar y2, SglScalar x3, SglScalar y3)
{
    injectMoveToIfNeeded();
    m_verbs.push_back(kCubic_Verb);
    m_points.push_back({ x1, y1 });
    m_points.push_back({ x2, y2 });
    m_points.push_back({ x3, y3 });
    m_boundsDirty = true;
}

// Adds the verb only after a segment, so a lone move or a second close in a row adds nothing.
void SglPath::close()
{
    if (!m_verbs.empty()) {
        uint8_t last = m_verbs.back();
        if (last == kLine_Verb || last == kQuad_Verb || last == kCubic_Verb)
            m_verbs.push_back(kClose_Verb);
    }
    m_needMoveTo = true;
}

void SglPath::addRect(const SglRect& r, Direction dir)
{
    moveTo(r.fLeft, r.fTop);
    if (dir == kCW_Direction) {
        lineTo(r.fRight, r.fTop);
        lineTo(r.fRight, r.fBottom);
        lineTo(r.fLeft, r.fBottom);
    } else {
        lineTo(r.fLeft, r.fBottom);
        lineTo(r.fRight, r.fBottom);
        lineTo(r.fRight, r.fTop);
    }
    close();
}

// Control point distance for a cubic quarter circle of radius 1.
static const double kQuarterArcCubic = 0.5522847498307936;

// Draws four cubics from the 3 o'clock point, with control points on the tangents. For a circle of
// radius 10 around (0, 0), the first clockwise one leaves (10, 0) and passes the controls (10,
// 5.52) and (5.52, 10) to reach (0, 10).
void SglPath::addOval(const SglRect& oval, Direction dir)
{
    double cx = oval.centerX(), cy = oval.centerY();
    double rx = oval.width() * 0.5, ry = oval.height() * 0.5;
    double kx = rx * kQuarterArcCubic, ky = ry * kQuarterArcCubic;
    auto f = [](double v) { return (SglScalar)v; };
    moveTo(f(cx + rx), f(cy));
    if (dir == kCW_Direction) {
        cubicTo(f(cx + rx), f(cy + ky), f(cx + kx), f(cy + ry), f(cx), f(cy + ry));
        cubicTo(f(cx - kx), f(cy + ry), f(cx - rx), f(cy + ky), f(cx - rx), f(cy));
        cubicTo(f(cx - rx), f(cy - ky), f(cx - kx), f(cy - ry), f(cx), f(cy - ry));
        cubicTo(f(cx + kx), f(cy - ry), f(cx + rx), f(cy - ky), f(cx + rx), f(cy));
    } else {
        cubicTo(f(cx + rx), f(cy - ky), f(cx + kx), f(cy - ry), f(cx), f(cy - ry));
        cubicTo(f(cx - kx), f(cy - ry), f(cx - rx), f(cy - ky), f(cx - rx), f(cy));
        cubicTo(f(cx - rx), f(cy + ky), f(cx - kx), f(cy + ry), f(cx), f(cy + ry));
        cubicTo(f(cx + kx), f(cy + ry), f(cx + rx), f(cy + ky), f(cx + rx), f(cy));
    }
    close();
}

void SglPath::addCircle(SglScalar x, SglScalar y, SglScalar radius, Direction dir)
{
    if (radius > 0)
        addOval(SglRect::MakeLTRB(x - radius, y - radius, x + radius, y + radius), dir);
}

void SglPath::addRoundRect(const SglRect& rect, SglScalar rx, SglScalar ry, Direction dir)
{
    SglScalar radii[8] = { rx, ry, rx, ry, rx, ry, rx, ry };
    addRoundRect(rect, radii, dir);
}

void SglPath::addRoundRect(const SglRect& rect, const SglScalar radii[8], Direction dir)
{
    if (rect.isEmpty())
        return;
    SglScalar r[8];
    // Limits each radius to half its side so that neighbouring corners cannot overlap: in a
    // rectangle of 100 by 40, the pair (30, 30) becomes (30, 20). Even entries are x radii, odd
    // ones y radii.
    for (int i = 0; i < 8; ++i)
        r[i] = std::fmax(0.0f, std::fmin(radii[i], (i & 1) ? rect.height() * 0.5f : rect.width() * 0.5f));
    SglScalar l = rect.fLeft, t = rect.fTop, rr = rect.fRight, b = rect.fBottom;
    // Corner ovals: top-left, top-right, bottom-right, bottom-left.
    SglRect tl = SglRect::MakeLTRB(l, t, l + 2 * r[0], t + 2 * r[1]);
    SglRect tr = SglRect::MakeLTRB(rr - 2 * r[2], t, rr, t + 2 * r[3]);
    SglRect br = SglRect::MakeLTRB(rr - 2 * r[4], b - 2 * r[5], rr, b);
    SglRect bl = SglRect::MakeLTRB(l, b - 2 * r[7], l + 2 * r[6], b);
    // With y pointing down, 270 degrees is the top of a corner oval, 0 the right, 90 the bottom
    // and 180 the left. Each arcTo first adds a line to its own start, where the edge before it
    // already ended, so the path holds lines of no or almost no length.
    if (dir == kCW_Direction) {
        moveTo(l + r[0], t);
        lineTo(rr - r[2], t);
        arcTo(tr, 270, 90, false);
        lineTo(rr, b - r[5]);
        arcTo(br, 0, 90, false);
        lineTo(l + r[6], b);
        arcTo(bl, 90, 90, false);
        lineTo(l, t + r[1]);
        arcTo(tl, 180, 90, false);
    } else {
        moveTo(l + r[0], t);
        arcTo(tl, 270, -90, false);
        lineTo(l, b - r[7]);
        arcTo(bl, 180, -90, false);
        lineTo(rr - r[4], b);
        arcTo(br, 90, -90, false);
        lineTo(rr, t + r[3]);
        arcTo(tr, 0, -90, false);
    }
    close();
}

// Appends the arc as equal cubics of at most a quarter turn each. The current point must already
// be at the arc's start, since only control and end points are added.
void SglPath::appendArcCubics(const SglRect& oval, double startRad, double sweepRad)
{
    double cx = oval.centerX(), cy = oval.centerY();
    double rx = oval.width() * 0.5, ry = oval.height() * 0.5;
    // A sweep of 200 degrees is 2.22 quarters and gives 3 pieces. The small subtraction keeps a
    // quarter turn that rounds to just over 1 from being split in two.
    int segments = (int)std::ceil(std::fabs(sweepRad) / (M_PI / 2) - 1e-9);
    if (segments < 1)
        segments = 1;
    double step = sweepRad / segments;
    // The control distance for a unit circle; a step of 90 degrees gives 0.5523, as in
    // kQuarterArcCubic. It takes the sign of the step, so negative sweeps need no case of their
    // own.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    double a = startRad;
    for (int i = 0; i < segments; ++i) {
        double c0 = std::cos(a), s0 = std::sin(a);
        double a1 = a + step;
        double c1 = std::cos(a1), s1 = std::sin(a1);
        cubicTo((SglScalar)(cx + rx * (c0 - k * s0)), (SglScalar)(cy + ry * (s0 + k * c0)), (SglScalar)(cx + rx * (c1 + k * s1)),
            (SglScalar)(cy + ry * (s1 - k * c1)), (SglScalar)(cx + rx * c1), (SglScalar)(cy + ry * s1));
        a = a1;
    }
}

void SglPath::arcTo(const SglRect& oval, SglScalar startAngle, SglScalar sweepAngle, bool forceMoveTo)
{
    if (oval.width() < 0 || oval.height() < 0)
        return;
    double start = startAngle * M_PI / 180.0;
    double sweep = sweepAngle * M_PI / 180.0;
    SglPoint first = { (SglScalar)(oval.centerX() + oval.width() * 0.5 * std::cos(start)),
        (SglScalar)(oval.centerY() + oval.height() * 0.5 * std::sin(start)) };
    if (forceMoveTo || m_verbs.empty())
        moveTo(first);
    else
        lineTo(first);
    // With no sweep, the path still gets the move or line to the start point.
    if (sweep == 0)
        return;
    appendArcCubics(oval, start, sweep);
}

void SglPath::addArc(const SglRect& oval, SglScalar startAngle, SglScalar sweepAngle)
{
    // A full turn or more becomes a closed oval that begins at 3 o'clock whatever startAngle is; a
    // smaller sweep stays an open contour.
    if (std::fabs(sweepAngle) >= 360) {
        addOval(oval, sweepAngle > 0 ? kCW_Direction : kCCW_Direction);
        return;
    }
    arcTo(oval, startAngle, sweepAngle, true);
}

void SglPath::arcTo(SglScalar x1, SglScalar y1, SglScalar x2, SglScalar y2, SglScalar radius)
{
    // Must come before getLastPt: an empty path has no point yet, and after a close the last
    // stored point is not where drawing resumes.
    injectMoveToIfNeeded();
    SglPoint p0;
    getLastPt(&p0);
    double d0x = x1 - p0.fX, d0y = y1 - p0.fY;
    double d1x = x2 - x1, d1y = y2 - y1;
    double len0 = std::hypot(d0x, d0y), len1 = std::hypot(d1x, d1y);
    // Without a radius or with a side of no length there is no corner to round, and the divisions
    // below would fail.
    if (radius <= 0 || len0 == 0 || len1 == 0) {
        lineTo(x1, y1);
        return;
    }
    d0x /= len0;
    d0y /= len0;
    d1x /= len1;
    d1y /= len1;
    // Positive when the path turns clockwise on screen, negative when it turns the other way; the
    // sign picks the centre's side and the sweep's direction.
    double cross = d0x * d1y - d0y * d1x;
    double dot = d0x * d1x + d0y * d1y;
    if (std::fabs(cross) < 1e-9) {
        // Collinear: the arc degenerates to the line to the corner.
        lineTo(x1, y1);
        return;
    }
    // Distance from the corner to each tangent point.
    double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, -dot)));
    // From (0, 0) with corner (10, 0), end (10, 10) and radius 4, the angle is 90 degrees and dist
    // is 4. The tangent points are then (6, 0) and (10, 4), and the centre is (6, 4).
    double dist = radius / std::tan(angle / 2);
    double t0x = x1 - d0x * dist, t0y = y1 - d0y * dist;
    double t1x = x1 + d1x * dist, t1y = y1 + d1y * dist;
    // The centre lies on the inner side of the corner.
    double nx = cross > 0 ? -d0y : d0y, ny = cross > 0 ? d0x : -d0x;
    double cx = t0x + nx * radius, cy = t0y + ny * radius;
    double startRad = std::atan2(t0y - cy, t0x - cx);
    double endRad = std::atan2(t1y - cy, t1x - cx);
    double sweep = endRad - startRad;
    // The difference of two atan2 results can go the long way round: 170 to -100 degrees gives
    // -270, which a clockwise turn corrects to 90.
    if (cross > 0 && sweep < 0)
        sweep += 2 * M_PI;
    if (cross < 0 && sweep > 0)
        sweep -= 2 * M_PI;
    lineTo((SglScalar)t0x, (SglScalar)t0y);
    SglRect oval = SglRect::MakeLTRB((SglScalar)(cx - radius), (SglScalar)(cy - radius), (SglScalar)(cx + radius), (SglScalar)(cy + radius));
    appendArcCubics(oval, startRad, sweep);
}

void SglPath::addPath(const SglPath& src, SglScalar dx, SglScalar dy)
{
    SglMatrix m;
    m.setTranslate(dx, dy);
    addPath(src, m);
}

void SglPath::addPath(const SglPath& src, const SglMatrix& matrix)
{
    // Walking a transformed copy lets a path be added to itself, since the calls below grow only
    // this path's lists.
    SglPath copy;
    src.transform(matrix, &copy);
    Iter iter(copy);
    SglPoint pts[4];
    for (Verb verb = iter.next(pts); verb != kDone_Verb; verb = iter.next(pts)) {
        switch (verb) {
        case kMove_Verb:
            moveTo(pts[0]);
            break;
        case kLine_Verb:
            // Iter puts the segment's start in pts[0]; it is the current point already, so only
            // the later points are passed on.
            lineTo(pts[1]);
            break;
        case kQuad_Verb:
            quadTo(pts[1].fX, pts[1].fY, pts[2].fX, pts[2].fY);
            break;
        case kCubic_Verb:
            cubicTo(pts[1].fX, pts[1].fY, pts[2].fX, pts[2].fY, pts[3].fX, pts[3].fY);
            break;
        case kClose_Verb:
            close();
            break;
        default:
            break;
        }
    }
}

void SglPath::offset(SglScalar dx, SglScalar dy, SglPath* dst) const
{
    SglMatrix m;
    m.setTranslate(dx, dy);
    transform(m, dst ? dst : const_cast<SglPath*>(this));
}

void SglPath::transform(const SglMatrix& matrix, SglPath* dst) const
{
    // A null dst means in place, with the const cast away, so the path itself must not have been
    // declared const.
    if (!dst)
        dst = const_cast<SglPath*>(this);
    if (dst != this)
        *dst = *this;
    matrix.mapPoints(dst->m_points.data(), (int)dst->m_points.size());
    // The contour start is mapped along with the points; otherwise a segment added after a close
    // would begin at the old position.
    SglPoint move = m_lastMoveTo;
    matrix.mapPoints(&move, 1);
    dst->m_lastMoveTo = move;
    dst->m_boundsDirty = true;
}

void SglPath::swap(SglPath& other)
{
    std::swap(*this, other);
}

// Keeps a reference, so the path must outlive the iterator and stay unchanged during the walk.
SglPath::Iter::Iter(const SglPath& path, bool forceClose)
    : m_path(path)
    , m_forceClose(forceClose)
{
}

SglPath::Verb SglPath::Iter::next(SglPoint pts[4])
{
    if (m_verb >= m_path.m_verbs.size()) {
        if (m_forceClose && m_needClose) {
            m_needClose = false;
            return kClose_Verb;
        }
        return kDone_Verb;
    }
    Verb verb = (Verb)m_path.m_verbs[m_verb];
    // Reports the missing close without advancing, so the next call delivers this move. With
    // forceClose, the verbs move, line, move come out as move, line, close, move.
    if (verb == kMove_Verb && m_forceClose && m_needClose) {
        m_needClose = false;
        return kClose_Verb;
    }
    ++m_verb;
    const SglPoint* p = m_path.m_points.data() + m_point;
    switch (verb) {
    case kMove_Verb:
        pts[0] = p[0];
        m_moveTo = m_last = p[0];
        ++m_point;
        break;
    case kLine_Verb:
        pts[0] = m_last;
        pts[1] = p[0];
        m_last = p[0];
        ++m_point;
        m_needClose = true;
        break;
    case kQuad_Verb:
        pts[0] = m_last;
        pts[1] = p[0];
        pts[2] = p[1];
        m_last = p[1];
        m_point += 2;
        m_needClose = true;
        break;
    case kCubic_Verb:
        pts[0] = m_last;
        pts[1] = p[0];
        pts[2] = p[1];
        pts[3] = p[2];
        m_last = p[2];
        m_point += 3;
        m_needClose = true;
        break;
    case kClose_Verb:
        // A close leaves pts untouched; a caller that needs the closing edge must remember the
        // contour's first point.
        m_last = m_moveTo;
        m_needClose = false;
        break;
    default:
        break;
    }
    return verb;
}
