/*
 * Holds a scroll bar's range and position. setValue and setProportion keep the position between 0
 * and the total minus the visible size, then call the updateThumb hook, but only setValue tells
 * the client.
 */
#include "engine/platform/Scrollbar.h"

#include "engine/platform/ScrollbarTheme.h"

#include <algorithm>

namespace WebCore {

Scrollbar::Scrollbar(ScrollbarClient* client, ScrollbarOrientation orientation, ScrollbarControlSize controlSize)
    : m_client(client)
    , m_orientation(orientation)
    , m_controlSize(controlSize)
{
}

bool Scrollbar::setValue(int value)
{
    int maximum = std::max(0, m_totalSize - m_visibleSize);
    float position = static_cast<float>(std::max(0, std::min(value, maximum)));
    // An unchanged position returns before the client is told, so a client setting the same value
    // again from valueChanged does not recurse.
    if (position == m_currentPos)
        return false;
    m_currentPos = position;
    updateThumb();
    if (m_client)
        m_client->valueChanged(this);
    return true;
}

void Scrollbar::setProportion(int visibleSize, int totalSize)
{
    m_visibleSize = std::max(0, visibleSize);
    m_totalSize = std::max(0, totalSize);
    int maximum = std::max(0, m_totalSize - m_visibleSize);
    // With 100 visible of 300, position 200 is the end; a total cut to 250 moves it to 150.
    m_currentPos = std::min(m_currentPos, static_cast<float>(maximum));
    updateThumb();
}

void Scrollbar::setSteps(int lineStep, int pageStep)
{
    m_lineStep = lineStep;
    m_pageStep = pageStep;
}

void Scrollbar::paint(GraphicsContext* context, const IntRect& damage) { ScrollbarTheme::nativeTheme()->paint(this, context, damage); }

} // namespace WebCore
