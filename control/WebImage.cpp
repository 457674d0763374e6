/*
 * Answers the host's questions about the image under a hit, working from a copy of the hit result.
 * Except for the address, which comes straight from the hit, the answers go through cachedImage,
 * which finds the loaded image of an img element or gives null. The methods return a status and
 * write their results through the caller's pointers.
 */
#include "control/WebImage.h"

#include "control/WebTextCopy.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/html/HTMLImageElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/loader/CachedImage.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/rendering/RenderObject.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalGraphics.h"

#include <cstring>

namespace WebControl {

WebImage::WebImage(const WebCore::HitTestResult& result)
    : m_result(result)
{
}

// The encoded bytes the image has received (the resource's data, hidden by the image's own
// data callback).
static WebCore::SharedBuffer* encodedData(WebCore::CachedImage* image)
{
    return static_cast<WebCore::CachedResource*>(image)->data();
}

// Looks the type up in a table and answers 8 for a type that is not in it: 0x20000 gives 3, while
// 0x30000 gives 8, as the values are compared whole and not bit by bit.
int32_t WebImage::codecCode(int platformType)
{
    static const struct {
        int type;
        int32_t code;
    } codes[] = { { 0x10000, 1 }, { 0x80000, 2 }, { 0x20000, 3 }, { 0x100000, 4 }, { 0x40000, 5 }, { 0x200000, 6 }, { 0x400000, 7 } };
    for (auto& entry : codes) {
        if (entry.type == platformType)
            return entry.code;
    }
    return 8;
}

WebCore::CachedImage* WebImage::cachedImage() const
{
    WebCore::Element* image = m_result.image();
    // The tag check is what makes the cast below valid; images drawn by other elements count as
    // missing.
    if (!image || !image->hasTagName(WebCore::HTMLNames::imgTag))
        return nullptr;
    return static_cast<WebCore::HTMLImageElement*>(image)->cachedImage();
}

int32_t WebImage::missing() const
{
    QVBalDebug(184, "WebImage::getRawDataSize : pImage == NULL\n");
    return WEBCONTROL_MISSING;
}

int32_t WebImage::getCodecType(int32_t* out)
{
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    WebCore::CachedImage* image = cachedImage();
    if (!image) {
        QVBalDebug(184, "WebImage::getCodecType : pImage == NULL\n");
        return WEBCONTROL_MISSING;
    }
    WebCore::SharedBuffer* data = encodedData(image);
    // The format is read from the bytes themselves, so there is no answer before the first ones
    // arrive.
    if (!data || !data->size()) {
        QVBalDebug(184, "WebImage::getCodecType : SharedBuffer is Empty \n");
        return WEBCONTROL_MISSING;
    }
    *out = codecCode(QVBalGetImageType(reinterpret_cast<const unsigned char*>(data->data()), static_cast<int>(data->size())));
    return WEBCONTROL_OK;
}

int32_t WebImage::getURL(char* buffer, int32_t size)
{
    WebCore::String url = m_result.absoluteImageURL().string();
    // An empty address is replaced by a fixed word, so a successful copy does not prove that the
    // hit has an image.
    if (url.isEmpty())
        url = "Velmora";
    int32_t result = copyWholeText(url, buffer, size);
    if (result == WEBCONTROL_NO_MEMORY)
        QVBalDebug(184, "WebImage::getURL : buffer size is too small\n");
    return result;
}

int32_t WebImage::getRawData(char* buffer, int32_t size)
{
    WebCore::CachedImage* image = cachedImage();
    if (!image || !encodedData(image))
        return missing();
    // A negative size has to be refused here: the comparison below converts it to size_t, where -1
    // would become larger than the data.
    if (!buffer || size < 0)
        return WEBCONTROL_NULL_POINTER;
    if (encodedData(image)->size() > static_cast<size_t>(size)) {
        QVBalDebug(184, "WebImage::getRawDataSize : buffer size is too small\n");
        return WEBCONTROL_NO_MEMORY;
    }
    memcpy(buffer, encodedData(image)->data(), encodedData(image)->size());
    return WEBCONTROL_OK;
}

// An image without a data buffer gives size 0 and WEBCONTROL_OK here, while getRawData answers
// WEBCONTROL_MISSING for it.
int32_t WebImage::getRawDataSize(int32_t* out)
{
    WebCore::CachedImage* image = cachedImage();
    if (!image)
        return missing();
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = encodedData(image) ? static_cast<int32_t>(encodedData(image)->size()) : 0;
    return WEBCONTROL_OK;
}

int32_t WebImage::getImageRect(int32_t* x, int32_t* y, int32_t* width, int32_t* height)
{
    WebCore::Element* element = m_result.image();
    // cachedImage has to be tested first: a non-null result proves that element is not null
    // either.
    if (!cachedImage() || !element->renderer())
        return missing();
    if (!x || !y || !width || !height)
        return WEBCONTROL_NULL_POINTER;
    WebCore::IntRect box = element->renderer()->absoluteBoundingBoxRect();
    WebCore::IntPoint origin = box.location();
    // Only the corner is converted to window coordinates; without a view it stays as the renderer
    // gave it.
    WebCore::Frame* frame = element->document()->frame();
    if (frame && frame->view())
        origin = frame->view()->contentsToWindow(origin);
    *x = origin.x();
    *y = origin.y();
    *width = box.width();
    *height = box.height();
    return WEBCONTROL_OK;
}

int32_t WebImage::getImageSize(int32_t* width, int32_t* height)
{
    WebCore::CachedImage* image = cachedImage();
    if (!image)
        return missing();
    if (!width || !height)
        return WEBCONTROL_NULL_POINTER;
    *width = image->imageSize().width();
    *height = image->imageSize().height();
    return WEBCONTROL_OK;
}

} // namespace WebControl
