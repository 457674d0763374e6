/*
 * Lets a host react to context menu commands; apart from the pure virtual contextMenuDestroyed,
 * the hooks do nothing until overridden.
 */
#pragma once

#include "engine/platform/KURL.h"

namespace WebCore {

class Frame;

class ContextMenuClient {
public:
    virtual void contextMenuDestroyed() = 0;

    virtual void contextMenuItemSelected(int /*action*/, const String& /*title*/) { }
    virtual void downloadURL(const KURL&) { }
    virtual void copyImageToClipboard(const KURL&) { }
    virtual void searchWithGoogle(const Frame*) { }
    virtual void lookUpInDictionary(Frame*) { }
    virtual void speak(const String&) { }
    virtual void stopSpeaking() { }

protected:
    // Protected, so code that holds only this type cannot delete the client.
    virtual ~ContextMenuClient() = default;
};

} // namespace WebCore
