/*
 * Gives page scripts their DOM by wrapping native objects in Duktape objects and filling the
 * global object with window, document, location, history, timers and XMLHttpRequest.
 * installWindowObjects() is the entry: it stores the controller and a shared node prototype in the
 * global stash, which has to happen before pushNode() can wrap a node. A later script call
 * recovers its node or request from a hidden pointer on `this`, and its frame, document or current
 * event through the stashed controller. Wrappers own one reference to their native object and give
 * it back in a finalizer. DOM error codes and failed checks become script errors.
 */
#include "engine/bindings/JSDOMBinding.h"

#include "engine/bindings/JSEventListener.h"
#include "engine/bindings/JSGlobalState.h"
#include "engine/bindings/JSScheduledAction.h"
#include "engine/bindings/ScriptController.h"
#include "engine/bindings/XMLHttpRequest.h"
#include "engine/dom/Document.h"
#include "engine/dom/Element.h"
#include "engine/dom/Event.h"
#include "engine/dom/NamedAttrMap.h"
#include "engine/dom/NodeList.h"
#include "engine/dom/Text.h"
#include "engine/history/BackForwardList.h"
#include "engine/html/HTMLCollection.h"
#include "engine/html/HTMLElement.h"
#include "engine/html/HTMLInputElement.h"
#include "engine/html/HTMLTextAreaElement.h"
#include "engine/html/HTMLTokenizer.h"
#include "engine/loader/FrameLoader.h"
#include "engine/page/ChromeClient.h"
#include "engine/page/DOMWindow.h"
#include "engine/page/Frame.h"
#include "engine/page/FrameView.h"
#include "engine/page/Page.h"

#include <duktape.h>

namespace WebCore {

namespace {

    // Keys made with DUK_HIDDEN_SYMBOL cannot be named by ordinary script code, which keeps raw
    // pointers out of a page's reach. The first sits on node wrappers; the other two are entries
    // of the global stash.
    const char* const nodeKey = DUK_HIDDEN_SYMBOL("node");
    const char* const nodePrototypeKey = DUK_HIDDEN_SYMBOL("nodePrototype");
    const char* const controllerKey = DUK_HIDDEN_SYMBOL("controller");

    // Converts the stack slot itself, so the argument is a string afterwards. A conversion that
    // throws yields the error's text and not a script error, but it may still run a page's
    // toString(). A missing argument reads as the text undefined, which is why callers with
    // optional arguments test for that first. The explicit length keeps embedded zero characters.
    String stringArgument(duk_context* context, duk_idx_t index)
    {
        duk_size_t length = 0;
        const char* text = duk_safe_to_lstring(context, index, &length);
        return String::fromUTF8(text, length);
    }

    void pushString(duk_context* context, const String& text)
    {
        // Named so that the buffer lives through the push; Duktape makes its own copy of the
        // bytes.
        CString utf8 = text.utf8();
        duk_push_lstring(context, utf8.data(), utf8.length());
    }

    // Returns null for a value that is no node wrapper and does not throw, leaving the choice of
    // error to the caller. The stack ends as it began.
    Node* nodeAt(duk_context* context, duk_idx_t index)
    {
        // Reading a property of undefined or null would throw, so other types are turned away
        // before the lookup.
        if (!duk_is_object(context, index))
            return nullptr;
        duk_get_prop_string(context, index, nodeKey);
        // duk_get_pointer() gives null when the property is absent, which covers ordinary objects.
        Node* node = static_cast<Node*>(duk_get_pointer(context, -1));
        duk_pop(context);
        return node;
    }

    // The pointer is borrowed. It outlasts the pop because the running call still holds `this`,
    // and that wrapper holds the node. A method torn off its object, as in var f = n.appendChild;
    // f(x), ends in the TypeError; duk_type_error() does not return.
    Node* thisNode(duk_context* context)
    {
        duk_push_this(context);
        Node* node = nodeAt(context, -1);
        duk_pop(context);
        if (!node)
            duk_type_error(context, "not a node");
        return node;
    }

    // Wrappers of text nodes and of the document share the prototype with elements, so element
    // methods can be called on them. The test has to come before the cast.
    Element* thisElement(duk_context* context)
    {
        Node* node = thisNode(context);
        if (!node->isElementNode())
            duk_type_error(context, "not an element");
        return static_cast<Element*>(node);
    }

    // Refuses null as well, so a caller whose node is optional must test for null or undefined
    // beforehand, as insertBefore() does.
    Node* nodeArgument(duk_context* context, duk_idx_t index)
    {
        Node* node = nodeAt(context, index);
        if (!node)
            duk_type_error(context, "argument is not a node");
        return node;
    }

    // Returns null when the stash has no controller. installObjects() stores it before it defines
    // a function that could ask for it.
    ScriptController* controllerOf(duk_context* context)
    {
        duk_push_global_stash(context);
        duk_get_prop_string(context, -1, controllerKey);
        auto* controller = static_cast<ScriptController*>(duk_get_pointer(context, -1));
        duk_pop_2(context);
        return controller;
    }

    // Sets *frame in both outcomes, even when it returns null because the frame or its page is
    // gone. The dialog functions take null as nobody to ask.
    ChromeClient* chromeOf(duk_context* context, Frame** frame)
    {
        ScriptController* controller = controllerOf(context);
        *frame = controller ? controller->frame() : nullptr;
        Page* page = *frame ? (*frame)->page() : nullptr;
        return page ? page->chromeClient() : nullptr;
    }

    // Throws when there is no document, so callers can use the result without a test. It is the
    // frame's current document, whatever `this` is.
    Document* documentOf(duk_context* context)
    {
        ScriptController* controller = controllerOf(context);
        Frame* frame = controller ? controller->frame() : nullptr;
        Document* document = frame ? frame->document() : nullptr;
        if (!document)
            duk_error(context, DUK_ERR_ERROR, "no document");
        return document;
    }

    // Code 0 means success. Other codes leave the calling function through a script error, for
    // example DOM exception 3; the engine raises it as a C++ exception, so the caller's RefPtr and
    // String locals are still destroyed.
    void throwIfFailed(duk_context* context, ExceptionCode code)
    {
        if (code)
            duk_error(context, DUK_ERR_ERROR, "DOM exception %d", code);
    }

    // Expects the target object on top of the stack and leaves it there. A null setter makes the
    // property read-only.
    void defineAccessor(duk_context* context, const char* name, duk_c_function getter, duk_c_function setter)
    {
        duk_push_string(context, name);
        duk_push_c_function(context, getter, 0);
        duk_uint_t flags = DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE | DUK_DEFPROP_SET_CONFIGURABLE;
        if (setter) {
            duk_push_c_function(context, setter, 1);
            flags |= DUK_DEFPROP_HAVE_SETTER;
        }
        // The object lies below the name and the functions: at -3 with a getter alone (-2 - 1), at
        // -4 with a setter too (-2 - 2). The call pops everything above the object.
        duk_def_prop(context, -2 - (setter ? 2 : 1), flags);
    }

