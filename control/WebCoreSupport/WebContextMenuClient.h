/*
 * Gives the engine a context menu client whose one callback makes the object free itself.
 */
#pragma once

#include "engine/page/ContextMenuClient.h"

namespace WebControl {

// No context menus.
class WebContextMenuClient final : public WebCore::ContextMenuClient {
public:
    void contextMenuDestroyed() override { delete this; }

private:
    ~WebContextMenuClient() override = default;
};

} // namespace WebControl
