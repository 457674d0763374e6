/*
 * Declares the object through which the host queries a control's page; it holds nothing but a
 * pointer to that control.
 */
#pragma once

#include "memory/PlatformAllocator.h"
#include "qvb/WebControl.h"

namespace WebControl {

class WebControl;

// The current page of a control as the host reads it.
class WebPageInfo : public IPageInfo, public WMM::PlatformAllocator {
public:
    explicit WebPageInfo(WebControl*);

    // Destroys the object itself, so it must have been made with new.
    void release() override { delete this; }
    int32_t getTitle(char* buffer, int32_t size) override;
    int32_t getURL(char* buffer, int32_t size) override;
    int32_t getMainResourceSize(int32_t* out) override;
    int32_t getLastModified(char* buffer, int32_t size) override;
    int32_t getMimeType(char* buffer, int32_t size) override;
    int32_t getIconFilePath(char* buffer, int32_t size) override;

private:
    // Borrowed and used without a null test, so it must outlive this object.
    WebControl* m_control;
};

} // namespace WebControl