    // Expects the target on top of the stack. Duktape pads or cuts a call to the given argument
    // count, so a function may read its fixed slots without checking how many were passed;
    // DUK_VARARGS turns this off.
    void defineMethod(duk_context* context, const char* name, duk_c_function function, duk_idx_t arguments)
    {
        duk_push_c_function(context, function, arguments);
        duk_put_prop_string(context, -2, name);
    }

    // Runs when Duktape collects a wrapper, which arrives as argument 0, and gives back the
    // reference that pushNode() took.
    duk_ret_t nodeFinalizer(duk_context* context)
    {
        if (Node* node = nodeAt(context, 0)) {
            // Removed before the release, so that a second run on the same wrapper finds no
            // pointer and does not release twice.
            duk_del_prop_string(context, 0, nodeKey);
            node->deref();
        }
        return 0;
    }

    duk_ret_t appendChild(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Node* parent = thisNode(context);
        Node* child = nodeArgument(context, 0);
        ExceptionCode code = 0;
        parent->appendChild(child, code);
        throwIfFailed(context, code);
        // Returns the script's own object and not a new wrapper, so parent.appendChild(x) === x
        // holds.
        duk_dup(context, 0);
        return 1;
    }

    duk_ret_t insertBefore(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Node* parent = thisNode(context);
        Node* child = nodeArgument(context, 0);
        // A null or missing reference node means the end of the child list, as in the DOM
        // standard. A value that is neither null nor a node is an error.
        Node* reference = duk_is_null_or_undefined(context, 1) ? nullptr : nodeArgument(context, 1);
        ExceptionCode code = 0;
        parent->insertBefore(child, reference, code);
        throwIfFailed(context, code);
        duk_dup(context, 0);
        return 1;
    }

    duk_ret_t removeChild(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Node* parent = thisNode(context);
        // Holds a reference of its own, so the child outlives its removal from the parent.
        RefPtr<Node> child = nodeArgument(context, 0);
        ExceptionCode code = 0;
        parent->removeChild(child.get(), code);
        throwIfFailed(context, code);
        duk_dup(context, 0);
        return 1;
    }

    duk_ret_t getAttribute(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        const AtomicString& value = thisElement(context)->getAttribute(stringArgument(context, 0));
        // An absent attribute reads as null and an empty one as the empty string. The id and
        // className accessors do not keep this difference.
        if (value.isNull())
            duk_push_null(context);
        else
            pushString(context, value.string());
        return 1;
    }

    // Both arguments are turned into text, so a call without a value stores the word undefined.
    duk_ret_t setAttribute(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Element* element = thisElement(context);
        ExceptionCode code = 0;
        element->setAttribute(stringArgument(context, 0), AtomicString(stringArgument(context, 1)), code);
        throwIfFailed(context, code);
        return 0;
    }

    duk_ret_t removeAttribute(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Element* element = thisElement(context);
        ExceptionCode code = 0;
        element->removeAttribute(stringArgument(context, 0), code);
        return 0;
    }

    // Also serves tagName, which therefore answers on text nodes too.
    duk_ret_t nodeNameGetter(duk_context* context)
    {
        pushString(context, thisNode(context)->nodeName());
        return 1;
    }

    duk_ret_t nodeTypeGetter(duk_context* context)
    {
        duk_push_int(context, thisNode(context)->nodeType());
        return 1;
    }

    // The values are the magic numbers that installObjects() attaches to relativeGetter().
    // NextSibling is handled by the default case, so a new enumerator needs a case of its own.
    enum Relative { ParentNode,
        FirstChild,
        LastChild,
        NextSibling };

    // parentNode, firstChild, lastChild and nextSibling, by the getter's magic.
    duk_ret_t relativeGetter(duk_context* context)
    {
        // At the edge of the tree the relative is null, which pushNode() turns into script null.
        Node* node = thisNode(context);
        switch (duk_get_current_magic(context)) {
        case ParentNode:
            pushNode(context, node->parentNode());
            break;
        case FirstChild:
            pushNode(context, node->firstChild());
            break;
        case LastChild:
            pushNode(context, node->lastChild());
            break;
        default:
            pushNode(context, node->nextSibling());
            break;
        }
        return 1;
    }

    // Takes the first child again on each round and keeps no iterator, so the list may change
    // while it is being emptied.
    void removeChildren(duk_context* context, Node* node)
    {
        ExceptionCode code = 0;
        while (Node* child = node->firstChild()) {
            node->removeChild(child, code);
            // Also ends the loop: a child that cannot be removed would otherwise come back as
            // firstChild() for good.
            throwIfFailed(context, code);
        }
    }

    duk_ret_t textContentGetter(duk_context* context)
    {
        pushString(context, thisNode(context)->textContent());
        return 1;
    }

    duk_ret_t textContentSetter(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Node* node = thisNode(context);
        // Converted before the children go, because the conversion can run script that still reads
        // them.
        String text = stringArgument(context, 0);
        ExceptionCode code = 0;
        // Nodes that are not elements, such as text and comments, take the string through their
        // own setTextContent().
        if (!node->isElementNode()) {
            node->setTextContent(text, code);
            throwIfFailed(context, code);
            return 0;
        }
        // An element's children are replaced by one text node.
        removeChildren(context, node);
        // An empty string leaves the element without children instead of giving it an empty text
        // node.
        if (!text.isEmpty())
            node->appendChild(node->document()->createTextNode(text), code);
        throwIfFailed(context, code);
        return 0;
    }

    template <const char* Name>
    duk_ret_t attributeGetter(duk_context* context)
    {
        const AtomicString& value = thisElement(context)->getAttribute(String(Name));
        // Unlike getAttribute(), an absent attribute reads as the empty string here, so scripts
        // can use id and className as text without a null test.
        pushString(context, value.isNull() ? String("") : value.string());
        return 1;
    }

    template <const char* Name>
    duk_ret_t attributeSetter(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        ExceptionCode code = 0;
        thisElement(context)->setAttribute(String(Name), AtomicString(stringArgument(context, 0)), code);
        throwIfFailed(context, code);
        return 0;
    }

    // Arrays with static storage, because a string literal cannot be a template argument for a
    // const char*.
    constexpr char idName[] = "id";
    constexpr char className[] = "class";

    // Searches the frame's document and ignores `this`, so the function also works when called on
    // its own. An unknown id gives null.
    duk_ret_t getElementById(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        pushNode(context, documentOf(context)->getElementById(AtomicString(stringArgument(context, 0))));
        return 1;
    }

    duk_ret_t createElement(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        ExceptionCode code = 0;
        // Holds the new element until pushNode() has taken the wrapper's reference; after that the
        // wrapper alone may keep it alive. createTextNode() does the same.
        RefPtr<Element> element = documentOf(context)->createElement(stringArgument(context, 0), code);
        throwIfFailed(context, code);
        pushNode(context, element.get());
        return 1;
    }

    duk_ret_t createTextNode(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        RefPtr<Text> text = documentOf(context)->createTextNode(stringArgument(context, 0));
        pushNode(context, text.get());
        return 1;
    }

