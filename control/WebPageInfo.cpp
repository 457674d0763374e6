/*
 * Reads facts about the current page straight from the control's main frame on each call, keeping
 * no copy of its own. The text getters fetch the value from the document, frame or loader and pass
 * it with the host's buffer and size to copyCutText, whose result they return unchanged. A missing
 * frame or document is tested for at each step, so a control without a page still gets an answer.
 */
#include "control/WebPageInfo.h"

#include "control/WebControl.h"
#include "control/WebTextCopy.h"
#include "engine/dom/Document.h"
#include "engine/loader/DocumentLoader.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "port/loader/icon/IconStorageKrt.h"

namespace WebControl {

WebPageInfo::WebPageInfo(WebControl* control)
    : m_control(control)
{
}

static WebCore::Document* mainDocument(WebControl* control)
{
    WebCore::Frame* frame = control->mainFrame();
    return frame ? frame->document() : nullptr;
}

int32_t WebPageInfo::getTitle(char* buffer, int32_t size)
{
    WebCore::Document* document = mainDocument(m_control);
    return copyCutText(document ? document->title() : WebCore::String(""), buffer, size);
}

int32_t WebPageInfo::getURL(char* buffer, int32_t size)
{
    WebCore::Document* document = mainDocument(m_control);
    return copyCutText(document ? document->url().string() : WebCore::String(""), buffer, size);
}

int32_t WebPageInfo::getMainResourceSize(int32_t* out)
{
    // Only the out pointer is checked; the size comes from the control, not from the frame.
    if (!out)
        return WEBCONTROL_NULL_POINTER;
    *out = m_control->mainResourceSize();
    return WEBCONTROL_OK;
}

int32_t WebPageInfo::getLastModified(char* buffer, int32_t size)
{
    WebCore::Frame* frame = m_control->mainFrame();
    return copyCutText(frame ? frame->lastModified() : WebCore::String(""), buffer, size);
}

int32_t WebPageInfo::getMimeType(char* buffer, int32_t size)
{
    WebCore::Frame* frame = m_control->mainFrame();
    WebCore::DocumentLoader* loader = frame ? frame->loader()->documentLoader() : nullptr;
    // A missing loader gives a null string, which the next line treats like an empty type, so both
    // report text/html.
    WebCore::String type = loader ? loader->response().mimeType() : WebCore::String();
    return copyCutText(type.isEmpty() ? WebCore::String("text/html") : type, buffer, size);
}

int32_t WebPageInfo::getIconFilePath(char* buffer, int32_t size)
{
    WebCore::Frame* frame = m_control->mainFrame();
    WebCore::KURL iconURL = frame ? frame->loader()->iconURLForPage() : WebCore::KURL();
    // Without an icon address, or without a stored file for it, the buffer is left untouched and 0
    // is returned.
    if (iconURL.isEmpty())
        return 0;
    WebCore::String path = WebCore::IconStorageKrt::instance()->iconFileForURL(iconURL.string());
    if (path.isEmpty())
        return 0;
    return copyCutText(path, buffer, size);
}

} // namespace WebControl
