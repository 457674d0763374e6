/*
 * Keeps a form's list of controls and turns a submit into a request body handed to the frame
 * loader. A click or Enter leads to prepareSubmit, which fires the submit event and then calls
 * submit; that picks the address, target and encoding, has createFormData collect name and value
 * pairs from the controls, and passes the result on. The method decides the encoding, so
 * everything that depends on enctype also depends on isPost. Flags for submit and reset stop event
 * handlers from re-entering either operation.
 */
#include "engine/html/HTMLFormElement.h"

#include "engine/dom/Document.h"
#include "engine/dom/Event.h"
#include "engine/dom/EventNames.h"
#include "engine/html/FormDataList.h"
#include "engine/html/HTMLCollection.h"
#include "engine/html/HTMLFormControlElement.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/Frame.h"
#include "engine/platform/network/FormData.h"
#include "engine/wtf/ASCIICType.h"

#include <random>

namespace WebCore {

using namespace HTMLNames;

HTMLFormElement::HTMLFormElement(const QualifiedName& name, Document* document)
    : HTMLElement(name, document)
{
}

HTMLFormElement::~HTMLFormElement()
{
    // The list holds plain pointers and does not own the controls, so those still registered are
    // told that the form is going.
    for (HTMLFormControlElement* control : m_formElements)
        control->formDestroyed();
}

// Anything but "post" counts as "get", including a missing attribute; " POST " gives "post", since
// space and case are ignored.
String HTMLFormElement::method() const { return equalIgnoringCase(getAttribute(methodAttr).string().stripWhiteSpace(), "post") ? "post" : "get"; }

String HTMLFormElement::enctype() const
{
    // A form that is not a post reports url-encoding whatever its enctype says, so isMultipart can
    // be true only for a post.
    if (!isPost())
        return "application/x-www-form-urlencoded";
    String type = getAttribute(enctypeAttr).string().stripWhiteSpace().lower();
    if (type == "multipart/form-data" || type == "text/plain")
        return type;
    // Missing or unknown types fall back to url-encoding too.
    return "application/x-www-form-urlencoded";
}

bool HTMLFormElement::isMultipart() const { return enctype() == "multipart/form-data"; }

void HTMLFormElement::registerFormElement(HTMLFormControlElement* control)
{
    // Registering twice leaves one entry, which lets removeFormElement stop at its first match.
    // Entries stay in the order of registration, which need not be tree order.
    for (HTMLFormControlElement* existing : m_formElements) {
        if (existing == control)
            return;
    }
    m_formElements.push_back(control);
}

void HTMLFormElement::removeFormElement(HTMLFormControlElement* control)
{
    for (auto it = m_formElements.begin(); it != m_formElements.end(); ++it) {
        if (*it == control) {
            // Erasing invalidates the iterator, so the loop must end here.
            m_formElements.erase(it);
            return;
        }
    }
}

unsigned HTMLFormElement::length() const { return static_cast<unsigned>(m_formElements.size()); }

PassRefPtr<HTMLCollection> HTMLFormElement::elements() { return HTMLCollection::create(this, HTMLCollection::FormElements); }

TextEncoding HTMLFormElement::dataEncoding() const
{
    // The first usable name in accept-charset wins, so for "bogus,utf-8" an unknown first name is
    // passed over and UTF-8 is taken. With none usable the document's encoding applies, and
    // Latin-1 if that is invalid as well.
    Vector<String> names;
    acceptCharset().replace(',', ' ').split(' ', names);
    for (const String& name : names) {
        TextEncoding encoding(name);
        if (encoding.isValid())
            return encoding;
    }
    TextEncoding documentEncoding(document()->inputEncoding());
    return documentEncoding.isValid() ? documentEncoding : Latin1Encoding();
}

// Form url-encoding: letters, digits and "*-._" stay, space is '+', the rest %XX.
static void appendURLEncoded(Vector<char>& out, const CString& text)
{
    for (size_t i = 0; i < text.length(); ++i) {
        // Taken as unsigned, the byte stays in 0 to 255, so 0xE9 is written as %E9.
        unsigned char c = text.data()[i];
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' || c == '.' || c == '_')
            out.push_back(static_cast<char>(c));
        else if (c == ' ')
            out.push_back('+');
        else {
            out.push_back('%');
            out.push_back(upperNibbleToASCIIHexDigit(c));
            out.push_back(lowerNibbleToASCIIHexDigit(c));
        }
    }
}

static void appendString(Vector<char>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text)); }
static void appendString(Vector<char>& out, const CString& text) { out.insert(out.end(), text.data(), text.data() + text.length()); }