    // A snapshot of nodes as a script array.
    template <typename List>
    void pushNodeArray(duk_context* context, List* list)
    {
        duk_push_array(context);
        // A missing list gives an empty array. The array is a copy, so later changes of the
        // document do not show in it, unlike in a live NodeList.
        unsigned length = list ? list->length() : 0;
        for (unsigned i = 0; i < length; ++i) {
            pushNode(context, list->item(i));
            // Stores the wrapper at index i and pops it, which brings the array back to the top
            // for the next round.
            duk_put_prop_index(context, -2, i);
        }
    }

    duk_ret_t getElementsByTagName(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        RefPtr<NodeList> list = documentOf(context)->getElementsByTagName(stringArgument(context, 0));
        pushNodeArray(context, list.get());
        return 1;
    }

    // document.images (0), links (1), forms (2).
    duk_ret_t collectionGetter(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Document* document = documentOf(context);
        // 0 and 1 pick images and links; another value falls through to forms.
        int which = duk_get_current_magic(context);
        RefPtr<HTMLCollection> collection = which == 0 ? document->images() : which == 1 ? document->links()
                                                                                         : document->forms();
        pushNodeArray(context, collection.get());
        return 1;
    }

    duk_ret_t childrenGetter(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        // Pushed before `this` is examined. thisNode() restores the stack, so the array stays on
        // top for the loop.
        duk_push_array(context);
        unsigned index = 0;
        for (Node* child = thisNode(context)->firstChild(); child; child = child->nextSibling()) {
            if (!child->isElementNode())
                continue;
            pushNode(context, child);
            // index moves on for elements alone, so the result has no gaps: text, b, text, i gives
            // b at 0 and i at 1.
            duk_put_prop_index(context, -2, index++);
        }
        return 1;
    }

    duk_ret_t valueGetter(duk_context* context)
    {
        // Inputs and text areas answer with their current value, which typing changes without
        // touching the attribute. Other elements answer with their value attribute.
        Element* element = thisElement(context);
        if (element->hasTagName(HTMLNames::inputTag))
            pushString(context, static_cast<HTMLInputElement*>(element)->value());
        else if (element->hasTagName(HTMLNames::textareaTag))
            pushString(context, static_cast<HTMLTextAreaElement*>(element)->value());
        else
            pushString(context, element->getAttribute(String("value")).string());
        return 1;
    }

    duk_ret_t valueSetter(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Element* element = thisElement(context);
        // Converted once, up front, so the three ways of storing it below receive the same text.
        String value = stringArgument(context, 0);
        if (element->hasTagName(HTMLNames::inputTag))
            static_cast<HTMLInputElement*>(element)->setValue(value);
        else if (element->hasTagName(HTMLNames::textareaTag))
            static_cast<HTMLTextAreaElement*>(element)->setValue(value);
        else {
            ExceptionCode code = 0;
            element->setAttribute(String("value"), AtomicString(value), code);
        }
        return 0;
    }

    duk_ret_t checkedGetter(duk_context* context)
    {
        Element* element = thisElement(context);
        // The tag test stands first because the cast is valid for input elements alone; anything
        // else reads as false.
        duk_push_boolean(context, element->hasTagName(HTMLNames::inputTag) && static_cast<HTMLInputElement*>(element)->checked());
        return 1;
    }

    duk_ret_t checkedSetter(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Element* element = thisElement(context);
        // On elements other than inputs the assignment has no effect and raises no error.
        if (element->hasTagName(HTMLNames::inputTag))
            static_cast<HTMLInputElement*>(element)->setChecked(duk_to_boolean(context, 0));
        return 0;
    }

    duk_ret_t focusFunction(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Element* element = thisElement(context);
        // An element that cannot take the focus leaves the current focus where it is.
        if (element->isFocusable())
            element->document()->setFocusedNode(element);
        return 0;
    }

    duk_ret_t clickFunction(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        thisElement(context)->dispatchSimulatedClick(nullptr);
        return 0;
    }

    // Links a style object to the wrapper of its element, which keeps the element alive as long as
    // the script holds the style.
    const char* const styleOwnerKey = DUK_HIDDEN_SYMBOL("styleOwner");

    // "fontSize" names the declaration "font-size".
    String cssPropertyName(const String& name)
    {
        // Puts a hyphen before each capital and lowers it: backgroundColor becomes
        // background-color, and WebkitTransform becomes -webkit-transform because its first letter
        // is a capital too. A name already written with hyphens passes unchanged.
        String css;
        for (unsigned i = 0; i < name.length(); ++i) {
            UChar c = name[i];
            if (c >= 'A' && c <= 'Z') {
                css.append('-');
                c = c - 'A' + 'a';
            }
            css.append(c);
        }
        return css;
    }

    // The declarations of a style attribute, as (name, value) pairs.
    Vector<std::pair<String, String>> declarations(const String& text)
    {
        // Splits at semicolons, then at the first colon of a piece. For color: red; top:1px the
        // first piece ends at index 10 and gives (color, red), the second starts at 11 and gives
        // (top, 1px), and start becomes 20, past the length of 19, which ends the loop. Names are
        // lowered for comparison; values keep their case and any further colons.
        Vector<std::pair<String, String>> result;
        int start = 0;
        // With <= the loop also runs once for empty text and once after a closing semicolon; that
        // empty piece has no colon and is dropped.
        while (start <= static_cast<int>(text.length())) {
            int end = text.find(';', start);
            if (end < 0)
                end = text.length();
            String declaration = text.substring(start, end - start);
            // The test for a colon above 0 drops pieces without one (-1) and pieces with an empty
            // name (0).
            int colon = declaration.find(':');
            if (colon > 0)
                result.push_back({ declaration.left(colon).stripWhiteSpace().lower(), declaration.substring(colon + 1).stripWhiteSpace() });
            start = end + 1;
        }
        return result;
    }

    // The traps receive the proxy's target as argument 0, and styleGetter() stored the element
    // there under the hidden key.
    Element* styleOwner(duk_context* context)
    {
        duk_get_prop_string(context, 0, styleOwnerKey);
        Node* node = nodeAt(context, -1);
        duk_pop(context);
        if (!node || !node->isElementNode())
            duk_type_error(context, "not a style");
        return static_cast<Element*>(node);
    }

    // Traps of element.style (target, key[, value, receiver]): each property reads and
    // writes the element's style attribute.
    duk_ret_t styleGet(duk_context* context)
    {
        if (!duk_is_string(context, 1))
            return 0;
        Element* element = styleOwner(context);
        // Read from the attribute on each access, so changes made through setAttribute() or
        // another style object show at once.
        String text = element->getAttribute(String("style")).string();
        String name = String::fromUTF8(duk_get_string(context, 1));
        if (name == "cssText") {
            pushString(context, text.isNull() ? String("") : text);
            return 1;
        }
        String css = cssPropertyName(name);
        for (const auto& declaration : declarations(text)) {
            if (declaration.first == css) {
                pushString(context, declaration.second);
                return 1;
            }
        }
        // A property that is not declared reads as the empty string, so a script can compare it
        // without testing for undefined.
        duk_push_string(context, "");
        return 1;
    }

