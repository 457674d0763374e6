#pragma once

#include "engine/html/HTMLElement.h"

#include <memory>

namespace WebCore {

class PluginView;

// An element shown by a plug-in (embed, object): the view is made and started when the render
// step first asks for it; without a plug-in for its type the element shows its own content.
class HTMLPlugInElement : public HTMLElement {
public:
    ~HTMLPlugInElement() override;

    // The URL and MIME type the plug-in is chosen by.
    virtual String url() const = 0;
    virtual String serviceType() const = 0;
    // The started view; null when no plug-in handles the element or it failed to start.
    PluginView* pluginView();
    void defaultEventHandler(Event*) override;
    void removedFromDocument() override;

protected:
    HTMLPlugInElement(const QualifiedName&, Document*);

private:
    std::unique_ptr<PluginView> m_view;
    bool m_triedView { false };
};

} // namespace WebCore
