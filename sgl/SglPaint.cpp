// Paint copying with shared shader, path-effect and typeface references.
#include "sgl/SglPaint.h"

#include "sgl/SglTypeface.h"

// Copies a paint's plain values directly and its shader, path effect and typeface through
// SglRefCntSet, so that each paint holds references of its own, which the destructor gives back.
// The copy constructor relies on the members' initializers: the three pointers must be null before
// the assignment replaces them.
SglPaint::SglPaint(const SglPaint& other) { *this = other; }

SglPaint& SglPaint::operator=(const SglPaint& other)
{
    if (this == &other)
        return *this;
    m_flags = other.m_flags;
    m_color = other.m_color;
    m_style = other.m_style;
    m_strokeWidth = other.m_strokeWidth;
    m_miter = other.m_miter;
    m_cap = other.m_cap;
    m_join = other.m_join;
    m_mode = other.m_mode;
    SglRefCntSet(m_shader, other.m_shader);
    SglRefCntSet(m_pathEffect, other.m_pathEffect);
    SglRefCntSet(m_typeface, other.m_typeface);
    m_textSize = other.m_textSize;
    m_textSkewX = other.m_textSkewX;
    m_textEncoding = other.m_textEncoding;
    return *this;
}

SglPaint::~SglPaint()
{
    SglSafeUnref(m_shader);
    SglSafeUnref(m_pathEffect);
    SglSafeUnref(m_typeface);
}

SglTypeface* SglPaint::setTypeface(SglTypeface* typeface)
{
    return SglRefCntSet(m_typeface, typeface);
}