    // Rebuilds the whole attribute: declarations with other names are copied in order and the new
    // one goes last. Setting color to blue on color: red; top: 1px gives top: 1px; color: blue;
    // while setting it to the empty string leaves top: 1px; alone. cssText replaces the attribute
    // outright.
    duk_ret_t styleSet(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        if (!duk_is_string(context, 1))
            return 0;
        Element* element = styleOwner(context);
        String name = String::fromUTF8(duk_get_string(context, 1));
        String value = stringArgument(context, 2);
        String text;
        if (name == "cssText")
            text = value;
        else {
            String css = cssPropertyName(name);
            for (const auto& declaration : declarations(element->getAttribute(String("style")).string())) {
                // Skips each declaration of the name being set, so duplicates of it disappear
                // together.
                if (declaration.first != css)
                    text.append(declaration.first + ": " + declaration.second + "; ");
            }
            if (!value.isEmpty())
                text.append(css + ": " + value + ";");
        }
        ExceptionCode code = 0;
        // The strip removes the blank that follows the last copied declaration when nothing is
        // added after it.
        element->setAttribute(String("style"), AtomicString(text.stripWhiteSpace()), code);
        throwIfFailed(context, code);
        // A set trap has to return a true value; otherwise an assignment in strict code throws a
        // TypeError.
        duk_push_true(context);
        return 1;
    }

    // Makes a new proxy on each access. That costs no consistency, since the style itself lives in
    // the element's attribute and the proxy stores nothing.
    duk_ret_t styleGetter(duk_context* context)
    {
        Element* element = thisElement(context);
        duk_push_object(context);
        pushNode(context, element);
        duk_put_prop_string(context, -2, styleOwnerKey);
        // The handler with the two traps goes on the stack after the target, the order
        // duk_push_proxy() expects; it replaces both with the proxy.
        duk_push_object(context);
        duk_push_c_function(context, styleGet, 3);
        duk_put_prop_string(context, -2, "get");
        duk_push_c_function(context, styleSet, 4);
        duk_put_prop_string(context, -2, "set");
        duk_push_proxy(context, 0);
        return 1;
    }

    duk_ret_t writeFunction(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        String markup;
        // The function is registered with DUK_VARARGS, so the stack top is the number of arguments
        // passed. They are joined without a separator.
        duk_idx_t count = duk_get_top(context);
        for (duk_idx_t i = 0; i < count; ++i)
            markup.append(stringArgument(context, i));
        // Magic 1 marks writeln: writeln('a', 'b') hands over ab and one line break.
        if (duk_get_current_magic(context))
            markup.append('\n');
        if (ScriptController* controller = controllerOf(context))
            controller->documentWrite(markup);
        return 0;
    }

    // The ampersand is escaped in both modes, angle brackets in text alone and the double quote in
    // attribute values alone, where it would end the value. The loop reads the input and not the
    // output, so the ampersand of an entity just written is not escaped again.
    void appendEscaped(String& out, const String& text, bool attribute)
    {
        for (unsigned i = 0; i < text.length(); ++i) {
            UChar c = text[i];
            if (c == '&')
                out.append("&amp;");
            else if (c == '<' && !attribute)
                out.append("&lt;");
            else if (c == '>' && !attribute)
                out.append("&gt;");
            else if (c == '"' && attribute)
                out.append("&quot;");
            else
                out.append(c);
        }
    }

    // Elements that HTML writes without an end tag; childrenMarkup() asks when such an element has
    // no children.
    bool isVoidElement(const String& name)
    {
        static const char* const names[] = { "area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source", "wbr" };
        for (const char* voidName : names) {
            if (name == voidName)
                return true;
        }
        return false;
    }

    // The markup of the children of `parent`, walked without recursion.
    String childrenMarkup(Node* parent)
    {
        // For a p that holds a b with the text x, the walk writes both start tags on the way down,
        // then x, then the end tags of b and p on the way up. Nesting depth costs no native stack.
        String out;
        Node* node = parent->firstChild();
        while (node) {
            // Text inside script and style is written as it stands: a parser reads it raw, so
            // entities there would change the code or the rules when the markup is read back.
            bool rawText = node->parentNode() && node->parentNode()->isElementNode()
                && (static_cast<Element*>(node->parentNode())->localName() == "script" || static_cast<Element*>(node->parentNode())->localName() == "style");
            if (node->isTextNode())
                rawText ? out.append(node->nodeValue()) : appendEscaped(out, node->nodeValue(), false);
            else if (node->isCommentNode())
                out.append("<!--" + node->nodeValue() + "-->");
            else if (node->isElementNode()) {
                Element* element = static_cast<Element*>(node);
                String name = element->localName().string();
                out.append("<" + name);
                for (unsigned i = 0; i < element->attributeCount(); ++i) {
                    const Attribute* attribute = element->attributes()->attributeItem(i);
                    out.append(" " + attribute->name().localName().string() + "=\"");
                    appendEscaped(out, attribute->value().string(), true);
                    out.append('"');
                }
                out.append('>');
                // The element stays open while its children are visited; its end tag is written
                // when the walk climbs back through it.
                if (node->firstChild()) {
                    node = node->firstChild();
                    continue;
                }
                // Reached by elements without children, which have no later climb to close them.
                if (!isVoidElement(name))
                    out.append("</" + name + ">");
            }
            // Up to the next sibling, closing the elements left on the way.
            while (node != parent && !node->nextSibling()) {
                // Climbs from a last child to its parent, again and again while that parent has no
                // next sibling either. `parent` is an ancestor of each node visited, so the climb
                // ends there at the latest.
                node = node->parentNode();
                // `parent` gets no end tag, because its start tag was not written.
                if (node != parent && node->isElementNode())
                    out.append("</" + static_cast<Element*>(node)->localName().string() + ">");
            }
            // Arriving at `parent` means its last child is done.
            node = node == parent ? nullptr : node->nextSibling();
        }
        return out;
    }

    duk_ret_t innerHTMLGetter(duk_context* context)
    {
        pushString(context, childrenMarkup(thisNode(context)));
        return 1;
    }

    duk_ret_t innerHTMLSetter(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Element* element = thisElement(context);
        // Taken before the children are removed, since turning the value into text can run script
        // that looks at them.
        String markup = stringArgument(context, 0);
        // The old children go before the new markup is parsed and are not put back when the
        // insertion fails. An empty string stops after this step.
        removeChildren(context, element);
        if (!markup.isEmpty() && !HTMLTokenizer::insertMarkup(element->document(), element, nullptr, markup))
            duk_error(context, DUK_ERR_ERROR, "markup not inserted");
        return 0;
    }

