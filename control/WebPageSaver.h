#pragma once

#include "engine/wtf/String.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace WebCore {
class CachedResource;
class Document;
class Element;
class Frame;
class Node;
} // namespace WebCore

namespace WebControl {

class WebChromeClient;

// Saves the page shown into a folder of its own under "/User/Br/SavedPage/": the markup of
// every document (the main page and each frame) as a file of its own, and the images, style
// sheets, scripts and the resources style sheets name as separate files, every reference to
// them rewritten to the local name. Links and form targets become absolute addresses so that
// they still lead to the network. Names and texts from the page are escaped or cleaned so that
// the saved files are read back as the same page and nothing is written outside the folder.
class WebPageSaver {
public:
    static const char* const savedPageFolder;

    explicit WebPageSaver(WebChromeClient*);

    // Saves the main frame under path ("/User/Br/SavedPage/NAME" writes the page as the file
    // NAME in that folder); 1 when the main page's file was written whole, 0 otherwise (and
    // for a refused path, or without bit 0 of flags).
    int32_t collectPageData(int32_t flags, WebCore::Frame*, const char* path);

    // Whether path names a folder of its own directly under the saved-page folder.
    static bool isValidSavePath(const char* path);
    // Text as markup: characters with a named reference are written as that reference.
    static std::string escapeForSavePage(const WebCore::String&);
    // An attribute value: "&", '"' and "<" become references.
    static std::string escapeAttribute(const WebCore::String&);
    static std::string resolveSavePageURL(const std::string& base, const std::string& reference);
    // Script text without its document.write calls (their output is already in the page).
    static std::string stripDocumentWrite(const std::string&);
    // A free file name for address in folder; counter numbers names already taken.
    static std::string makeSavePageFileName(const std::string& address, const std::string& folder);

private:
    struct DocumentSave {
        WebCore::Document* document { nullptr };
        std::string folder;
        std::string fileName;
        int32_t fileSlot { -1 };
        std::vector<std::string> pieces;
        bool written { true };
    };

    bool saveDocument(DocumentSave&);
    void saveNode(DocumentSave&, WebCore::Node*);
    void saveChildren(DocumentSave&, WebCore::Node*);
    void saveElement(DocumentSave&, WebCore::Element*);
    void saveText(DocumentSave&, WebCore::Node*);
    void appendStartTag(DocumentSave&, WebCore::Element*);
    // The value written for an attribute of element; false leaves the attribute out.
    bool attributeValue(DocumentSave&, WebCore::Element*, const WebCore::String& name, const WebCore::String& value, std::string& out);
    std::string saveFrame(DocumentSave&, WebCore::Element*);
    std::string saveImage(WebCore::Element*, const std::string& address);
    std::string saveStyleSheet(WebCore::Document*, const std::string& address, WebCore::CachedResource* sheet = nullptr);
    std::string saveScript(WebCore::Element*, const std::string& address);
    std::string saveStyleText(WebCore::Document*, const std::string& text, const std::string& base, int depth);
    std::string saveResourceFromText(WebCore::Document*, const std::string& text, const std::string& base);
    // The cached resource address a reference of a style text names, or empty.
    std::string cachedAddress(WebCore::Document*, const std::string& base, const std::string& reference);
    // Writes a complete resource file; its name, or empty when it could not be written.
    std::string writeResource(const std::string& address, const char* data, size_t length, const char* extension);
    // name, or a numbered form of it that neither a file of folder nor the main page's file
    // (written last, so not there yet) has.
    std::string freeName(const std::string& name, const std::string& folder) const;
    bool flush(DocumentSave&, bool last);
    void flushWhenLong(DocumentSave&);

    WebChromeClient* m_chrome;
    std::string m_mainFolder;
    std::string m_mainFileName;
    std::map<std::string, std::string> m_savedResources;
};

} // namespace WebControl
