#pragma once

#include "engine/platform/Timer.h"
#include "engine/platform/Widget.h"
#include "engine/platform/network/ResourceRequest.h"
#include "engine/platform/plugins/npapi.h"
#include "engine/wtf/RefPtr.h"
#include "engine/wtf/String.h"
#include "engine/wtf/Vector.h"

#include <memory>
#include <string>
#include <vector>

namespace WebCore {

class Element;
class PluginPackage;
class PluginStream;

// A windowless plug-in instance shown for an embed or object element: it is started with the
// element's attributes, fed its URL, drawn into a pixel surface that is painted in the page,
// and given the page's mouse events.
class PluginView : public Widget {
public:
    enum Status { NotStarted,
        Started,
        CannotLoad };

    // The view for the plug-in that handles mimeType (or the URL's extension); null when none does.
    static std::unique_ptr<PluginView> create(Element*, const String& url, const String& mimeType);
    ~PluginView() override;

    // Loads the package and starts the instance; false (status CannotLoad) when either fails.
    bool start();
    // Stops the streams and destroys the instance; the view is then stopped for good.
    void stop();
    Status status() const { return m_status; }
    bool isStarted() const { return m_status == Started; }
    Element* element() const { return m_element; }
    NPP instance() { return &m_instance; }
    const NPPluginFuncs* pluginFuncs() const;
    static PluginView* fromInstance(NPP);

    // Sizes the plug-in's surface to the rectangle, lets it draw, and paints the surface there.
    void paint(GraphicsContext*, const IntRect& rect) override;
    void invalidateRect(const IntRect&) override;
    // A mouse event at a point of the page's contents; true when the plug-in took it.
    bool handleMouseEvent(const String& type, int x, int y);

    // NPN_GetValue for this view's instance.
    NPError getValue(NPNVariable, void* value);
    // NPN_SetValue for this view's instance: a non-null value of variable 13 makes it windowed.
    NPError setValue(NPPVariable, void* value);
    // Windowed plug-ins draw into a window of their own, which the handset does not give them.
    bool isWindowed() const { return m_windowed; }
    // Whether the plug-in draws through the host, which makes it take navigation events.
    bool takesNavigationEvents();
    // The user selected the plug-in's element with the navigation keys.
    void sendNavigationEvent();
    // NPN_GetURLNotify and NPN_GetURL (no target: the data goes to the plug-in).
    NPError getURL(const char* url, const char* target, bool notify, void* notifyData);
    // NPN_PostURLNotify and NPN_PostURL: buffer is the body (a file to post sends none).
    NPError postURL(const char* url, const char* target, uint32_t length, const char* buffer, bool file, bool notify, void* notifyData);
    void streamDidFinish(PluginStream*);
    // Calls into the plug-in run with this flag set.
    bool isCallingPlugin() const { return m_callingPlugin; }
    // Marks the view as calling into its plug-in for a scope.
    class CallingPlugin {
    public:
        explicit CallingPlugin(PluginView* view)
            : m_view(view)
            , m_was(view->m_callingPlugin)
        {
            m_view->m_callingPlugin = true;
        }
        ~CallingPlugin() { m_view->m_callingPlugin = m_was; }

    private:
        PluginView* m_view;
        bool m_was;
    };

private:
    PluginView(Element*, PluginPackage*, const String& url, const String& mimeType);
    int16_t dispatchNPEvent(uint16_t type, uintptr_t value1, uintptr_t value2);
    // Starts a stream of the request's answer to the plug-in.
    NPError load(ResourceRequest&, const char* target, bool notify, void* notifyData);
    // The body of a post from the file path names (the port's); buffer stays empty when the
    // platform does not read it.
    NPError handlePostReadFile(std::vector<char>& buffer, uint32_t length, const char* path);
    bool resizeSurface(int width, int height);
    bool canAffordSurface(const IntSize&) const;
    int32_t pluginValue(NPPVariable);
    void paintMissingPlugin(GraphicsContext*, const IntRect&);
    // Repaints a rectangle of the plug-in (in its own coordinates) in the page.
    void repaintInPage(const IntRect&);
    void invalidateTimerFired(Timer<PluginView>*);
    void destroyStreams();

    Element* m_element;
    RefPtr<PluginPackage> m_package;
    String m_url;
    String m_mimeType;
    NPP_t m_instance {};
    NPWindow m_window {};
    NPDrawSurface m_surface {};
    // The last size the plug-in took, used again when a new size cannot be afforded.
    IntSize m_acceptedSize;
    bool m_sizeFallback { false };
    std::vector<uint8_t> m_pixels;
    std::string m_viewText;
    std::string m_elementId;
    std::vector<std::unique_ptr<PluginStream>> m_streams;
    // Rectangles a throttled plug-in invalidated, repainted when the timer fires.
    std::vector<IntRect> m_invalidRects;
    Timer<PluginView> m_invalidateTimer;
    Status m_status { NotStarted };
    bool m_packageLoaded { false };
    bool m_callingPlugin { false };
    bool m_shownSent { false };
    bool m_windowed { false };
    bool m_refusedToDraw { false };
};

} // namespace WebCore