    // The listener that the function at argument 1 was added as for (type, capture), if any.
    EventListener* scriptListener(duk_context* context, Node* node, const AtomicString& type, bool capture)
    {
        // Finds a listener by comparing functions, because addEventListener() wraps a function in
        // a new JSEventListener and pointers to those would not match.
        ScriptController* controller = controllerOf(context);
        for (const RegisteredEventListener& registered : node->eventListeners()) {
            // Type and phase both count, so one function may be registered for capture and for
            // bubbling separately. Handlers set through onclick and its like are passed over:
            // removeEventListener() must not take them away.
            if (registered.type != type || registered.useCapture != capture || registered.isAttribute)
                continue;
            // The cast gives null for listeners that do not come from script.
            auto* listener = dynamic_cast<JSEventListener*>(registered.listener.get());
            // The id is looked up in this controller, so ownership is tested first. The comparison
            // reads stack index 1, which means that callers must leave the function in that slot.
            if (listener && listener->belongsTo(controller) && controller->isKeptValue(listener->functionId(), 1))
                return listener;
        }
        return nullptr;
    }

    // The arguments of addEventListener and removeEventListener: (type, function, capture).
    struct ListenerArguments {
        // Borrowed from `this`, so it is good for the duration of the call.
        Node* node;
        AtomicString type;
        bool capture;
    };

    // False when the second argument is no function (the call then does nothing).
    bool listenerArguments(duk_context* context, ListenerArguments& arguments)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        arguments.node = thisNode(context);
        // Comes before type and capture are filled in; on false the caller must not read them.
        if (!duk_is_function(context, 1))
            return false;
        arguments.type = AtomicString(stringArgument(context, 0));
        // A missing third argument is padded with undefined and so means the bubbling phase.
        arguments.capture = duk_to_boolean(context, 2);
        return true;
    }

    duk_ret_t addEventListener(duk_context* context)
    {
        ListenerArguments arguments;
        if (!listenerArguments(context, arguments))
            return 0;
        Node* node = arguments.node;
        const AtomicString& type = arguments.type;
        bool capture = arguments.capture;
        // The same function added again for the same type and phase is called once.
        if (scriptListener(context, node, type, capture))
            return 0;
        ScriptController* controller = controllerOf(context);
        // The stash keeps the function alive after the call returns, when the script may hold no
        // other reference to it. The id 0 reports that it could not be kept.
        int id = controller->stashFunction(1);
        if (!id)
            duk_error(context, DUK_ERR_ERROR, "%s", JSC::outOfMemoryMessage);
        node->addEventListener(type, JSEventListener::create(controller, id), capture);
        return 0;
    }

    duk_ret_t removeEventListener(duk_context* context)
    {
        ListenerArguments arguments;
        if (!listenerArguments(context, arguments))
            return 0;
        // A function that was not added for this type and phase is not found, and the call does
        // nothing.
        if (EventListener* listener = scriptListener(context, arguments.node, arguments.type, arguments.capture))
            arguments.node->removeEventListener(arguments.type, listener, arguments.capture);
        return 0;
    }

    template <const char* Type>
    duk_ret_t handlerSetter(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Node* node = thisNode(context);
        AtomicString type(Type);
        // Assigning null or another value that is no function takes the handler away.
        if (!duk_is_function(context, 0)) {
            node->setHTMLEventListener(type, nullptr);
            return 0;
        }
        ScriptController* controller = controllerOf(context);
        int id = controller->stashFunction(0);
        if (!id)
            duk_error(context, DUK_ERR_ERROR, "%s", JSC::outOfMemoryMessage);
        // Goes through the handler slot and not the listener list calls, so a new assignment
        // replaces the previous handler of that type instead of adding to it.
        node->setHTMLEventListener(type, JSEventListener::create(controller, id));
        return 0;
    }

    duk_ret_t handlerGetter(duk_context* context)
    {
        duk_push_null(context);
        return 1;
    }

    // Event types for handlerSetter(), one for each on-property that installObjects() defines;
    // arrays for the same reason as idName.
    constexpr char clickType[] = "click";
    constexpr char changeType[] = "change";
    constexpr char submitType[] = "submit";
    constexpr char keydownType[] = "keydown";
    constexpr char keypressType[] = "keypress";
    constexpr char focusType[] = "focus";
    constexpr char blurType[] = "blur";

    // Acts on the event the controller holds as current, because the script's event object carries
    // no native pointer. An object the page has kept therefore cannot reach a destroyed event;
    // with no current event the call does nothing.
    duk_ret_t preventDefault(duk_context* context)
    {
        if (Event* event = controllerOf(context)->currentEvent())
            event->preventDefault();
        return 0;
    }

    duk_ret_t defaultPreventedGetter(duk_context* context)
    {
        Event* event = controllerOf(context)->currentEvent();
        duk_push_boolean(context, event && event->defaultPrevented());
        return 1;
    }

    duk_ret_t setTimer(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        ScriptController* controller = controllerOf(context);
        Frame* frame = controller->frame();
        // A frame that is gone has no window to hold the timer, and the script gets undefined
        // instead of an id.
        if (!frame)
            return 0;
        // The action carries one of two things: a stashed function with a non-zero id, or id 0 and
        // the code as text.
        int id = 0;
        String code;
        if (duk_is_function(context, 0)) {
            id = controller->stashFunction(0);
            if (!id)
                duk_error(context, DUK_ERR_ERROR, "%s", JSC::outOfMemoryMessage);
        } else
            code = stringArgument(context, 0);
        int delay = duk_is_undefined(context, 1) ? 0 : duk_to_int(context, 1);
        // setTimeout is registered with magic 0 and fires once; setInterval has magic 1 and
        // repeats.
        bool singleShot = !duk_get_current_magic(context);
        OwnPtr<ScheduledAction> action(new JSScheduledAction(controller, id, code));
        // Ownership of the action moves to the window's timer. The number returned is what
        // clearTimer() expects.
        duk_push_int(context, frame->domWindow()->installTimeout(std::move(action), delay, singleShot));
        return 1;
    }

    // Serves clearTimeout and clearInterval alike, because both kinds of timer get their ids from
    // installTimeout().
    duk_ret_t clearTimer(duk_context* context)
    {
        ScriptController* controller = controllerOf(context);
        if (Frame* frame = controller->frame())
            frame->domWindow()->removeTimeout(duk_to_int(context, 0));
        return 0;
    }

    duk_ret_t cookieGetter(duk_context* context)
    {
        pushString(context, documentOf(context)->cookie());
        return 1;
    }

    duk_ret_t cookieSetter(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        documentOf(context)->setCookie(stringArgument(context, 0));
        return 0;
    }

    // The counterpart of documentOf() for callers that need the frame: it throws instead of
    // returning null.
    Frame* frameOf(duk_context* context)
    {
        ScriptController* controller = controllerOf(context);
        Frame* frame = controller ? controller->frame() : nullptr;
        if (!frame)
            duk_error(context, DUK_ERR_ERROR, "no frame");
        return frame;
    }

    // Also installed as toString, so joining location to a string gives the address.
    duk_ret_t hrefGetter(duk_context* context)
    {
        pushString(context, documentOf(context)->url().string());
        return 1;
    }

