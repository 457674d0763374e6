/*
 * Holds a page and its client as plain pointers and hands them out; it does not delete them or
 * check them for null.
 */
#pragma once

#include "engine/wtf/FastMalloc.h"

namespace WebCore {

class ChromeClient;
class Page;

// The page's window, through its client.
class Chrome {
    WTF_MAKE_FAST_ALLOCATED;

public:
    Chrome(Page* page, ChromeClient* client)
        : m_page(page)
        , m_client(client)
    {
    }
    ChromeClient* client() const { return m_client; }
    Page* page() const { return m_page; }

private:
    Page* m_page;
    ChromeClient* m_client;
};

} // namespace WebCore
