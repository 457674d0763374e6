/*
 * Runs one browser plug-in instance for a page element, from choosing its package by MIME type to
 * destroying it. Starting loads the package, creates the instance from the element's attributes
 * and requests its URL, whose answer goes to the plug-in through streams the view owns. Painting
 * then sizes a pixel buffer shared with the plug-in, asks it to draw there by an event, and copies
 * the result into the page. The status and the package-loaded flag gate this: calls through the
 * plug-in's function table need a started view, and stopping is final. Requests from the plug-in
 * for URLs, repaints and values come back into the same object.
 */
#include "engine/platform/plugins/PluginView.h"

#include "engine/bindings/NPRuntime.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/NamedAttrMap.h"
#include "engine/html/HTMLNames.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/platform/graphics/GraphicsContext.h"
#include "engine/platform/graphics/Image.h"
#include "engine/platform/graphics/ImageBuffer.h"
#include "engine/platform/graphics/ImageData.h"
#include "engine/platform/network/FormData.h"
#include "engine/platform/plugins/PluginDatabase.h"
#include "engine/platform/plugins/PluginStream.h"

#include "engine/page/ChromeClient.h"
#include "engine/page/Page.h"
#include "platform/QVBalDebug.h"
#include "platform/QVBalMemory.h"

#include <algorithm>
#include <cstring>

namespace WebCore {

using namespace HTMLNames;

namespace {

    // The largest surface a plug-in gets: a page cannot make the view allocate without bound.
    const int64_t maxSurfaceBytes = 16 * 1024 * 1024;
    // The share of the platform heap that plug-in surfaces may fill up to.
    const double surfaceHeapRatio = 0.81;