// A name inside a quoted header parameter: quotes and line breaks escaped.
static void appendQuotedParameter(Vector<char>& out, const CString& text)
{
    // A raw quote would end the parameter early and a raw line break would end the header line, so
    // these three bytes are replaced and the others are copied as they are.
    for (size_t i = 0; i < text.length(); ++i) {
        char c = text.data()[i];
        if (c == '"')
            appendString(out, "%22");
        else if (c == '\r')
            appendString(out, "%0D");
        else if (c == '\n')
            appendString(out, "%0A");
        else
            out.push_back(c);
    }
}

// Guesses the type from the text after the last dot, ignoring case: "photo.JPG" gives image/jpeg.
// A name with no dot or an extension not in the table gives application/octet-stream.
static const char* mimeTypeForFileName(const String& fileName)
{
    static const struct {
        const char* extension;
        const char* type;
    } types[] = { { "txt", "text/plain" }, { "html", "text/html" }, { "htm", "text/html" }, { "xml", "text/xml" }, { "jpg", "image/jpeg" }, { "jpeg", "image/jpeg" }, { "png", "image/png" }, { "gif", "image/gif" }, { "wml", "text/vnd.wap.wml" }, { "pdf", "application/pdf" }, { "mp3", "audio/mpeg" }, { "3gp", "video/3gpp" }, { "amr", "audio/amr" } };
    int dot = fileName.reverseFind('.');
    if (dot < 0)
        return "application/octet-stream";
    String extension = fileName.substring(dot + 1).lower();
    for (const auto& entry : types) {
        if (extension == entry.extension)
            return entry.type;
    }
    return "application/octet-stream";
}

PassRefPtr<FormData> HTMLFormElement::createFormData(const CString& boundary)
{
    FormDataList list(dataEncoding());
    bool multipart = isMultipart();
    // Values go in tree order, as the page shows the controls.
    for (Node* n = document(); n; n = n->traverseNextNode()) {
        if (!n->isFormControlElement())
            continue;
        // The walk covers the whole document, so a control outside this form's subtree still takes
        // part if its form() is this form. Disabled controls send nothing.
        HTMLFormControlElement* control = static_cast<HTMLFormControlElement*>(n);
        if (control->form() == this && !control->disabled())
            control->appendFormData(list, multipart);
    }
    RefPtr<FormData> result = FormData::create();
    Vector<char> buffer;
    // Items alternate between a name and its value, so both loops below step by two, and the i + 1
    // test keeps them from reading past the end.
    const Vector<FormDataList::Item>& items = list.items();
    if (!multipart) {
        bool plain = enctype() == "text/plain";
        for (size_t i = 0; i + 1 < items.size(); i += 2) {
            // Plain text writes one name=value line per pair and escapes nothing.
            if (plain) {
                appendString(buffer, items[i].data);
                buffer.push_back('=');
                appendString(buffer, items[i + 1].data);
                appendString(buffer, "\r\n");
                continue;
            }
            // The separator goes only between pairs. With "a b" = "1&2" and "c" = "3" the body is
            // a+b=1%262&c=3.
            if (!buffer.empty())
                buffer.push_back('&');
            appendURLEncoded(buffer, items[i].data);
            buffer.push_back('=');
            appendURLEncoded(buffer, items[i + 1].data);
        }
        result->appendData(buffer.data(), buffer.size());
        return result.release();
    }
    result->setBoundary(boundary);
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        // Each part opens with two dashes and the boundary, then its headers, a blank line and its
        // content.
        appendString(buffer, "--");
        appendString(buffer, boundary);
        appendString(buffer, "\r\nContent-Disposition: form-data; name=\"");
        appendQuotedParameter(buffer, items[i].data);
        buffer.push_back('"');
        const FormDataList::Item& value = items[i + 1];
        if (value.isFile) {
            String fileName = value.filename;
            // Only the last path component is sent as the file name: "/docs/a.txt" goes out as
            // "a.txt". The full path is still needed below to attach the file.
            int slash = fileName.reverseFind('/');
            String baseName = slash >= 0 ? fileName.substring(slash + 1) : fileName;
            appendString(buffer, "; filename=\"");
            appendQuotedParameter(buffer, list.encoding().encode(baseName));
            appendString(buffer, "\"\r\nContent-Type: ");
            appendString(buffer, fileName.isEmpty() ? "application/octet-stream" : mimeTypeForFileName(fileName));
            appendString(buffer, "\r\n\r\n");
            // The text so far must be handed over before the file so that the pieces keep their
            // order. The buffer is then emptied, or the same headers would be sent again with the
            // next piece.
            result->appendData(buffer.data(), buffer.size());
            buffer.clear();
            // With no file chosen the part is still sent, with an empty file name and no content.
            if (!fileName.isEmpty())
                result->appendFile(fileName);
        } else {
            appendString(buffer, "\r\n\r\n");
            appendString(buffer, value.data);
        }
        appendString(buffer, "\r\n");
    }
    // Two dashes after the boundary mark the end of the body. With no items this closing line is
    // the whole body.
    appendString(buffer, "--");
    appendString(buffer, boundary);
    appendString(buffer, "--\r\n");
    result->appendData(buffer.data(), buffer.size());
    return result.release();
}

