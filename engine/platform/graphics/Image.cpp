/*
 * Stores incoming encoded data and hands it to the virtual dataChanged unless it is empty.
 */
#include "engine/platform/graphics/Image.h"

namespace WebCore {

bool Image::setData(PassRefPtr<SharedBuffer> data, bool allDataReceived)
{
    // Stored first, because dataChanged is not passed the bytes.
    m_data = data;
    if (!m_data || !m_data->size())
        return true;
    return dataChanged(allDataReceived);
}

} // namespace WebCore
