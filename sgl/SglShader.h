// Shaders: the colour source of a paint (bitmaps, linear and two-point radial gradients).
#pragma once

#include "sgl/SglBitmap.h"
#include "sgl/SglMatrix.h"

#include <vector>

union pixman_image;

class SglShader : public SglRefCnt {
public:
    enum TileMode {
        kClamp_TileMode, // the edge colour continues beyond the shader's area
        kRepeat_TileMode,
        kMirror_TileMode,
        kDecal_TileMode, // transparent beyond the shader's area
    };

    // Maps the shader's space into the space of what is drawn with it.
    void setLocalMatrix(const SglMatrix& matrix) { m_localMatrix = matrix; }
    const SglMatrix& getLocalMatrix() const { return m_localMatrix; }
    void resetLocalMatrix() { m_localMatrix.reset(); }

    // A pixman source in device space for drawing with the given canvas matrix inside
    // deviceBounds; null when the shader cannot be drawn. The caller unrefs the image.
    virtual pixman_image* createSource(const SglMatrix& canvasMatrix, const SglIRect& deviceBounds, bool filter) const = 0;

protected:
    // canvasMatrix * localMatrix, inverted: device space to shader space. False when singular.
    bool deviceToShader(const SglMatrix& canvasMatrix, SglMatrix* inverse) const;

private:
    SglMatrix m_localMatrix;
};

class SglBitmapShader : public SglShader {
public:
    SglBitmapShader(const SglBitmap&, TileMode tileX, TileMode tileY);
    const SglBitmap& bitmap() const { return m_bitmap; }
    TileMode tileX() const { return m_tileX; }
    TileMode tileY() const { return m_tileY; }
    pixman_image* createSource(const SglMatrix&, const SglIRect&, bool filter) const override;

private:
    SglBitmap m_bitmap;
    TileMode m_tileX, m_tileY;
};

class SglGradientShader : public SglShader {
public:
    // colors are unpremultiplied; pos null spaces them evenly from 0 to 1.
    static SglGradientShader* CreateLinear(const SglPoint pts[2], const SglColor colors[], const SglScalar pos[], int count, TileMode);
    static SglGradientShader* CreateRadial(const SglPoint& center, SglScalar radius, const SglColor colors[], const SglScalar pos[], int count,
        TileMode);
    // From the circle (start, startRadius) to the circle (end, endRadius).
    static SglGradientShader* CreateTwoPointRadial(const SglPoint& start, SglScalar startRadius, const SglPoint& end, SglScalar endRadius,
        const SglColor colors[], const SglScalar pos[], int count, TileMode);

    enum Kind { kLinear_Kind,
        kTwoPointRadial_Kind };
    Kind kind() const { return m_kind; }
    const std::vector<SglColor>& colors() const { return m_colors; }
    const std::vector<SglScalar>& positions() const { return m_positions; }
    TileMode tileMode() const { return m_tileMode; }
    pixman_image* createSource(const SglMatrix&, const SglIRect&, bool filter) const override;

private:
    SglGradientShader(Kind, const SglColor colors[], const SglScalar pos[], int count, TileMode);

    Kind m_kind;
    SglPoint m_points[2] {};
    SglScalar m_radii[2] {};
    std::vector<SglColor> m_colors;
    std::vector<SglScalar> m_positions;
    TileMode m_tileMode;
};
