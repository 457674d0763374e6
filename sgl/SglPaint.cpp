// Paint copying with shared shader and path-effect references.
#include "sgl/SglPaint.h"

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
    return *this;
}

SglPaint::~SglPaint()
{
    SglSafeUnref(m_shader);
    SglSafeUnref(m_pathEffect);
}