    // Goes to a URL relative to the document; magic 1 replaces the current history entry.
    duk_ret_t navigate(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Document* document = documentOf(context);
        // A saved page's scripts stay on the saved page.
        if (document->url().string().startsWith("file:///User/Br/SavedPage", false))
            return 0;
        // Relative addresses are resolved against the document, so the loader receives a complete
        // one.
        KURL url = document->completeURL(stringArgument(context, 0));
        ScriptController* controller = controllerOf(context);
        // Passes on whether a user gesture is being processed, which has to be read now, while the
        // script is running. The navigation itself is handed to the loader as a request.
        frameOf(context)->loader()->scheduleLocationChange(url.string(), document->url().string(), duk_get_current_magic(context) == 1, controller->processingUserGesture());
        return 0;
    }

    duk_ret_t reload(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        frameOf(context)->loader()->reload();
        return 0;
    }

    duk_ret_t historyLengthGetter(duk_context* context)
    {
        Page* page = frameOf(context)->page();
        BackForwardList* list = page ? page->backForwardList() : nullptr;
        // The current page is in neither count, hence the 1: two entries back and one forward give
        // 4. Without a list the length is 1.
        duk_push_int(context, list ? list->backListCount() + list->forwardListCount() + 1 : 1);
        return 1;
    }

    // history.go (steps), back (-1) and forward (+1); magic is the fixed step, 0 reads it.
    duk_ret_t historyGo(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        int steps = duk_get_current_magic(context);
        // back and forward carry -1 and 1, so this branch serves go() alone. A step of 0, from
        // go(0) or go(), then does nothing.
        if (!steps)
            steps = duk_to_int(context, 0);
        if (steps)
            frameOf(context)->loader()->scheduleHistoryNavigation(steps);
        return 0;
    }

    duk_ret_t userAgentGetter(duk_context* context)
    {
        Frame* frame = frameOf(context);
        pushString(context, frame->loader()->userAgent(documentOf(context)->url()));
        return 1;
    }

    // Screen width (magic 0) or height (1): the frame's view.
    duk_ret_t screenSizeGetter(duk_context* context)
    {
        FrameView* view = frameOf(context)->view();
        // Without a view the rectangle is empty, so the size reads as 0 and does not raise an
        // error.
        IntRect rect = view ? view->frameRect() : IntRect();
        duk_push_int(context, duk_get_current_magic(context) ? rect.height() : rect.width());
        return 1;
    }

    // Lets one C function serve several properties, told apart by the magic number. Without a
    // setter and without the configurable flag, scripts can neither assign to the property nor
    // redefine it, unlike those made by defineAccessor().
    void defineMagicAccessor(duk_context* context, const char* name, duk_c_function getter, int magic)
    {
        duk_push_string(context, name);
        duk_push_c_function(context, getter, 0);
        duk_set_magic(context, -1, magic);
        // Object, name and getter are on the stack, which puts the object at -3.
        duk_def_prop(context, -3, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_SET_ENUMERABLE);
    }

    void defineMagicMethod(duk_context* context, const char* name, duk_c_function function, duk_idx_t arguments, int magic)
    {
        duk_push_c_function(context, function, arguments);
        // The magic belongs to the function object, so it is set while that is still on top; the
        // next call pops it.
        duk_set_magic(context, -1, magic);
        duk_put_prop_string(context, -2, name);
    }

    const char* const requestKey = DUK_HIDDEN_SYMBOL("request");

    // Works like thisNode(): the request is borrowed and stays alive because the running call
    // holds `this`.
    XMLHttpRequest* thisRequest(duk_context* context)
    {
        duk_push_this(context);
        duk_get_prop_string(context, -1, requestKey);
        auto* request = static_cast<XMLHttpRequest*>(duk_get_pointer(context, -1));
        duk_pop_2(context);
        if (!request)
            duk_type_error(context, "not an XMLHttpRequest");
        return request;
    }

    duk_ret_t requestFinalizer(duk_context* context)
    {
        duk_get_prop_string(context, 0, requestKey);
        auto* request = static_cast<XMLHttpRequest*>(duk_get_pointer(context, -1));
        duk_pop(context);
        if (!request)
            return 0;
        // Removed before the release for the same reason as in nodeFinalizer(): a second run must
        // find nothing.
        duk_del_prop_string(context, 0, requestKey);
        request->deref();
        return 0;
    }

    duk_ret_t requestOpen(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        XMLHttpRequest* request = thisRequest(context);
        // A missing third argument means asynchronous; the value has to be given as false to ask
        // for a synchronous request.
        bool async = duk_is_undefined(context, 2) || duk_to_boolean(context, 2);
        // open() reports refusals as a result code, and each gets its own error text. BadURL
        // leaves the switch and reaches the error at the end.
        switch (request->open(stringArgument(context, 0), stringArgument(context, 1), async)) {
        case XMLHttpRequest::OpenOK:
            return 0;
        case XMLHttpRequest::NotSameOrigin:
            return duk_error(context, DUK_ERR_ERROR, "SecurityError: not the page's origin");
        case XMLHttpRequest::NotAsynchronous:
            return duk_error(context, DUK_ERR_ERROR, "NotSupportedError: synchronous requests are not supported");
        case XMLHttpRequest::BadURL:
            break;
        }
        return duk_error(context, DUK_ERR_ERROR, "SyntaxError: bad URL");
    }

    duk_ret_t requestSend(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        XMLHttpRequest* request = thisRequest(context);
        // null and undefined give a null String, meaning no body, where the general conversion
        // would send the words null or undefined.
        String body = duk_is_null_or_undefined(context, 0) ? String() : stringArgument(context, 0);
        duk_push_this(context);
        // Keeps the request's script object, not a function, in the stash. A page may drop its
        // last reference right after send(), and the object has to survive until the answer
        // arrives.
        int id = controllerOf(context)->stashFunction(-1);
        duk_pop(context);
        if (!id || !request->send(body, id)) {
            // A request that was not sent has no use for the stash entry, so it is given back
            // here; after a successful send() the id stays with the request.
            controllerOf(context)->releaseFunction(id);
            return duk_error(context, DUK_ERR_ERROR, "InvalidStateError: the request cannot be sent");
        }
        return 0;
    }

    duk_ret_t requestSetHeader(duk_context* context)
    {
        thisRequest(context)->setRequestHeader(stringArgument(context, 0), stringArgument(context, 1));
        return 0;
    }

    duk_ret_t requestAbort(duk_context* context)
    {
        thisRequest(context)->abort();
        return 0;
    }

    duk_ret_t requestHeader(duk_context* context)
    {
        String value = thisRequest(context)->responseHeader(stringArgument(context, 0));
        // A header that is not there reads as null, which a script can tell from an empty one.
        if (value.isNull())
            duk_push_null(context);
        else
            pushString(context, value);
        return 1;
    }

    duk_ret_t requestAllHeaders(duk_context* context)
    {
        pushString(context, thisRequest(context)->allResponseHeaders());
        return 1;
    }

