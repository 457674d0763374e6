// 3x3 matrix of single-precision values with a cached type mask.
#pragma once

#include "sgl/SglTypes.h"

class SglMatrix {
public:
    enum Index { kMScaleX,
        kMSkewX,
        kMTransX,
        kMSkewY,
        kMScaleY,
        kMTransY,
        kMPersp0,
        kMPersp1,
        kMPersp2 };
    enum TypeMask { kIdentity_Mask = 0,
        kTranslate_Mask = 1,
        kScale_Mask = 2,
        kAffine_Mask = 4,
        kPerspective_Mask = 8 };

    SglMatrix() { reset(); }

    void reset();
    void setIdentity() { reset(); }
    bool isIdentity() const { return type() == kIdentity_Mask; }
    unsigned type() const;
    // True when the matrix maps axis-aligned rectangles to axis-aligned rectangles.
    bool rectStaysRect() const;

    SglScalar get(int index) const { return m_mat[index]; }
    SglScalar operator[](int index) const { return m_mat[index]; }
    void set(int index, SglScalar v)
    {
        m_mat[index] = v;
        m_typeDirty = true;
    }
    SglScalar getScaleX() const { return m_mat[kMScaleX]; }
    SglScalar getScaleY() const { return m_mat[kMScaleY]; }
    SglScalar getSkewX() const { return m_mat[kMSkewX]; }
    SglScalar getSkewY() const { return m_mat[kMSkewY]; }
    SglScalar getTranslateX() const { return m_mat[kMTransX]; }
    SglScalar getTranslateY() const { return m_mat[kMTransY]; }
    void setAll(SglScalar sx, SglScalar kx, SglScalar tx, SglScalar ky, SglScalar sy, SglScalar ty, SglScalar p0, SglScalar p1, SglScalar p2);

    void setTranslate(SglScalar dx, SglScalar dy);
    void setScale(SglScalar sx, SglScalar sy);
    void setScale(SglScalar sx, SglScalar sy, SglScalar px, SglScalar py);
    void setRotate(SglScalar degrees);
    void setRotate(SglScalar degrees, SglScalar px, SglScalar py);
    void setSkew(SglScalar kx, SglScalar ky);
    void setConcat(const SglMatrix& a, const SglMatrix& b);

    // this = this * other (other applies first).
    void preTranslate(SglScalar dx, SglScalar dy);
    void preScale(SglScalar sx, SglScalar sy);
    void preRotate(SglScalar degrees);
    void preSkew(SglScalar kx, SglScalar ky);
    void preConcat(const SglMatrix& other);
    // this = other * this (other applies last).
    void postTranslate(SglScalar dx, SglScalar dy);
    void postScale(SglScalar sx, SglScalar sy);
    void postRotate(SglScalar degrees);
    void postConcat(const SglMatrix& other);

    // Writes the inverse into inverse and returns true; false (inverse untouched) when singular.
    bool invert(SglMatrix* inverse) const;

    void mapXY(SglScalar x, SglScalar y, SglPoint* result) const;
    void mapPoints(SglPoint dst[], const SglPoint src[], int count) const;
    void mapPoints(SglPoint pts[], int count) const { mapPoints(pts, pts, count); }
    void mapVectors(SglPoint dst[], const SglPoint src[], int count) const;
    // dst = bounds of the four mapped corners; returns whether the result is still that rectangle.
    bool mapRect(SglRect* dst, const SglRect& src) const;
    bool mapRect(SglRect* rect) const { return mapRect(rect, *rect); }

    bool operator==(const SglMatrix& o) const;
    bool operator!=(const SglMatrix& o) const { return !(*this == o); }

private:
    SglScalar m_mat[9];
    mutable unsigned m_type { 0 };
    mutable bool m_typeDirty { false };
};
