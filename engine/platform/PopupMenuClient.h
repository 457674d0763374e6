#pragma once

#include "engine/wtf/String.h"

namespace WebCore {

// What a list shown in a popup asks of its owner: the items by list index and the choice.
class PopupMenuClient {
public:
    virtual ~PopupMenuClient() = default;

    // Index -1 means no item was chosen.
    virtual void valueChanged(int listIndex, bool fireEvents = true) = 0;
    virtual String itemText(unsigned listIndex) const = 0;
    virtual bool itemIsEnabled(unsigned listIndex) const = 0;
    virtual int listSize() const = 0;
    virtual int selectedIndex() const = 0;
    virtual void hidePopup() = 0;
    virtual bool itemIsSeparator(unsigned listIndex) const = 0;
    virtual bool itemIsLabel(unsigned listIndex) const = 0;
    virtual bool itemIsSelected(unsigned listIndex) const = 0;
    virtual void setTextFromItem(unsigned listIndex) = 0;
    virtual String popupTitle() const = 0;
};

} // namespace WebCore
