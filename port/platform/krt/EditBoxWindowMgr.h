#pragma once

#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/Vector.h"
#include "krt/KrtWindowManager.h"

#include <cstdint>

namespace WebCore {

class PlatformTextEditor;

// The open native editors of the module and the handlers of their windows.
class EditBoxWindowMgr {
    WTF_MAKE_FAST_ALLOCATED;

public:
    static EditBoxWindowMgr* instance();
    static void destroyInstance();

    // The open editor one of whose windows is the handle (the last registered wins), or null.
    PlatformTextEditor* findEditor(int32_t window) const;
    void addEditor(PlatformTextEditor*);
    void removeEditor(PlatformTextEditor*);
    // Reads the edit control's text and hands it to the editor's client.
    void sendTextToClient(int32_t window);

    static const KrtWmHandlerRange* mainWindowHandlers();
    static const KrtWmHandlerRange* editControlHandlers();
    static const KrtWmHandlerRange* inlineEditorHandlers();

private:
    Vector<PlatformTextEditor*> m_editors;
};

} // namespace WebCore
