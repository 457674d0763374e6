#pragma once

namespace WebCore {
class Frame;
} // namespace WebCore

namespace WebControl {

// The script objects through which a page reaches the host's services: the `widget` object
// tree of widget controls and the feed-subscription function of every page. Each method
// forwards to the frame's chrome client; a frame whose page is gone answers undefined.
class WidgetObject {
public:
    // Adds the objects to the frame's new window shell. Only a widget control's main frame,
    // and frames showing the main frame's origin, get `widget`: a third-party frame inside a
    // widget reaches no device service.
    static void install(WebCore::Frame*);
    // Whether the frame's scripts may reach the widget's services.
    static bool mayUseDeviceServices(WebCore::Frame*);
};

} // namespace WebControl