    // Copies text into the plug-in's buffer, cut to fit with its terminating zero.
    NPError copyText(const std::string& text, void* value)
    {
        auto* buffer = static_cast<NPTextBuffer*>(value);
        // A zero size has to be refused here, since size - 1 below would wrap round to a huge
        // unsigned number.
        if (!buffer || !buffer->data || !buffer->size)
            return NPERR_INVALID_PARAM;
        // One byte is held back for the terminating zero: a buffer of 8 takes at most 7 bytes, so
        // an 11-byte text loses its last 4.
        size_t length = std::min<size_t>(text.size(), buffer->size - 1);
        std::memcpy(buffer->data, text.data(), length);
        buffer->data[length] = '\0';
        return NPERR_NO_ERROR;
    }

} // namespace

// A given MIME type wins, in lower case; the URL is looked at only when that type is empty. The
// caller owns the view, which has not been started yet.
std::unique_ptr<PluginView> PluginView::create(Element* element, const String& url, const String& mimeType)
{
    PluginDatabase* database = PluginDatabase::installedPlugins();
    String type = mimeType.lower();
    if (type.isEmpty()) {
        std::string path = url.utf8String();
        // The query and fragment go first, so that a dot inside them is not taken for the
        // extension's. With neither present the position is npos and substr keeps the whole path.
        size_t query = path.find_first_of("?#");
        path = path.substr(0, query);
        size_t dot = path.rfind('.');
        // A slash after the last dot means that the dot belongs to a directory or host name.
        // "clips/a.swf?x=1" gives "swf", while "v1.2/clip" gives no extension and so no view.
        if (dot != std::string::npos && path.find('/', dot) == std::string::npos)
            type = database->MIMETypeForExtension(String(path.substr(dot + 1).c_str()));
    }
    PluginPackage* package = type.isEmpty() ? nullptr : database->pluginForMIMEType(type);
    if (!package)
        return nullptr;
    return std::unique_ptr<PluginView>(new PluginView(element, package, url, type));
}

PluginView::PluginView(Element* element, PluginPackage* package, const String& url, const String& mimeType)
    : m_element(element)
    , m_package(package)
    , m_url(url)
    , m_mimeType(mimeType)
    , m_invalidateTimer(this, &PluginView::invalidateTimerFired)
{
    // The plug-in is handed the address of m_instance, and fromInstance gets from its ndata back
    // to the view. The view must therefore stay at one address for as long as the instance lives.
    m_instance.ndata = this;
}

PluginView::~PluginView()
{
    // Covers a view dropped while still running; after an earlier stop() this finds nothing left
    // to undo.
    stop();
}

PluginView* PluginView::fromInstance(NPP instance)
{
    return instance ? static_cast<PluginView*>(instance->ndata) : nullptr;
}

const NPPluginFuncs* PluginView::pluginFuncs() const
{
    // Null before the package is loaded and after it is unloaded, so callers test isStarted()
    // before they use the table.
    return m_packageLoaded ? m_package->pluginFuncs() : nullptr;
}

bool PluginView::start()
{
    // One attempt per view: a repeated call reports how the first one went, and a stopped view
    // answers false instead of starting again.
    if (m_status != NotStarted)
        return m_status == Started;
    // Failure is assumed until newp succeeds, so the early returns need not set the status. It
    // also means that isStarted() is false while newp runs, and a URL requested from inside it is
    // refused.
    m_status = CannotLoad;
    if (!m_package->load())
        return false;
    // Set as soon as the load succeeds, because stop() relies on it to balance that load with
    // exactly one unload.
    m_packageLoaded = true;
    const NPPluginFuncs* funcs = pluginFuncs();
    if (!funcs->newp) {
        // The status is CannotLoad here, so this only unloads the package and calls nothing in the
        // plug-in.
        stop();
        return false;
    }
    // The element's attributes as the plug-in's arguments.
    std::vector<std::string> names;
    // Runs parallel to names: entry i of both comes from the same attribute.
    std::vector<std::string> values;
    if (NamedAttrMap* attributes = m_element->attributes()) {
        for (unsigned i = 0; i < attributes->length(); ++i) {
            names.push_back(attributes->attributeItem(i)->localName().string().utf8String());
            values.push_back(attributes->attributeItem(i)->value().string().utf8String());
        }
    }
    // The pointers are collected only once both string vectors are complete. Taken earlier, they
    // could dangle when a growing vector moved its strings.
    std::vector<char*> argn;
    std::vector<char*> argv;
    // Attributes past the first 256 are dropped, which also keeps the count well inside the
    // int16_t that newp takes.
    for (size_t i = 0; i < names.size() && i < 256; ++i) {
        argn.push_back(const_cast<char*>(names[i].c_str()));
        argv.push_back(const_cast<char*>(values[i].c_str()));
    }
    std::string type = m_mimeType.utf8String();
    NPError error;
    {
        // The inner block ends the marking as soon as newp returns, before the error is handled.
        CallingPlugin calling(this);
        // The type and argument strings are locals of this method, so they last only for the call.
        // The final null says that there is no saved data from an earlier instance.
        error = funcs->newp(const_cast<char*>(type.c_str()), &m_instance, NP_EMBED, static_cast<int16_t>(argn.size()), argn.data(), argv.data(), nullptr);
    }
    // An instance that was not created is not destroyed either: only the package load is undone.
    if (error != NPERR_NO_ERROR) {
        m_package->unload();
        m_packageLoaded = false;
        return false;
    }
    m_status = Started;
    // Read after newp because the plug-in may have set the window variable through setValue during
    // that call.
    if (m_windowed) {
        static bool s_loggedRegistration = false;
        if (!s_loggedRegistration)
            QVBalDebug(QVBAL_TRACE_ERROR, "PluginView::init: registering a windowed plug-in's window is not implemented\n");
        s_loggedRegistration = true;
    }
    // This has to follow the change to Started, since getURL refuses a view that is not running.
    // Its result is dropped: a bad URL leaves the instance started without data.
    if (!m_url.isEmpty())
        getURL(m_url.utf8String().c_str(), nullptr, false, nullptr);
    return true;
}

void PluginView::destroyStreams()
{
    // Open streams are ended with a reason before the clear destroys them; finished ones stay in
    // the list until now and are just freed.
    for (std::unique_ptr<PluginStream>& stream : m_streams) {
        if (stream->isOpen())
            stream->stop(NPRES_USER_BREAK);
    }
    m_streams.clear();
}

void PluginView::stop()
{
    // Without a running instance there is at most a package to unload. Clearing the flag makes
    // further calls harmless.
    if (m_status != Started) {
        if (m_packageLoaded)
            m_package->unload();
        m_packageLoaded = false;
        return;
    }
    // Streams deliver into the instance, so they end while it still exists.
    destroyStreams();
    // A pending timer would otherwise repaint areas for a plug-in that is gone.
    m_invalidateTimer.stop();
    m_invalidRects.clear();
    const NPPluginFuncs* funcs = pluginFuncs();
    {
        CallingPlugin calling(this);
        // A null window tells the plug-in to let go of its drawing surface, and comes before
        // destroy, while the instance can still react.
        if (funcs->setwindow)
            funcs->setwindow(&m_instance, nullptr);
        if (funcs->destroy) {
            NPSavedData* saved = nullptr;
            NPError error = funcs->destroy(&m_instance, &saved);
            if (error != NPERR_NO_ERROR)
                m_status = CannotLoad;
        }
    }
    // A stopped view stays stopped: nothing calls into the destroyed instance again.
    m_status = CannotLoad;
    // Unloading comes last because funcs belongs to the package and is used right up to here.
    m_package->unload();
    m_packageLoaded = false;
}

NPError PluginView::getURL(const char* url, const char* target, bool notify, void* notifyData)
{
    if (!isStarted() || !url)
        return NPERR_INVALID_INSTANCE_ERROR;
    // Relative addresses are resolved against the element's document, not against the plug-in's
    // own URL.
    KURL completed = m_element->document()->completeURL(String(url));
    if (!completed.isValid())
        return NPERR_INVALID_URL;
    ResourceRequest request(completed);
    return load(request, target, notify, notifyData);
}

NPError PluginView::postURL(const char* url, const char* target, uint32_t length, const char* buffer, bool file, bool notify, void* notifyData)
{
    if (!isStarted() || !url)
        return NPERR_INVALID_INSTANCE_ERROR;
    // For a file, buffer holds a path instead of the body, so this check leaves it out.
    if (length && !buffer && !file)
        return NPERR_INVALID_PARAM;
    KURL completed = m_element->document()->completeURL(String(url));
    if (!completed.isValid())
        return NPERR_INVALID_URL;
    ResourceRequest request(completed);
    request.setHTTPMethod("POST");
    std::vector<char> body;
    // The read must report success to go on, but may still leave body empty; the POST is then sent
    // without a body.
    if (file && handlePostReadFile(body, length, buffer) != NPERR_NO_ERROR)
        return NPERR_FILE_NOT_FOUND;
    if (file && !body.empty())
        request.setHTTPBody(FormData::create(body.data(), body.size()));
    else if (!file && length)
        request.setHTTPBody(FormData::create(buffer, length));
    return load(request, target, notify, notifyData);
}

NPError PluginView::load(ResourceRequest& request, const char* target, bool notify, void* notifyData)
{
    // Data for a named window would replace a page; this view feeds only its plug-in.
    if (target && *target)
        return NPERR_INVALID_PARAM;
    Document* document = m_element->document();
    // The view owns the stream before it is started, so a stream that calls back during start() is
    // already in the list that paint() and destroyStreams() go through.
    m_streams.push_back(std::make_unique<PluginStream>(this, request, notify, notifyData));
    m_streams.back()->start(document->frame());
    return NPERR_NO_ERROR;
}

void PluginView::invalidateRect(const IntRect& rect)
{
    if (m_windowed)
        return;
    // Plug-ins with this quirk have their repaints gathered. Requests that arrive while the
    // one-millisecond timer is pending join the list and do not start it again.
    if (m_package->hasQuirk(PluginQuirkThrottleInvalidate)) {
        m_invalidRects.push_back(rect);
        if (!m_invalidateTimer.isActive())
            m_invalidateTimer.startOneShot(0.001);
        return;
    }
    repaintInPage(rect);
}

void PluginView::repaintInPage(const IntRect& rect)
{
    Frame* frame = m_element->document()->frame();
    // Adding the view's position turns plug-in coordinates into page ones: with the view at (100,
    // 50), a rectangle at (5, 5) is repainted at (105, 55). Without a frame or its view the
    // request is dropped.
    if (frame && frame->view())
        frame->view()->repaintContentRectangle(IntRect(x() + rect.x(), y() + rect.y(), rect.width(), rect.height()));
}

void PluginView::invalidateTimerFired(Timer<PluginView>*)
{
    std::vector<IntRect> rects;
    // The list is emptied before the repaints, so a rectangle added during one of them waits for
    // the next timer and does not disturb this loop.
    rects.swap(m_invalidRects);
    for (const IntRect& rect : rects)
        repaintInPage(rect);
}

void PluginView::streamDidFinish(PluginStream*)
{
    // paint() draws nothing while a stream is open, so the end of one has to ask for a new paint.
    invalidate();
}

// Answers 0 both when the plug-in returns 0 and when it cannot be asked, being stopped or without
// an event function. For a draw event paint() takes that as a refusal.
int16_t PluginView::dispatchNPEvent(uint16_t type, uintptr_t value1, uintptr_t value2)
{
    const NPPluginFuncs* funcs = pluginFuncs();
    if (!isStarted() || !funcs->event)
        return 0;
    // The event lives on the stack, as do the blocks some callers point value2 at, so the plug-in
    // can use them only during the call.
    NPEvent event { type, value1, value2 };
    CallingPlugin calling(this);
    return funcs->event(&m_instance, &event);
}

bool PluginView::canAffordSurface(const IntSize& size) const
{
    // The product is taken in 64 bits at four bytes a pixel. 2048 by 2048 needs 16,777,216 bytes,
    // exactly the limit, and passes; one more row does not.
    int64_t need = static_cast<int64_t>(size.width()) * size.height() * 4;
    if (need > maxSurfaceBytes)
        return false;
    uint64_t total = QVBalMemGetTotalSize();
    // With no total reported there is no share to work out, and the fixed limit alone decides.
    if (!total)
        return true;
    uint64_t used = QVBalMemGetUsedSize();
    // The pixels need one contiguous block as well as room under the heap share. Of a heap of 100
    // MB, the used part and the new surface together must stay below 81 MB.
    return static_cast<uint64_t>(need) < QVBalMemGetLargestFreeBlock() && static_cast<double>(used + need) < surfaceHeapRatio * static_cast<double>(total);
}

// True means that m_surface is ready to draw into, though not always at the requested size. False
// means that there is no usable surface for this paint.
bool PluginView::resizeSurface(int width, int height)
{
    if (width <= 0 || height <= 0)
        return false;
    IntSize size(width, height);
    m_sizeFallback = !canAffordSurface(size);
    if (m_sizeFallback) {
        // Keep the plug-in at the size it last took when that still fits; else it is hidden.
        if (m_acceptedSize.isEmpty() || !canAffordSurface(m_acceptedSize)) {
            dispatchNPEvent(NPEventHidden, 0, 0);
            return false;
        }
        // If 800 by 600 was accepted before and 3000 by 2000 is asked for, the new size needs
        // 24,000,000 bytes and fails, so the surface stays at 800 by 600.
        size = m_acceptedSize;
    }
    m_acceptedSize = size;
    // An unchanged size keeps the pixels as they are and spares the plug-in another setwindow and
    // resize event.
    if (m_surface.width == size.width() && m_surface.height == size.height())
        return true;
    width = size.width();
    height = size.height();
    int64_t bytes = static_cast<int64_t>(width) * height * 4;
    // This zeroes the pixels and may move them, so m_surface has to take the new pointer before
    // the plug-in hears of the size.
    m_pixels.assign(static_cast<size_t>(bytes), 0);
    m_surface = { m_pixels.data(), width, height, width * 4 };
    m_window.window = &m_surface;
    m_window.width = static_cast<uint32_t>(width);
    m_window.height = static_cast<uint32_t>(height);
    // The fields run top, left, bottom, right, so height comes before width. They are 16 bits
    // wide, hence the cap at 0xFFFF.
    m_window.clipRect = { 0, 0, static_cast<uint16_t>(std::min(height, 0xFFFF)), static_cast<uint16_t>(std::min(width, 0xFFFF)) };
    m_window.type = NPWindowTypeDrawable;
    const NPPluginFuncs* funcs = pluginFuncs();
    if (funcs->setwindow) {
        CallingPlugin calling(this);
        funcs->setwindow(&m_instance, &m_window);
    }
    // The resize event carries the width in slot 3 and the height in slot 4; the move event in
    // paint() uses slots 1 and 2.
    int32_t block[8] = { 0, 0, 0, width, height, 0, 0, 0 };
    dispatchNPEvent(NPEventResized, 0, reinterpret_cast<uintptr_t>(block));
    return true;
}

int32_t PluginView::pluginValue(NPPVariable variable)
{
    const NPPluginFuncs* funcs = pluginFuncs();
    // The plug-in writes its answer into these four bytes. Zero also stands for a failed or
    // impossible query, so callers compare with 1.
    int32_t value = 0;
    if (!isStarted() || !funcs->getvalue)
        return 0;
    CallingPlugin calling(this);
    if (funcs->getvalue(&m_instance, variable, &value) != NPERR_NO_ERROR)
        return 0;
    return value;
}

// The missing-plug-in picture at its own size in the middle of the box, which clips it; the
// context's transform scales it with the page.
void PluginView::paintMissingPlugin(GraphicsContext* context, const IntRect& rect)
{
    Image* image = Image::loadPlatformResource("missingPlugin");
    if (!image)
        return;
    IntSize size = image->size();
    if (!size.isEmpty() && !rect.isEmpty()) {
        // Half of the spare room goes on each side: a 32 by 32 picture in a 200 by 100 box at (10,
        // 20) lands at (94, 54). For a picture larger than the box the offset is negative and the
        // clip cuts the edges.
        FloatRect target(rect.x() + (rect.width() - size.width()) / 2.0f, rect.y() + (rect.height() - size.height()) / 2.0f, size.width(), size.height());
        context->save();
        context->clip(FloatRect(rect.x(), rect.y(), rect.width(), rect.height()));
        image->draw(context, target, FloatRect(0, 0, size.width(), size.height()), CompositeSourceOver);
        context->restore();
    }
    // Gives back the reference from loadPlatformResource, also when the box or picture was empty
    // and nothing was drawn.
    image->deref();
}

void PluginView::paint(GraphicsContext* context, const IntRect& rect)
{
    if (!context || context->paintingDisabled())
        return;
    // A plug-in ended for refusing to draw keeps showing that it is missing.
    if (m_refusedToDraw) {
        paintMissingPlugin(context, rect);
        return;
    }
    if (!isStarted())
        return;
    for (const std::unique_ptr<PluginStream>& stream : m_streams) {
        if (stream->isOpen())
            return;
    }
    // Plug-ins are drawn at full size and above only.
    Page* page = m_element->document()->frame() ? m_element->document()->frame()->page() : nullptr;
    float zoom = page && page->chromeClient() ? page->chromeClient()->getZoomFactor() : 1;
    // Rounds to whole percent, so that a zoom of 0.996 counts as 100 and is drawn, while 0.98
    // gives 98 and is skipped.
    int percent = static_cast<int>(zoom * 100 + 0.5f);
    if (percent >= 1 && percent <= 99)
        return;
    // Compared with the rectangle of the last paint, so it must come before setFrameRect. The
    // position stored there is also what mouse events and repaints are worked out from.
    if (rect.location() != frameRect().location()) {
        int32_t block[8] = { 0, rect.x(), rect.y(), 0, 0, 0, 0, 0 };
        dispatchNPEvent(NPEventMoved, 0, reinterpret_cast<uintptr_t>(block));
    }
    setFrameRect(rect);
    if (pluginValue(NPPVpluginDrawsThroughHost) != 1) {
        paintMissingPlugin(context, rect);
        return;
    }
    if (!resizeSurface(rect.width(), rect.height())) {
        paintMissingPlugin(context, rect);
        return;
    }
    // Sent once in the view's life, and only after the first surface exists.
    if (!m_shownSent) {
        m_shownSent = true;
        dispatchNPEvent(NPEventShown, 0, 0);
    }
    // Such a plug-in is told its size and that it is shown, but gets no draw event, and nothing is
    // copied into the page.
    if (pluginValue(NPPVpluginKeepsOwnSize) == 1)
        return;
    if (!dispatchNPEvent(NPEventDraw, reinterpret_cast<uintptr_t>(&m_surface), reinterpret_cast<uintptr_t>(this))) {
        // A plug-in that cannot draw is ended; the page shows that it is missing.
        QVBalDebug(QVBAL_TRACE_ERROR, "PluginView::paint: the plug-in refused to draw\n");
        // The flag set next is tested ahead of isStarted() at the top, so later paints show the
        // missing picture instead of leaving the area blank.
        stop();
        m_refusedToDraw = true;
        paintMissingPlugin(context, rect);
        return;
    }
    GraphicsRef<ImageData> data = ImageData::create(m_surface.width, m_surface.height);
    bool success = false;
    std::unique_ptr<ImageBuffer> buffer = ImageBuffer::create(IntSize(m_surface.width, m_surface.height), success);
    // The length is compared because the copy below moves m_pixels.size() bytes into the image
    // data.
    if (!data || !buffer || data->length() != m_pixels.size())
        return;
    std::memcpy(data->data(), m_pixels.data(), m_pixels.size());
    buffer->putImageData(data.get(), IntRect(0, 0, m_surface.width, m_surface.height), IntPoint());
    // Drawn at the surface's own size, not the rectangle's: after a fallback to an earlier size
    // the picture is not stretched.
    if (Image* image = buffer->image())
        image->draw(context, FloatRect(rect.x(), rect.y(), m_surface.width, m_surface.height), FloatRect(0, 0, m_surface.width, m_surface.height), CompositeSourceOver);
}

NPError PluginView::getValue(NPNVariable variable, void* value)
{
    static bool s_loggedScriptQuery = false;
    switch (variable) {
    case NPNVjavascriptEnabledBool:
        if (!s_loggedScriptQuery)
            QVBalDebug(QVBAL_TRACE_ERROR, "PluginView::getValue: variable 3 is not implemented\n");
        s_loggedScriptQuery = true;
        return NPERR_GENERIC_ERROR;
    case NPNVHostWindow: {
        Page* page = m_element->document()->frame() ? m_element->document()->frame()->page() : nullptr;
        if (!value)
            return NPERR_INVALID_PARAM;
        *static_cast<int32_t*>(value) = page && page->chromeClient() ? page->chromeClient()->getOwnWindow() : -1;
        return NPERR_NO_ERROR;
    }
    case NPNVWindowNPObject:
    case NPNVPluginElementNPObject: {
        if (!value)
            return NPERR_INVALID_PARAM;
        Frame* frame = m_element->document()->frame();
        // Script access to the element is given for these three tags only; for another element the
        // object stays null.
        bool pluginElement = m_element->hasTagName(embedTag) || m_element->hasTagName(objectTag) || m_element->hasTagName(appletTag);
        NPObject* object = nullptr;
        if (variable == NPNVWindowNPObject)
            object = NPRuntime::windowObject(frame);
        else if (pluginElement)
            object = NPRuntime::nodeObject(frame, m_element);
        *static_cast<NPObject**>(value) = object;
        // The result is written even when it is null, and the error code reports that case.
        return object ? NPERR_NO_ERROR : NPERR_GENERIC_ERROR;
    }
    case NPNVControlHandle: {
        Frame* frame = m_element->document()->frame();
        if (!value)
            return NPERR_INVALID_PARAM;
        *static_cast<void**>(value) = frame ? frame->ownerControl() : nullptr;
        return frame && frame->ownerControl() ? NPERR_NO_ERROR : NPERR_GENERIC_ERROR;
    }
    case NPNVViewText:
    case NPNVElementId:
        if (!value)
            return NPERR_INVALID_PARAM;
        // The members keep the text alive after the return. Both are rewritten on each request for
        // either variable, so a plug-in should not hold an earlier pointer across another request;
        // the copy variants below avoid that.
        m_viewText = m_mimeType.utf8String();
        m_elementId = m_element->getAttribute(HTMLNames::idAttr).string().utf8String();
        *static_cast<const char**>(value) = variable == NPNVViewText ? m_viewText.c_str() : m_elementId.c_str();
        return NPERR_NO_ERROR;
    case NPNVViewTextCopy:
        return copyText(m_mimeType.utf8String(), value);
    case NPNVElementIdCopy:
        return copyText(m_element->getAttribute(HTMLNames::idAttr).string().utf8String(), value);
    default:
        return NPERR_GENERIC_ERROR;
    }
}

NPError PluginView::setValue(NPPVariable variable, void* value)
{
    if (variable != NPPVpluginWindowBool)
        return NPERR_GENERIC_ERROR;
    // The pointer itself carries the boolean and is not read through. From then on
    // invalidateRect() ignores the plug-in's requests.
    m_windowed = value;
    return NPERR_NO_ERROR;
}

bool PluginView::takesNavigationEvents()
{
    return isStarted() && pluginValue(NPPVpluginDrawsThroughHost) == 1;
}

void PluginView::sendNavigationEvent()
{
    dispatchNPEvent(NPEventNavigationSelect, 0, 0);
}

bool PluginView::handleMouseEvent(const String& type, int x, int y)
{
    static const struct {
        const char* name;
        // Goes to the plug-in as the first value of the mouse event. Types are matched by exact
        // name, and one not listed is not passed on.
        uintptr_t subtype;
    } kinds[] = { { "mousemove", 6 }, { "mouseover", 7 }, { "mousedown", 8 }, { "mouseup", 9 }, { "click", 10 }, { "mouseout", 11 } };
    if (!isStarted())
        return false;
    for (const auto& kind : kinds) {
        if (type != kind.name)
            continue;
        // Pressing the button focuses the element before the plug-in sees the event.
        if (kind.subtype == 8)
            m_element->document()->setFocusedNode(m_element);
        // The point becomes relative to the view, as floats in slots 1 and 2: with the view at
        // (100, 50), a point at (130, 70) is sent as 30 and 20.
        float block[8] = { 0, static_cast<float>(x - this->x()), static_cast<float>(y - this->y()), 0, 0, 0, 0, 0 };
        return !dispatchNPEvent(NPEventMouse, kind.subtype, reinterpret_cast<uintptr_t>(block));
    }
    return false;
}

} // namespace WebCore
