// 3x3 matrix operations.
#include "sgl/SglMatrix.h"

#include <cmath>
#include <cstring>

// Builds, combines, inverts and applies 3x3 transforms stored row by row, with points treated as
// columns, so in a product the right-hand matrix acts first. The setters go through setAll, and
// the pre and post methods build a small matrix and pass it to setConcat. Writes to the values
// mark the cached type mask stale, and type() works it out again on demand for rectStaysRect and
// the mapping methods.
void SglMatrix::reset()
{
    setAll(1, 0, 0, 0, 1, 0, 0, 0, 1);
    // setAll has just marked the mask stale, so the known answer has to be stored after it.
    m_type = kIdentity_Mask;
    m_typeDirty = false;
}

void SglMatrix::setAll(SglScalar sx, SglScalar kx, SglScalar tx, SglScalar ky, SglScalar sy, SglScalar ty, SglScalar p0, SglScalar p1, SglScalar p2)
{
    m_mat[kMScaleX] = sx;
    m_mat[kMSkewX] = kx;
    m_mat[kMTransX] = tx;
    m_mat[kMSkewY] = ky;
    m_mat[kMScaleY] = sy;
    m_mat[kMTransY] = ty;
    m_mat[kMPersp0] = p0;
    m_mat[kMPersp1] = p1;
    m_mat[kMPersp2] = p2;
    m_typeDirty = true;
}

// Bits combine: a 90-degree rotation has scales 0 and skews -1 and 1, so it reports scale and
// affine, 2 | 4 = 6. Being a cache, m_type can be written even from this const method.
unsigned SglMatrix::type() const
{
    if (!m_typeDirty)
        return m_type;
    unsigned t = 0;
    if (m_mat[kMPersp0] != 0 || m_mat[kMPersp1] != 0 || m_mat[kMPersp2] != 1)
        t |= kPerspective_Mask;
    if (m_mat[kMTransX] != 0 || m_mat[kMTransY] != 0)
        t |= kTranslate_Mask;
    if (m_mat[kMScaleX] != 1 || m_mat[kMScaleY] != 1)
        t |= kScale_Mask;
    if (m_mat[kMSkewX] != 0 || m_mat[kMSkewY] != 0)
        t |= kAffine_Mask;
    m_type = t;
    m_typeDirty = false;
    return t;
}

bool SglMatrix::rectStaysRect() const
{
    unsigned t = type();
    if (t & kPerspective_Mask)
        return false;
    // A zero scale would flatten the rectangle to a line or point, so it does not count.
    if (!(t & kAffine_Mask))
        return m_mat[kMScaleX] != 0 && m_mat[kMScaleY] != 0;
    // A 90-degree rotation keeps rectangles too.
    return m_mat[kMScaleX] == 0 && m_mat[kMScaleY] == 0 && m_mat[kMSkewX] != 0 && m_mat[kMSkewY] != 0;
}

void SglMatrix::setTranslate(SglScalar dx, SglScalar dy) { setAll(1, 0, dx, 0, 1, dy, 0, 0, 1); }

void SglMatrix::setScale(SglScalar sx, SglScalar sy) { setAll(sx, 0, 0, 0, sy, 0, 0, 0, 1); }

void SglMatrix::setScale(SglScalar sx, SglScalar sy, SglScalar px, SglScalar py)
{
    // The translation keeps the pivot fixed: with sx 2 and px 10 it is 10 - 20 = -10, so x 10 maps
    // to 20 - 10 = 10.
    setAll(sx, 0, px - sx * px, 0, sy, py - sy * py, 0, 0, 1);
}

// Without the snapping, cos of 90 degrees would be about 6e-17 and the exact zero tests in
// rectStaysRect would fail.
static void sinCosDegrees(SglScalar degrees, SglScalar* s, SglScalar* c)
{
    double rad = degrees * M_PI / 180.0;
    double sv = std::sin(rad), cv = std::cos(rad);
    // Snap tiny values so that quarter turns stay exact.
    if (std::fabs(sv) < 1e-7)
        sv = 0;
    if (std::fabs(cv) < 1e-7)
        cv = 0;
    *s = (SglScalar)sv;
    *c = (SglScalar)cv;
}

void SglMatrix::setRotate(SglScalar degrees)
{
    SglScalar s, c;
    sinCosDegrees(degrees, &s, &c);
    // A positive angle takes the x axis towards the y axis: at 90 degrees (1, 0) maps to (0, 1).
    setAll(c, -s, 0, s, c, 0, 0, 0, 1);
}

void SglMatrix::setRotate(SglScalar degrees, SglScalar px, SglScalar py)
{
    SglScalar s, c;
    sinCosDegrees(degrees, &s, &c);
    // Same as moving the pivot to the origin, rotating and moving back. For 90 degrees about (10,
    // 0) the translation is (10, -10), and (10, 0) maps to itself.
    setAll(c, -s, px - c * px + s * py, s, c, py - s * px - c * py, 0, 0, 1);
}

void SglMatrix::setSkew(SglScalar kx, SglScalar ky) { setAll(1, kx, 0, ky, 1, 0, 0, 0, 1); }

void SglMatrix::setConcat(const SglMatrix& a, const SglMatrix& b)
{
    // The product is built aside because a or b may be this very matrix, as in preConcat and
    // postConcat.
    SglScalar r[9];
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            double v = 0;
            for (int k = 0; k < 3; ++k)
                v += (double)a.m_mat[row * 3 + k] * b.m_mat[k * 3 + col];
            r[row * 3 + col] = (SglScalar)v;
        }
    }
    std::memcpy(m_mat, r, sizeof(r));
    m_typeDirty = true;
}

