/*
 * Lists the pictures of a page for a host, scrolls to one by its address and judges whether memory
 * allows a decode. One walk over the frames serves counting, listing and scrolling, and a visitor
 * ends it by returning false. Listing first counts the loaded images to size its array, then
 * filters each element, applies the memory test and builds a record. A record's texts are
 * platform-heap copies, while its image bytes still belong to the loaded resource.
 */
#include "control/WebControlIView.h"

#include "control/WebControl.h"
#include "engine/dom/Document.h"
#include "engine/html/HTMLCollection.h"
#include "engine/html/HTMLImageElement.h"
#include "engine/html/HTMLNames.h"
#include "engine/loader/CachedImage.h"
#include "engine/page/Chrome.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameTree.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"
#include "engine/platform/SharedBuffer.h"
#include "engine/rendering/RenderObject.h"
#include "memory/Allocator.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalGraphics.h"
#include "platform/QVBalMemory.h"
#include "platform/QVBalString.h"

#include <cstring>

using namespace WebCore;

namespace WebControl {

// Images smaller than this either way are decoration, not gallery pictures.
static const int minimumImageSide = 50;
// A decode of this many bytes or more is refused outright on a fixed memory budget.
static const int fixedBudgetDecodeLimit = 4000000;
// The share of the whole heap that may be in use once a decode's reserve is added.
static const double memoryRatio = 0.81;

WebControlIView::WebControlIView(WebControl* control)
    : m_control(control)
{
}

// The result serves as file extension and as a filter: listableImage drops an image whose type
// yields "dat", so a new type needs a case here before it can be listed.
const char* WebControlIView::codecName(int platformType)
{
    switch (platformType) {
    case 0x10000:
    case 0x400000:
        return "gif";
    case 0x20000:
        return "png";
    case 0x40000:
        return "wbmp";
    case 0x80000:
        return "jpg";
    case 0x100000:
        return "bmp";
    default:
        return "dat";
    }
}

// The encoded bytes an image resource has received; null when there are none.
static SharedBuffer* encodedBytes(CachedImage* image)
{
    // An empty buffer is turned into null, so callers need a single test for nothing received yet.
    SharedBuffer* data = image ? static_cast<CachedResource*>(image)->data() : nullptr;
    return data && data->size() ? data : nullptr;
}

// Needs a non-null buffer, such as encodedBytes returns when it has data.
static int imageTypeOf(SharedBuffer* data) { return QVBalGetImageType(reinterpret_cast<const unsigned char*>(data->data()), static_cast<int>(data->size())); }

// Calls visit for every image element of every frame, main frame first.
template <typename Visit>
static void forEachImage(Frame* main, Visit visit)
{
    for (Frame* frame = main; frame; frame = frame->tree()->traverseNext()) {
        Document* document = frame->document();
        if (!document)
            continue;
        // The reference keeps the collection alive while visitors run, and the length is read
        // again on each turn.
        RefPtr<HTMLCollection> images = document->images();
        for (unsigned i = 0; i < images->length(); ++i) {
            // A false answer ends the walk over all frames, not just this one.
            if (!visit(frame, static_cast<HTMLImageElement*>(images->item(i))))
                return;
        }
    }
}

int32_t WebControlIView::getLoadedImageCount(int32_t* count)
{
    if (!count)
        return WEBCONTROL_NULL_POINTER;
    *count = 0;
    forEachImage(m_control->mainFrame(), [&](Frame*, HTMLImageElement* element) {
        // Elements are counted, not distinct resources, so a picture used twice counts twice. Size
        // and visibility are not tested, which makes the count an upper bound for the list.
        if (encodedBytes(element->cachedImage()))
            ++*count;
        return true;
    });
    return WEBCONTROL_OK;
}

CachedImage* WebControlIView::listableImage(HTMLImageElement* element)
{
    // A hidden image keeps a renderer that is not shown.
    bool rendered = element->renderer() && element->renderer()->isShown();
    // An element that is not shown gets a null image here and is turned away by the data test
    // below.
    CachedImage* image = rendered ? element->cachedImage() : nullptr;
    SharedBuffer* data = encodedBytes(image);
    if (!data || !element->hasAttribute(HTMLNames::srcAttr))
        return nullptr;
    // Both sides must reach the minimum: 50 by 50 passes, 200 by 49 does not.
    if (image->imageSize().width() < minimumImageSide || image->imageSize().height() < minimumImageSide)
        return nullptr;
    if (!strcmp(codecName(imageTypeOf(data)), "dat"))
        return nullptr;
    return image;
}

// A platform-heap copy of UTF-8 text; null when it cannot be had.
static char* copyText(const std::string& text) { return QVBalStrDup(text.c_str()); }

// The file name proposed for an image: the last name of its src text, cleaned, with the codec's
// extension (not doubled when the name has it already).
static char* proposedFileName(const String& source, const char* codec)
{
    std::string src = source.utf8String();
    std::string name(src.size() + 1, '\0');
    // The buffer was made one byte longer than the source for the terminator; the resize below
    // then cuts it to the text actually written.
    if (!QVBalGetFileNameFromURL(src.c_str(), &name[0], static_cast<int>(name.size())))
        return nullptr;
    name.resize(strlen(name.c_str()));
    std::string extension = std::string(".") + codec;
    // The length test comes first so that the comparison cannot start before the name. With codec
    // "jpg", "photo.JPG" stays as it is because case is ignored, while "photo.jpeg" becomes
    // "photo.jpeg.jpg".
    if (name.size() < extension.size() || QVBalStrICmp(name.c_str() + name.size() - extension.size(), extension.c_str()))
        name += extension;
    std::string clean(name.size() + 1, '\0');
    int length = QVBalMakeValidFileName(&clean[0], name.c_str(), static_cast<int>(name.size()));
    if (length <= 0)
        return nullptr;
    clean.resize(length);
    return copyText(clean);
}

ImageRecord* WebControlIView::createRecord(HTMLImageElement* element, CachedImage* image)
{
    // No constructor runs on this memory, so a field added to ImageRecord must be assigned below.
    auto* record = static_cast<ImageRecord*>(QVBalMemAlloc(sizeof(ImageRecord)));
    if (!record)
        return nullptr;
    SharedBuffer* data = encodedBytes(image);
    record->imageType = imageTypeOf(data);
    // Borrowed from the resource's buffer, so the pointer is good only while that buffer lives and
    // is unchanged.
    record->data = reinterpret_cast<const uint8_t*>(data->data());
    record->length = static_cast<int32_t>(data->size());
    record->address = copyText(element->src().string().utf8String());
    record->codecName = copyText(codecName(record->imageType));
    // A text that cannot be made leaves its field null, and the record is still returned, so
    // readers must expect a null file name.
    record->fileName = proposedFileName(element->getAttribute(HTMLNames::srcAttr), codecName(record->imageType));
    return record;
}

int32_t WebControlIView::getImageList(int32_t checkOnly, ImageRecord*** list, int32_t* count)
{
    if (!list || !count)
        return WEBCONTROL_NULL_POINTER;
    *list = nullptr;
    *count = 0;
    int32_t loaded = 0;
    getLoadedImageCount(&loaded);
    if (loaded < 1)
        return WEBCONTROL_MISSING;
    auto** records = static_cast<ImageRecord**>(QVBalMemAlloc(sizeof(ImageRecord*) * loaded));
    if (!records)
        return WEBCONTROL_NO_MEMORY;
    *list = records;
    // The array is already in *list, so the caller receives it even if no record is made or the
    // walk is refused.
    int32_t made = 0;
    bool refused = false;
    forEachImage(m_control->mainFrame(), [&](Frame*, HTMLImageElement* element) {
        CachedImage* image = listableImage(element);
        if (!image)
            return true;
        SharedBuffer* data = encodedBytes(image);
        // The test also runs in a check-only call, which yields no records and a count of zero;
        // there the return value is the answer.
        if (!canDecodeImage(reinterpret_cast<const uint8_t*>(data->data()), static_cast<int32_t>(data->size()))) {
            refused = true;
            return false;
        }
        // More listable images than loaded ones cannot be: each listed one is loaded.
        if (!checkOnly && made < loaded) {
            // The index advances only for a record that was made, so a failed allocation leaves no
            // gap in the array.
            if (ImageRecord* record = createRecord(element, image))
                records[made++] = record;
        }
        return true;
    });
    *count = made;
    // A refusal keeps the records made before it: if the third listable image fails, the count is
    // 2 and the result 0.
    return refused ? 0 : WEBCONTROL_OK;
}

// The position of a frame's contents in the main frame's contents.
static IntPoint frameOffset(Frame* frame)
{
    IntPoint offset;
    for (Frame* ancestor = frame; ancestor; ancestor = ancestor->tree()->parent()) {
        // The frame's own view is included. One at (5, 5) inside a frame at (10, 200), with the
        // main view at the origin, gives (15, 205).
        if (FrameView* view = ancestor->view())
            offset.move(view->x(), view->y());
    }
    return offset;
}

void WebControlIView::showImageByName(const char* address)
{
    if (!address)
        return;
    String wanted = String::fromUTF8(address);
    forEachImage(m_control->mainFrame(), [&](Frame* frame, HTMLImageElement* element) {
        // This is the same text createRecord copies into the address, so a listed address finds
        // its image again. With duplicates the first in walk order wins.
        if (element->src().string() != wanted)
            return true;
        // Focus moves before the renderer is tested, so an image without one is focused but not
        // scrolled to.
        frame->document()->setFocusedNode(element);
        if (!element->renderer())
            return false;
        IntRect box = element->renderer()->absoluteBoundingBoxRect();
        // The box is relative to its own frame's contents; the client is given main-frame
        // coordinates.
        box.move(frameOffset(frame).x(), frameOffset(frame).y());
        Page* page = m_control->page();
        if (page && page->chrome() && page->chrome()->client())
            page->chrome()->client()->scrollRectIntoView(box.x(), box.y(), box.width(), box.height());
        return false;
    });
}

int32_t WebControlIView::canDecodeImage(const uint8_t* data, int32_t length)
{
    int width = 0;
    int height = 0;
    int decodeSize = 0;
    // Data whose header cannot be read is refused, as is empty or null input.
    if (!data || length <= 0 || !QVBalGetImageInfo(data, length, &width, &height, &decodeSize))
        return 0;
    if (WMM::Allocator::exists() && WMM::Allocator::isFixedBudget() && decodeSize >= fixedBudgetDecodeLimit)
        return 0;
    int type = QVBalGetImageType(data, length);
    // The widening keeps the product of two large sides from overflowing. For type 0x80000 the
    // limit is reached at 320 by 240, which is 76800 pixels; 319 by 240 stays below it.
    bool large = type == 0x10000 || (type == 0x80000 && static_cast<int64_t>(width) * height >= 76800);
    uint64_t need = static_cast<uint64_t>(decodeSize) * (large ? 4 : 2);
    uint64_t largest = QVBalMemGetLargestFreeBlock();
    uint64_t used = QVBalMemGetUsedSize();
    uint64_t total = QVBalMemGetTotalSize();
    // The need is doubled again as reserve. A large image decoding to 1000000 bytes has a need of
    // 4000000, so a free block above 8000000 is required and, on a heap of 100000000, less than
    // 73000000 in use. A total of zero refuses everything.
    return largest > 2 * need && static_cast<double>(used + 2 * need) < memoryRatio * static_cast<double>(total);
}

} // namespace WebControl
