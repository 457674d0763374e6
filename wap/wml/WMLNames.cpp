/*
 * Holds the WML tag and attribute names as ready-made qualified names, in tables built once and
 * then kept. init fills them from the two string lists; the list getters only read what is there,
 * while attr calls init itself and finds a name through a map from local name to position. As the
 * tables are neither freed nor changed afterwards, the pointers and references given out stay
 * valid.
 */
#include "wap/wml/WMLNames.h"

#include "engine/html/HTMLNames.h"
#include "engine/wtf/FastMalloc.h"
#include "engine/wtf/HashMap.h"
#include "engine/wtf/Vector.h"

namespace WebCore {
namespace WMLNames {

    // The position here is the position in the list getWMLTags returns, so "access" is 0 and "go"
    // is 4. An entry put in the middle shifts those after it.
    static const char* const tagNames[] = {
        "access",
        "anchor",
        "card",
        "do",
        "go",
        "noop",
        "onevent",
        "postfield",
        "prev",
        "refresh",
        "setvar",
        "template",
        "timer",
        "wml",
    };

    // Each name should stand here once: a second entry of the same name would overwrite the index
    // in init, and attr would return the later one. The order matters to users of getWMLAttrs but
    // not to attr.
    static const char* const attrNames[] = {
        "abbr",
        "accept",
        "accept-charset",
        "accesskey",
        "action",
        "align",
        "alink",
        "alt",
        "archive",
        "aria-activedescendant",
        "aria-checked",
        "aria-describedby",
        "aria-labeledby",
        "aria-labelledby",
        "aria-level",
        "aria-pressed",
        "aria-valuemax",
        "aria-valuemin",
        "aria-valuenow",
        "autocomplete",
        "autofocus",
        "autoplay",
        "autosave",
        "axis",
        "background",
        "behavior",
        "bgcolor",
        "bgproperties",
        "border",
        "bordercolor",
        "cache-control",
        "cellborder",
        "cellpadding",
        "cellspacing",
        "challenge",
        "char",
        "charoff",
        "charset",
        "checked",
        "cite",
        "class",
        "classid",
        "clear",
        "code",
        "codebase",
        "codetype",
        "color",
        "cols",
        "colspan",
        "columns",
        "compact",
        "composite",
        "content",
        "contenteditable",
        "controls",
        "coords",
        "data",
        "datetime",
        "declare",
        "defer",
        "dir",
        "direction",
        "disabled",
        "domain",
        "emptyok",
        "enctype",
        "end",
        "face",
        "for",
        "format",
        "forua",
        "frame",
        "frameborder",
        "headers",
        "height",
        "hidden",
        "href",
        "hreflang",
        "hspace",
        "http-equiv",
        "id",
        "iname",
        "incremental",
        "ismap",
        "ivalue",
        "keytype",
        "label",
        "lang",
        "language",
        "left",
        "leftmargin",
        "link",
        "longdesc",
        "loop",
        "loopend",
        "loopstart",
        "lowsrc",
        "manifest",
        "marginheight",
        "marginwidth",
        "max",
        "maxlength",
        "mayscript",
        "media",
        "method",
        "min",
        "mode",
        "multiple",
        "name",
        "newcontext",
        "nohref",
        "noresize",
        "noshade",
        "nowrap",
        "object",
        "onabort",
        "onbeforecopy",
        "onbeforecut",
        "onbeforepaste",
        "onbeforeunload",
        "onblur",
        "onchange",
        "onclick",
        "oncontextmenu",
        "oncopy",
        "oncut",
        "ondblclick",
        "ondrag",
        "ondragend",
        "ondragenter",
        "ondragleave",
        "ondragover",
        "ondragstart",
        "ondrop",
        "onenterbackward",
        "onenterforward",
        "onerror",
        "onfocus",
        "oninput",
        "onkeydown",
        "onkeypress",
        "onkeyup",
        "onload",
        "onmousedown",
        "onmousemove",
        "onmouseout",
        "onmouseover",
        "onmouseup",
        "onmousewheel",
        "onpaste",
        "onpick",
        "onreset",
        "onresize",
        "onscroll",
        "onsearch",
        "onselect",
        "onselectstart",
        "onstorage",
        "onsubmit",
        "ontimer",
        "onunload",
        "onwebkitanimationend",
        "onwebkitanimationiteration",
        "onwebkitanimationstart",
        "onwebkittransitionend",
        "optional",
        "ordered",
        "pagex",
        "pagey",
        "path",
        "placeholder",
        "plain",
        "playcount",
        "pluginpage",
        "pluginspage",
        "pluginurl",
        "poster",
        "precision",
        "profile",
        "prompt",
        "readonly",
        "rel",
        "results",
        "rev",
        "role",
        "rows",
        "rowspan",
        "rules",
        "scheme",
        "scope",
        "scrollamount",
        "scrolldelay",
        "scrolling",
        "selected",
        "sendreferer",
        "shape",
        "size",
        "span",
        "src",
        "standby",
        "start",
        "style",
        "summary",
        "tabindex",
        "tableborder",
        "target",
        "text",
        "title",
        "top",
        "topmargin",
        "truespeed",
        "type",
        "usemap",
        "valign",
        "value",
        "valuetype",
        "version",
        "viewsource",
        "vlink",
        "volume",
        "vspace",
        "width",
        "wrap",
        "xml-lang",
    };

    struct Tables {
        Vector<QualifiedName> tags;
        Vector<QualifiedName> attrs;
        // Holds positions and not pointers, because attrs grows while init fills it and may move
        // its elements.
        HashMap<String, size_t> attrIndex;
    };

    // Null until init has finished; init and the getters take this as the sign that the tables are
    // not built.
    static Tables* s_tables = nullptr;

    void init()
    {
        if (s_tables)
            return;
        // In force until init returns, so the table object and the growth of its vectors and map
        // fall inside it.
        WTF::ProcessWideAllocationScope scope;
        Tables* tables = new Tables;
        // Tags are put in the XHTML namespace, while the attributes below get none.
        for (const char* name : tagNames)
            tables->tags.push_back(QualifiedName(nullAtom, name, HTMLNames::xhtmlNamespaceURI));
        for (const char* name : attrNames) {
            // The size before the push is the place the name is about to take: 0 for "abbr", 1 for
            // "accept".
            tables->attrIndex[name] = tables->attrs.size();
            tables->attrs.push_back(QualifiedName(nullAtom, name, nullAtom));
        }
        // Set last, so that the tables can be reached only when they are full.
        s_tables = tables;
    }

    // Does not build the tables: before init the count is 0 and the pointer null, so a loop over
    // count does nothing.
    const QualifiedName* getWMLTags(size_t& count)
    {
        count = s_tables ? s_tables->tags.size() : 0;
        return s_tables ? s_tables->tags.data() : nullptr;
    }

    // Entry i belongs to entry i of attrNames, as init pushes them in that order.
    const QualifiedName* getWMLAttrs(size_t& count)
    {
        count = s_tables ? s_tables->attrs.size() : 0;
        return s_tables ? s_tables->attrs.data() : nullptr;
    }

    const QualifiedName& attr(const char* localName)
    {
        // Makes the dereferences below valid even when nobody called init before.
        init();
        auto it = s_tables->attrIndex.find(localName);
        if (it != s_tables->attrIndex.end())
            return s_tables->attrs[it->second];
        // A name that is not listed gets this one shared object, made on the first miss and kept,
        // so callers still receive a valid reference.
        static const QualifiedName* unknown = new QualifiedName(nullAtom, "", nullAtom);
        return *unknown;
    }

} // namespace WMLNames
} // namespace WebCore