// Builds a fixed prefix plus 16 random letters or digits, 38 characters in all, to make a clash
// with the submitted content unlikely.
static CString generateBoundary()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device device;
    std::string boundary = "----WebKitFormBoundary";
    // The modulus is 62 and not the array size, which also counts the terminating zero.
    for (int i = 0; i < 16; ++i)
        boundary.push_back(alphabet[device() % 62]);
    return CString(boundary.c_str());
}

bool HTMLFormElement::prepareSubmit(Event* event, HTMLFormControlElement* submitter)
{
    Frame* frame = document()->frame();
    if (m_inSubmit || !frame)
        return false;
    // While the handlers run, a call to submit or prepareSubmit on this form returns at once.
    m_inSubmit = true;
    // A handler may drop the last other reference to the form; this one keeps the members usable
    // until the method returns.
    RefPtr<Node> protect(this);
    bool proceed = dispatchHTMLEvent(eventNames().submitEvent, true, true);
    // Must be cleared before submit is called, since submit refuses to run while the flag is set.
    m_inSubmit = false;
    if (proceed)
        submit(event, submitter);
    return proceed;
}

void HTMLFormElement::submitImplicitly(Event* event)
{
    unsigned textFields = 0;
    for (HTMLFormControlElement* control : m_formElements) {
        // The first usable button in the list gets a simulated click, so its own activation
        // handling submits the form with that button as submitter. Returning at once also means
        // the loop never continues over a list that handlers may have changed.
        if (control->isSuccessfulSubmitButton()) {
            control->dispatchSimulatedClick(event);
            return;
        }
        if (control->hasTagName(inputTag) && static_cast<HTMLInputElement*>(control)->isTextField())
            ++textFields;
    }
    // Without a button, Enter submits only when there is exactly one text field; with two, nothing
    // happens.
    if (textFields == 1)
        prepareSubmit(event, nullptr);
}

void HTMLFormElement::submit(Event* event, HTMLFormControlElement* submitter, bool lockHistory)
{
    Frame* frame = document()->frame();
    if (!frame || m_inSubmit)
        return;
    m_inSubmit = true;
    RefPtr<Node> protect(this);
    // The mark is set only while the data is collected, so of the submit buttons just the one used
    // adds its name and value.
    if (submitter)
        submitter->setActivatedSubmit(true);
    // An empty or blank action submits to the document's own address.
    KURL actionURL = document()->completeURL(action().stripWhiteSpace().isEmpty() ? document()->url().string() : action().stripWhiteSpace());
    String frameTarget = target().isEmpty() ? document()->baseTarget() : target();
    // The same boundary must go into the body and the content type, or the receiver could not
    // split the parts.
    CString boundary = isMultipart() ? generateBoundary() : CString();
    RefPtr<FormData> data = createFormData(boundary);
    if (submitter)
        submitter->setActivatedSubmit(false);
    String contentType = enctype();
    if (isMultipart())
        contentType = contentType + "; boundary=" + String(boundary.data());
    frame->loader()->submitForm(isPost() ? "POST" : "GET", actionURL, data.release(), frameTarget, contentType, event, lockHistory);
    m_inSubmit = false;
}

void HTMLFormElement::reset()
{
    // A reset called from a reset handler is ignored, as is one in a document without a frame.
    if (m_inReset || !document()->frame())
        return;
    m_inReset = true;
    RefPtr<Node> protect(this);
    if (dispatchHTMLEvent(eventNames().resetEvent, true, true)) {
        // The loop runs over a copy, so changes to the list during the resets do not disturb it.
        Vector<HTMLFormControlElement*> controls = m_formElements;
        for (HTMLFormControlElement* control : controls)
            control->reset();
    }
    m_inReset = false;
}

void HTMLFormElement::parseMappedAttribute(MappedAttribute* attribute) { HTMLElement::parseMappedAttribute(attribute); }

} // namespace WebCore
