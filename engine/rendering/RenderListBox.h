#pragma once

#include "engine/platform/PopupMenuClient.h"
#include "engine/wtf/RefPtr.h"
#include "engine/wtf/Vector.h"

namespace WebCore {

class HTMLElement;
class HTMLSelectElement;
class PopupMenu;

// A select element's choices as a popup client: the platform's list shows its options and
// groups, and the choice made there becomes the element's selection with one change event.
class RenderListBox : public PopupMenuClient {
public:
    // A list box (size or multiple) uses a list with check marks; a drop-down a plain list.
    explicit RenderListBox(HTMLSelectElement*);
    ~RenderListBox() override;

    HTMLSelectElement* selectElement() const { return m_select; }
    bool popupIsVisible() const { return m_popupIsVisible; }
    void showPopup();
    void hidePopup() override;

    void valueChanged(int listIndex, bool fireEvents = true) override;
    String itemText(unsigned listIndex) const override;
    bool itemIsEnabled(unsigned listIndex) const override;
    int listSize() const override;
    int selectedIndex() const override;
    bool itemIsSeparator(unsigned listIndex) const override;
    bool itemIsLabel(unsigned listIndex) const override;
    bool itemIsSelected(unsigned listIndex) const override;
    void setTextFromItem(unsigned listIndex) override;
    String popupTitle() const override;

private:
    HTMLElement* listItem(unsigned listIndex) const;
    Vector<bool> selectionState() const;

    HTMLSelectElement* m_select;
    RefPtr<PopupMenu> m_popup;
    bool m_popupIsVisible { false };
    bool m_changedWhileShown { false };
    Vector<bool> m_lastSelection;
};

} // namespace WebCore
