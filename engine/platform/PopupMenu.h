#pragma once

#include "engine/platform/graphics/IntRect.h"
#include "engine/wtf/PassRefPtr.h"
#include "engine/wtf/RefCounted.h"

namespace WebCore {

class FrameView;
class PopupMenuClient;
class PopupMenuListImpl;

// A list of choices shown by the platform (implemented by the port).
class PopupMenu : public RefCounted<PopupMenu> {
public:
    static PassRefPtr<PopupMenu> create(PopupMenuClient*, bool multipleSelection);
    virtual ~PopupMenu();

    void show(const IntRect&, FrameView*, int index);
    void hide();
    void updateFromElement();
    static bool itemWritingDirectionIsNatural();

    PopupMenuClient* client() const { return m_client; }
    bool multipleSelection() const { return m_multipleSelection; }
    bool isShown() const { return m_list; }
    // The client goes away before the popup: nothing reaches it afterwards.
    void disconnectClient();

protected:
    PopupMenu(PopupMenuClient*, bool multipleSelection);

private:
    void populate();

    PopupMenuClient* m_client;
    PopupMenuListImpl* m_list { nullptr };
    bool m_multipleSelection;
};

} // namespace WebCore
