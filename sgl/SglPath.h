// Paths: contours of lines, quadratic and cubic curves with a fill type.
#pragma once

#include "sgl/SglMatrix.h"

#include <vector>

class SglPath {
public:
    enum FillType { kWinding_FillType,
        kEvenOdd_FillType,
        kInverseWinding_FillType,
        kInverseEvenOdd_FillType };
    enum Direction { kCW_Direction,
        kCCW_Direction };
    enum Verb { kMove_Verb,
        kLine_Verb,
        kQuad_Verb,
        kCubic_Verb,
        kClose_Verb,
        kDone_Verb };

    SglPath() = default;

    FillType getFillType() const { return m_fillType; }
    void setFillType(FillType type) { m_fillType = type; }
    bool isInverseFillType() const { return m_fillType >= kInverseWinding_FillType; }
    void toggleInverseFillType() { m_fillType = (FillType)(m_fillType ^ 2); }

    void reset();
    void rewind() { reset(); }
    // True when the path has no verbs (or only a move).
    bool isEmpty() const;
    int countPoints() const { return (int)m_points.size(); }
    int countVerbs() const { return (int)m_verbs.size(); }
    SglPoint getPoint(int index) const { return m_points[index]; }
    bool getLastPt(SglPoint* last) const;
    // Bounds of the points (empty for a path without points).
    const SglRect& getBounds() const;

    void moveTo(SglScalar x, SglScalar y);
    void moveTo(const SglPoint& p) { moveTo(p.fX, p.fY); }
    void lineTo(SglScalar x, SglScalar y);
    void lineTo(const SglPoint& p) { lineTo(p.fX, p.fY); }
    void quadTo(SglScalar x1, SglScalar y1, SglScalar x2, SglScalar y2);
    void cubicTo(SglScalar x1, SglScalar y1, SglScalar x2, SglScalar y2, SglScalar x3, SglScalar y3);
    void close();

    void addRect(const SglRect&, Direction = kCW_Direction);
    void addOval(const SglRect&, Direction = kCW_Direction);
    void addCircle(SglScalar x, SglScalar y, SglScalar radius, Direction = kCW_Direction);
    void addRoundRect(const SglRect&, SglScalar rx, SglScalar ry, Direction = kCW_Direction);
    // Corner radii as (x, y) pairs: top-left, top-right, bottom-right, bottom-left.
    void addRoundRect(const SglRect&, const SglScalar radii[8], Direction = kCW_Direction);
    // Appends an arc of the oval, angles in degrees (0 = 3 o'clock, positive = clockwise on
    // screen). It starts a new contour when forceMoveTo is set or there is none, else it is
    // joined to the current contour by a line.
    void arcTo(const SglRect& oval, SglScalar startAngle, SglScalar sweepAngle, bool forceMoveTo);
    void addArc(const SglRect& oval, SglScalar startAngle, SglScalar sweepAngle);
    // The arc of the given radius tangent to the line from the last point to (x1, y1) and to
    // the line from (x1, y1) to (x2, y2).
    void arcTo(SglScalar x1, SglScalar y1, SglScalar x2, SglScalar y2, SglScalar radius);
    void addPath(const SglPath&, SglScalar dx = 0, SglScalar dy = 0);
    void addPath(const SglPath&, const SglMatrix&);

    void offset(SglScalar dx, SglScalar dy, SglPath* dst = nullptr) const;
    void transform(const SglMatrix&, SglPath* dst = nullptr) const;
    void transform(const SglMatrix& matrix) { transform(matrix, this); }

    void swap(SglPath&);

    // Walks the path verb by verb. Lines, quads and cubics report their start point first.
    class Iter {
    public:
        Iter(const SglPath&, bool forceClose = false);
        // Writes up to 4 points: 1 for a move, 2 for a line, 3 for a quad, 4 for a cubic.
        Verb next(SglPoint pts[4]);

    private:
        const SglPath& m_path;
        size_t m_verb { 0 };
        size_t m_point { 0 };
        SglPoint m_moveTo {};
        SglPoint m_last {};
        bool m_forceClose;
        bool m_needClose { false };
    };

    const std::vector<uint8_t>& verbs() const { return m_verbs; }
    const std::vector<SglPoint>& points() const { return m_points; }

private:
    void injectMoveToIfNeeded();
    void appendArcCubics(const SglRect& oval, double startRad, double sweepRad);

    std::vector<SglPoint> m_points;
    std::vector<uint8_t> m_verbs;
    FillType m_fillType { kWinding_FillType };
    mutable SglRect m_bounds {};
    mutable bool m_boundsDirty { true };
    SglPoint m_lastMoveTo {};
    bool m_needMoveTo { true };
};