    // readyState (0), status (1), statusText (2), responseText (3).
    duk_ret_t requestField(duk_context* context)
    {
        XMLHttpRequest* request = thisRequest(context);
        switch (duk_get_current_magic(context)) {
        case 0:
            duk_push_int(context, request->readyState());
            break;
        case 1:
            duk_push_int(context, request->status());
            break;
        case 2:
            pushString(context, request->statusText());
            break;
        // Magic 3, the response text, is what remains for the default case.
        default:
            pushString(context, request->responseText());
            break;
        }
        return 1;
    }

    duk_ret_t requestConstructor(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        // Without new there is no fresh object in `this` to attach the request to.
        if (!duk_is_constructor_call(context))
            return duk_type_error(context, "XMLHttpRequest needs new");
        RefPtr<XMLHttpRequest> request = XMLHttpRequest::create(controllerOf(context));
        duk_push_this(context);
        duk_push_pointer(context, request.get());
        duk_put_prop_string(context, -2, requestKey);
        // This reference belongs to the script object and is returned by requestFinalizer(); the
        // RefPtr gives up its own at the end of the function.
        request->ref();
        duk_push_c_function(context, requestFinalizer, 1);
        duk_set_finalizer(context, -2);
        // The methods are put on the object itself, so each request carries its own set and there
        // is no shared prototype to prepare.
        defineMethod(context, "open", requestOpen, 3);
        defineMethod(context, "send", requestSend, 1);
        defineMethod(context, "setRequestHeader", requestSetHeader, 2);
        defineMethod(context, "abort", requestAbort, 0);
        defineMethod(context, "getResponseHeader", requestHeader, 1);
        defineMethod(context, "getAllResponseHeaders", requestAllHeaders, 0);
        defineMagicAccessor(context, "readyState", requestField, 0);
        defineMagicAccessor(context, "status", requestField, 1);
        defineMagicAccessor(context, "statusText", requestField, 2);
        defineMagicAccessor(context, "responseText", requestField, 3);
        // Returning no value makes the new object the result of the constructor call.
        return 0;
    }

    // The location object; also document.location.
    void pushLocation(duk_context* context)
    {
        // Called once for window and once for document. The two objects are distinct but agree,
        // since their functions ask for the frame's document at the time of the call.
        duk_push_object(context);
        duk_push_string(context, "href");
        duk_push_c_function(context, hrefGetter, 0);
        // A function without a set magic has 0, so assigning to href behaves like assign() and
        // adds a history entry.
        duk_push_c_function(context, navigate, 1);
        // Object, name, getter and setter are on the stack, which puts the object at -4.
        duk_def_prop(context, -4, DUK_DEFPROP_HAVE_GETTER | DUK_DEFPROP_HAVE_SETTER | DUK_DEFPROP_SET_ENUMERABLE);
        defineMagicMethod(context, "assign", navigate, 1, 0);
        defineMagicMethod(context, "replace", navigate, 1, 1);
        defineMethod(context, "reload", reload, 0);
        duk_push_c_function(context, hrefGetter, 0);
        duk_put_prop_string(context, -2, "toString");
    }

    duk_ret_t titleGetter(duk_context* context)
    {
        pushString(context, documentOf(context)->title());
        return 1;
    }

    duk_ret_t titleSetter(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        documentOf(context)->setTitle(stringArgument(context, 0));
        return 0;
    }

    duk_ret_t bodyGetter(duk_context* context)
    {
        pushNode(context, documentOf(context)->body());
        return 1;
    }

    duk_ret_t alertFunction(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Frame* frame = nullptr;
        // With no page to show the dialog the call passes silently; confirm then answers false and
        // prompt null.
        if (ChromeClient* chrome = chromeOf(context, &frame))
            chrome->runJavaScriptAlert(frame, stringArgument(context, 0));
        return 0;
    }

    duk_ret_t confirmFunction(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Frame* frame = nullptr;
        ChromeClient* chrome = chromeOf(context, &frame);
        duk_push_boolean(context, chrome && chrome->runJavaScriptConfirm(frame, stringArgument(context, 0)));
        return 1;
    }

    duk_ret_t promptFunction(duk_context* context)
    {
        JSC::hadExceptionOrOutOfMemory(context);
        Frame* frame = nullptr;
        ChromeClient* chrome = chromeOf(context, &frame);
        String answer;
        // A missing default becomes an empty field; the general conversion would show the word
        // undefined.
        String initial = duk_is_undefined(context, 1) ? String("") : stringArgument(context, 1);
        // A dismissed dialog gives null, so a script can tell it from an empty answer that was
        // confirmed.
        if (!chrome || !chrome->runJavaScriptPrompt(frame, stringArgument(context, 0), initial, answer)) {
            duk_push_null(context);
            return 1;
        }
        pushString(context, answer);
        return 1;
    }