// The offset passes through the existing transform: on a scale of 2, moving by 5 adds 10 to the
// translation, where postTranslate adds 5.
void SglMatrix::preTranslate(SglScalar dx, SglScalar dy)
{
    SglMatrix m;
    m.setTranslate(dx, dy);
    preConcat(m);
}

void SglMatrix::preScale(SglScalar sx, SglScalar sy)
{
    SglMatrix m;
    m.setScale(sx, sy);
    preConcat(m);
}

void SglMatrix::preRotate(SglScalar degrees)
{
    SglMatrix m;
    m.setRotate(degrees);
    preConcat(m);
}

void SglMatrix::preSkew(SglScalar kx, SglScalar ky)
{
    SglMatrix m;
    m.setSkew(kx, ky);
    preConcat(m);
}

void SglMatrix::preConcat(const SglMatrix& other) { setConcat(*this, other); }

void SglMatrix::postTranslate(SglScalar dx, SglScalar dy)
{
    SglMatrix m;
    m.setTranslate(dx, dy);
    postConcat(m);
}

void SglMatrix::postScale(SglScalar sx, SglScalar sy)
{
    SglMatrix m;
    m.setScale(sx, sy);
    postConcat(m);
}

void SglMatrix::postRotate(SglScalar degrees)
{
    SglMatrix m;
    m.setRotate(degrees);
    postConcat(m);
}

void SglMatrix::postConcat(const SglMatrix& other) { setConcat(other, *this); }

// Divides the matrix of cofactors, transposed, by the determinant, working in double to limit
// rounding.
bool SglMatrix::invert(SglMatrix* inverse) const
{
    const SglScalar* m = m_mat;
    double det = (double)m[0] * ((double)m[4] * m[8] - (double)m[5] * m[7]) - (double)m[1] * ((double)m[3] * m[8] - (double)m[5] * m[6])
        + (double)m[2] * ((double)m[3] * m[7] - (double)m[4] * m[6]);
    // The limit is absolute, so a uniform scale of 1e-7, with determinant 1e-14, counts as
    // singular. NaN passes the first comparison and is caught by isfinite.
    if (std::fabs(det) < 1e-12 || !std::isfinite(det))
        return false;
    double id = 1.0 / det;
    SglScalar r[9];
    r[0] = (SglScalar)(((double)m[4] * m[8] - (double)m[5] * m[7]) * id);
    r[1] = (SglScalar)(((double)m[2] * m[7] - (double)m[1] * m[8]) * id);
    r[2] = (SglScalar)(((double)m[1] * m[5] - (double)m[2] * m[4]) * id);
    r[3] = (SglScalar)(((double)m[5] * m[6] - (double)m[3] * m[8]) * id);
    r[4] = (SglScalar)(((double)m[0] * m[8] - (double)m[2] * m[6]) * id);
    r[5] = (SglScalar)(((double)m[2] * m[3] - (double)m[0] * m[5]) * id);
    r[6] = (SglScalar)(((double)m[3] * m[7] - (double)m[4] * m[6]) * id);
    r[7] = (SglScalar)(((double)m[1] * m[6] - (double)m[0] * m[7]) * id);
    r[8] = (SglScalar)(((double)m[0] * m[4] - (double)m[1] * m[3]) * id);
    // Copied at the end, so inverse may be the matrix being inverted.
    std::memcpy(inverse->m_mat, r, sizeof(r));
    inverse->m_typeDirty = true;
    return true;
}

void SglMatrix::mapXY(SglScalar x, SglScalar y, SglPoint* result) const
{
    SglPoint p = SglPoint::Make(x, y);
    mapPoints(result, &p, 1);
}

void SglMatrix::mapPoints(SglPoint dst[], const SglPoint src[], int count) const
{
    const SglScalar* m = m_mat;
    bool persp = type() & kPerspective_Mask;
    for (int i = 0; i < count; ++i) {
        // Both coordinates are read before the write, so dst may equal src; arrays that overlap at
        // an offset may not work.
        double x = src[i].fX, y = src[i].fY;
        double nx = m[0] * x + m[1] * y + m[2];
        double ny = m[3] * x + m[4] * y + m[5];
        if (persp) {
            double w = m[6] * x + m[7] * y + m[8];
            // A point with w of 0 has no finite image; it is left undivided.
            if (w != 0) {
                nx /= w;
                ny /= w;
            }
        }
        dst[i].set((SglScalar)nx, (SglScalar)ny);
    }
}

// Vectors are directions, so translation and perspective are left out: under a pure translation
// (1, 0) stays (1, 0).
void SglMatrix::mapVectors(SglPoint dst[], const SglPoint src[], int count) const
{
    for (int i = 0; i < count; ++i) {
        double x = src[i].fX, y = src[i].fY;
        dst[i].set((SglScalar)(m_mat[0] * x + m_mat[1] * y), (SglScalar)(m_mat[3] * x + m_mat[4] * y));
    }
}

bool SglMatrix::mapRect(SglRect* dst, const SglRect& src) const
{
    // The corners are copied out before dst is written, so dst may refer to src. After a 45-degree
    // turn the bounds are larger than the mapped shape, and the result is false.
    SglPoint quad[4] = { { src.fLeft, src.fTop }, { src.fRight, src.fTop }, { src.fRight, src.fBottom }, { src.fLeft, src.fBottom } };
    mapPoints(quad, 4);
    dst->setBounds(quad, 4);
    return rectStaysRect();
}

// Compares values alone, since the cached mask may be stale in either matrix. A matrix holding NaN
// is not equal even to itself.
bool SglMatrix::operator==(const SglMatrix& o) const
{
    for (int i = 0; i < 9; ++i) {
        if (m_mat[i] != o.m_mat[i])
            return false;
    }
    return true;
}
