// A fixture for form controls on a page of their own over the simulated platform's native
// controls, and a listener that counts the events it gets.
#pragma once

#include "engine/dom/DOMImplementation.h"
#include "engine/dom/Document.h"
#include "engine/dom/EventListener.h"
#include "engine/html/HTMLFormControlElement.h"
#include "engine/platform/PlatformTextEditor.h"
#include "sim/SimNativeControls.h"
#include "tests/support/PlatformFixture.h"

namespace formstest {

class CountingListener : public WebCore::EventListener {
public:
    explicit CountingListener(int& count)
        : m_count(count)
    {
    }
    void handleEvent(WebCore::Event*, bool) override { ++m_count; }

private:
    int& m_count;
};

class FormPageTest : public qvbtest::PlatformTest {
protected:
    // The page's markup, parsed when the test starts.
    virtual const char* page() const = 0;

    void SetUp() override
    {
        qvbtest::PlatformTest::SetUp();
        m_document = WebCore::DOMImplementation::instance()->createDocument("text/html", nullptr);
        m_document->open();
        m_document->write(page());
        m_document->close();
    }
    void TearDown() override
    {
        WebCore::PlatformTextEditor::releaseWindowMgr();
        m_document = nullptr;
        qvbtest::PlatformTest::TearDown();
    }
    WebCore::HTMLFormControlElement* element(const char* id) { return static_cast<WebCore::HTMLFormControlElement*>(m_document->getElementById(id)); }
    krtsim::SimNativeControls& controls() { return *platform().find<krtsim::SimNativeControls>(); }

    RefPtr<WebCore::Document> m_document;
};

} // namespace formstest