    // Runs inside duk_safe_call(), so an error in here ends the installation and not the process.
    // The stash entries come first, because the functions and wrappers made later depend on them.
    duk_ret_t installObjects(duk_context* context, void* data)
    {
        auto* controller = static_cast<ScriptController*>(data);
        duk_push_global_stash(context);
        duk_push_pointer(context, controller);
        duk_put_prop_string(context, -2, controllerKey);

        // One prototype serves nodes of every kind, which is why its element members check `this`
        // themselves.
        duk_push_object(context);
        defineMethod(context, "appendChild", appendChild, 1);
        defineMethod(context, "insertBefore", insertBefore, 2);
        defineMethod(context, "removeChild", removeChild, 1);
        defineMethod(context, "getAttribute", getAttribute, 1);
        defineMethod(context, "setAttribute", setAttribute, 2);
        defineMethod(context, "removeAttribute", removeAttribute, 1);
        defineAccessor(context, "nodeName", nodeNameGetter, nullptr);
        defineAccessor(context, "tagName", nodeNameGetter, nullptr);
        defineAccessor(context, "nodeType", nodeTypeGetter, nullptr);
        defineMagicAccessor(context, "parentNode", relativeGetter, ParentNode);
        defineMagicAccessor(context, "firstChild", relativeGetter, FirstChild);
        defineMagicAccessor(context, "lastChild", relativeGetter, LastChild);
        defineMagicAccessor(context, "nextSibling", relativeGetter, NextSibling);
        defineAccessor(context, "textContent", textContentGetter, textContentSetter);
        defineAccessor(context, "id", attributeGetter<idName>, attributeSetter<idName>);
        defineAccessor(context, "className", attributeGetter<className>, attributeSetter<className>);
        defineAccessor(context, "innerHTML", innerHTMLGetter, innerHTMLSetter);
        defineMethod(context, "addEventListener", addEventListener, 3);
        defineMethod(context, "removeEventListener", removeEventListener, 3);
        defineAccessor(context, "children", childrenGetter, nullptr);
        defineAccessor(context, "style", styleGetter, nullptr);
        defineAccessor(context, "value", valueGetter, valueSetter);
        defineAccessor(context, "checked", checkedGetter, checkedSetter);
        defineMethod(context, "focus", focusFunction, 0);
        defineMethod(context, "click", clickFunction, 0);
        defineAccessor(context, "onclick", handlerGetter, handlerSetter<clickType>);
        defineAccessor(context, "onchange", handlerGetter, handlerSetter<changeType>);
        defineAccessor(context, "onsubmit", handlerGetter, handlerSetter<submitType>);
        defineAccessor(context, "onkeydown", handlerGetter, handlerSetter<keydownType>);
        defineAccessor(context, "onkeypress", handlerGetter, handlerSetter<keypressType>);
        defineAccessor(context, "onfocus", handlerGetter, handlerSetter<focusType>);
        defineAccessor(context, "onblur", handlerGetter, handlerSetter<blurType>);
        duk_push_c_function(context, nodeFinalizer, 1);
        // Stored as an ordinary hidden property for pushNode() to fetch, so that the wrappers
        // share one function object.
        duk_put_prop_string(context, -2, DUK_HIDDEN_SYMBOL("finalizer"));
        duk_put_prop_string(context, -2, nodePrototypeKey);
        duk_pop(context);

        duk_push_global_object(context);
        // window is the global object itself, so a global variable and a property of window are
        // the same thing.
        duk_dup(context, -1);
        duk_put_prop_string(context, -2, "window");
        defineMethod(context, "alert", alertFunction, 1);
        defineMethod(context, "confirm", confirmFunction, 1);
        defineMethod(context, "prompt", promptFunction, 2);
        defineMagicMethod(context, "setTimeout", setTimer, DUK_VARARGS, 0);
        defineMagicMethod(context, "setInterval", setTimer, DUK_VARARGS, 1);
        defineMethod(context, "clearTimeout", clearTimer, 1);
        defineMethod(context, "clearInterval", clearTimer, 1);
        pushLocation(context);
        duk_put_prop_string(context, -2, "location");
        duk_push_object(context);
        defineMagicMethod(context, "back", historyGo, 0, -1);
        defineMagicMethod(context, "forward", historyGo, 0, 1);
        defineMagicMethod(context, "go", historyGo, 1, 0);
        defineAccessor(context, "length", historyLengthGetter, nullptr);
        duk_put_prop_string(context, -2, "history");
        duk_push_object(context);
        defineAccessor(context, "userAgent", userAgentGetter, nullptr);
        // cookieEnabled and language are fixed values and are not read from the platform.
        duk_push_boolean(context, true);
        duk_put_prop_string(context, -2, "cookieEnabled");
        duk_push_string(context, "en");
        duk_put_prop_string(context, -2, "language");
        duk_put_prop_string(context, -2, "navigator");
        duk_push_object(context);
        defineMagicAccessor(context, "width", screenSizeGetter, 0);
        defineMagicAccessor(context, "height", screenSizeGetter, 1);
        // The available size uses the same getters as the full size, so the two are equal.
        defineMagicAccessor(context, "availWidth", screenSizeGetter, 0);
        defineMagicAccessor(context, "availHeight", screenSizeGetter, 1);
        duk_put_prop_string(context, -2, "screen");
        duk_push_c_function(context, requestConstructor, 0);
        duk_put_prop_string(context, -2, "XMLHttpRequest");
        Frame* frame = controller->frame();
        // Without a document there is nothing to wrap, and the script then has no `document`
        // variable.
        if (frame && frame->document()) {
            pushNode(context, frame->document());
            // These go on this one wrapper and not on the shared prototype, so elements do not get
            // them. The wrapper lives as a property of the global object and is the one scripts
            // use as document.
            defineMethod(context, "getElementById", getElementById, 1);
            defineMethod(context, "createElement", createElement, 1);
            defineMethod(context, "createTextNode", createTextNode, 1);
            defineMethod(context, "getElementsByTagName", getElementsByTagName, 1);
            defineMagicAccessor(context, "images", collectionGetter, 0);
            defineMagicAccessor(context, "links", collectionGetter, 1);
            defineMagicAccessor(context, "forms", collectionGetter, 2);
            defineMethod(context, "write", writeFunction, DUK_VARARGS);
            duk_push_c_function(context, writeFunction, DUK_VARARGS);
            duk_set_magic(context, -1, 1);
            duk_put_prop_string(context, -2, "writeln");
            defineAccessor(context, "title", titleGetter, titleSetter);
            defineAccessor(context, "body", bodyGetter, nullptr);
            defineAccessor(context, "cookie", cookieGetter, cookieSetter);
            pushLocation(context);
            duk_put_prop_string(context, -2, "location");
            // Puts the finished wrapper into the global object, which lies just below it.
            duk_put_prop_string(context, -2, "document");
        }
        duk_pop(context);
        return 0;
    }

} // namespace

// Leaves one new object on the stack. Type and targets are copied in as they are now, so the
// object has to be made anew when currentTarget changes. The event itself is not stored:
// preventDefault and defaultPrevented go through the controller's current event.
void pushEvent(duk_context* context, Event* event)
{
    duk_push_object(context);
    pushString(context, event->type().string());
    duk_put_prop_string(context, -2, "type");
    pushNode(context, event->target());
    duk_put_prop_string(context, -2, "target");
    pushNode(context, event->currentTarget());
    duk_put_prop_string(context, -2, "currentTarget");
    defineMethod(context, "preventDefault", preventDefault, 0);
    defineAccessor(context, "defaultPrevented", defaultPreventedGetter, nullptr);
}

// Leaves one value on the stack: null, or a new wrapper with its own reference. Two calls for one
// node give two different script objects, so a property a page sets on one is not visible on the
// other.
void pushNode(duk_context* context, Node* node)
{
    if (!node) {
        duk_push_null(context);
        return;
    }
    duk_push_object(context);
    duk_push_global_stash(context);
    duk_get_prop_string(context, -1, nodePrototypeKey);
    // Takes the stash out from under the prototype, leaving wrapper and prototype.
    duk_remove(context, -2);
    duk_get_prop_string(context, -1, DUK_HIDDEN_SYMBOL("finalizer"));
    // With the finalizer on top the wrapper is at -3. This call pops the finalizer and the next
    // one the prototype, which leaves the wrapper alone.
    duk_set_finalizer(context, -3);
    duk_set_prototype(context, -2);
    duk_push_pointer(context, node);
    duk_put_prop_string(context, -2, nodeKey);
    // Comes directly after the pointer is stored, with no step between that could throw. If an
    // earlier step fails, the wrapper has no pointer yet and its finalizer releases nothing.
    node->ref();
}

// Returns false when a script error, such as a failed allocation, stopped the installation; what
// was defined up to that point stays in the global object.
bool installWindowObjects(duk_context* context, ScriptController* controller)
{
    bool installed = duk_safe_call(context, installObjects, controller, 0, 1) == DUK_EXEC_SUCCESS;
    // The protected call was asked for one result, so there is exactly one value to drop:
    // undefined after success, the error after a failure.
    duk_pop(context);
    return installed;
}

} // namespace WebCore
