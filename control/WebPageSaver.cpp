/*
 * Writes a loaded page to a folder as a local copy by walking its DOM and turning the nodes back
 * into markup. collectPageData checks the path, then saveDocument gathers text pieces and flushes
 * them in batches to the chrome client. While a start tag is being built, the frame, image, sheet
 * or script an attribute names is written first, so that the tag can carry the local file name.
 * m_savedResources maps addresses to file names for one save, which lets repeated references share
 * a file. Style text is rewritten recursively, since sheets name further sheets and images.
 */
#include "control/WebPageSaver.h"

#include "control/WebCoreSupport/WebChromeClient.h"
#include "engine/dom/Attribute.h"
#include "engine/dom/CharacterData.h"
#include "engine/dom/Document.h"
#include "engine/dom/DocumentType.h"
#include "engine/dom/Element.h"
#include "engine/dom/NamedAttrMap.h"
#include "engine/dom/ProcessingInstruction.h"
#include "engine/html/HTMLAnchorElement.h"
#include "engine/html/HTMLFrameOwnerElement.h"
#include "engine/html/HTMLImageElement.h"
#include "engine/html/HTMLLinkElement.h"
#include "engine/html/HTMLScriptElement.h"
#include "engine/loader/CachedCSSStyleSheet.h"
#include "engine/loader/CachedImage.h"
#include "engine/loader/CachedScript.h"
#include "engine/loader/DocLoader.h"
#include "engine/page/Frame.h"
#include "engine/platform/KURL.h"
#include "engine/platform/SharedBuffer.h"
#include "memory/MemoryState.h"
#include "platform/QVBalFile.h"
#include "platform/QVBalString.h"

#include <algorithm>
#include <cstring>

using namespace WebCore;

namespace WebControl {

// The trailing slash matters: isValidSavePath and collectPageData take whatever follows this
// prefix as the page's own name.
const char* const WebPageSaver::savedPageFolder = "/User/Br/SavedPage/";

// Numbers file names that are taken already; never reset, so names stay unique across saves.
static int32_t s_collisionCounter = 0;

// Counts pieces, not bytes: a document is flushed once more than 512 of them are waiting.
static const size_t kFlushPieces = 512;
// Measured in UTF-16 units of one text node; a node this long is flushed at once, however few
// pieces are waiting.
static const size_t kLongText = 2048;
// Bounds the references rewritten in one style text; whatever follows the last one handled is
// copied unchanged.
static const int kStyleReferenceMax = 150;
static const int kStyleImportDepthMax = 8;

// One table entry. The table must stay in ascending order of code, because namedReference searches
// it by halving; an entry out of place could make its neighbours impossible to find.
struct NamedReference {
    uint16_t code;
    const char* name;
};

// The HTML named character references of the characters that have one; the markup characters
// and the copyright and registered signs in their upper-case forms.
static const NamedReference s_namedReferences[] = {
    { 0x0022, "QUOT" },
    { 0x0025, "percnt" },
    { 0x0026, "AMP" },
    { 0x0027, "apos" },
    { 0x003C, "LT" },
    { 0x003E, "GT" },
    { 0x00A0, "nbsp" },
    { 0x00A1, "iexcl" },
    { 0x00A2, "cent" },
    { 0x00A3, "pound" },
    { 0x00A4, "curren" },
    { 0x00A5, "yen" },
    { 0x00A6, "brvbar" },
    { 0x00A7, "sect" },
    { 0x00A8, "uml" },
    { 0x00A9, "COPY" },
    { 0x00AA, "ordf" },
    { 0x00AB, "laquo" },
    { 0x00AC, "not" },
    { 0x00AD, "shy" },
    { 0x00AE, "REG" },
    { 0x00AF, "macr" },
    { 0x00B0, "deg" },
    { 0x00B1, "plusmn" },
    { 0x00B2, "sup2" },
    { 0x00B3, "sup3" },
    { 0x00B4, "acute" },
    { 0x00B5, "micro" },
    { 0x00B6, "para" },
    { 0x00B7, "middot" },
    { 0x00B8, "cedil" },
    { 0x00B9, "sup1" },
    { 0x00BA, "ordm" },
    { 0x00BB, "raquo" },
    { 0x00BC, "frac14" },
    { 0x00BD, "frac12" },
    { 0x00BE, "frac34" },
    { 0x00BF, "iquest" },
    { 0x00C0, "Agrave" },
    { 0x00C1, "Aacute" },
    { 0x00C2, "Acirc" },
    { 0x00C3, "Atilde" },
    { 0x00C4, "Auml" },
    { 0x00C5, "Aring" },
    { 0x00C6, "AElig" },
    { 0x00C7, "Ccedil" },
    { 0x00C8, "Egrave" },
    { 0x00C9, "Eacute" },
    { 0x00CA, "Ecirc" },
    { 0x00CB, "Euml" },
    { 0x00CC, "Igrave" },
    { 0x00CD, "Iacute" },
    { 0x00CE, "Icirc" },
    { 0x00CF, "Iuml" },
    { 0x00D0, "ETH" },
    { 0x00D1, "Ntilde" },
    { 0x00D2, "Ograve" },
    { 0x00D3, "Oacute" },
    { 0x00D4, "Ocirc" },
    { 0x00D5, "Otilde" },
    { 0x00D6, "Ouml" },
    { 0x00D7, "times" },
    { 0x00D8, "Oslash" },
    { 0x00D9, "Ugrave" },
    { 0x00DA, "Uacute" },
    { 0x00DB, "Ucirc" },
    { 0x00DC, "Uuml" },
    { 0x00DD, "Yacute" },
    { 0x00DE, "THORN" },
    { 0x00DF, "szlig" },
    { 0x00E0, "agrave" },
    { 0x00E1, "aacute" },
    { 0x00E2, "acirc" },
    { 0x00E3, "atilde" },
    { 0x00E4, "auml" },
    { 0x00E5, "aring" },
    { 0x00E6, "aelig" },
    { 0x00E7, "ccedil" },
    { 0x00E8, "egrave" },
    { 0x00E9, "eacute" },
    { 0x00EA, "ecirc" },
    { 0x00EB, "euml" },
    { 0x00EC, "igrave" },
    { 0x00ED, "iacute" },
    { 0x00EE, "icirc" },
    { 0x00EF, "iuml" },
    { 0x00F0, "eth" },
    { 0x00F1, "ntilde" },
    { 0x00F2, "ograve" },
    { 0x00F3, "oacute" },
    { 0x00F4, "ocirc" },
    { 0x00F5, "otilde" },
    { 0x00F6, "ouml" },
    { 0x00F7, "divide" },
    { 0x00F8, "oslash" },
    { 0x00F9, "ugrave" },
    { 0x00FA, "uacute" },
    { 0x00FB, "ucirc" },
    { 0x00FC, "uuml" },
    { 0x00FD, "yacute" },
    { 0x00FE, "thorn" },
    { 0x00FF, "yuml" },
    { 0x0152, "OElig" },
    { 0x0153, "oelig" },
    { 0x0160, "Scaron" },
    { 0x0161, "scaron" },
    { 0x0178, "Yuml" },
    { 0x0192, "fnof" },
    { 0x02C6, "circ" },
    { 0x02DC, "tilde" },
    { 0x0391, "Alpha" },
    { 0x0392, "Beta" },
    { 0x0393, "Gamma" },
    { 0x0394, "Delta" },
    { 0x0395, "Epsilon" },
    { 0x0396, "Zeta" },
    { 0x0397, "Eta" },
    { 0x0398, "Theta" },
    { 0x0399, "Iota" },
    { 0x039A, "Kappa" },
    { 0x039B, "Lambda" },
    { 0x039C, "Mu" },
    { 0x039D, "Nu" },
    { 0x039E, "Xi" },
    { 0x039F, "Omicron" },
    { 0x03A0, "Pi" },
    { 0x03A1, "Rho" },
    { 0x03A3, "Sigma" },
    { 0x03A4, "Tau" },
    { 0x03A5, "Upsilon" },
    { 0x03A6, "Phi" },
    { 0x03A7, "Chi" },
    { 0x03A8, "Psi" },
    { 0x03A9, "Omega" },
    { 0x03B1, "alpha" },
    { 0x03B2, "beta" },
    { 0x03B3, "gamma" },
    { 0x03B4, "delta" },
    { 0x03B5, "epsilon" },
    { 0x03B6, "zeta" },
    { 0x03B7, "eta" },
    { 0x03B8, "theta" },
    { 0x03B9, "iota" },
    { 0x03BA, "kappa" },
    { 0x03BB, "lambda" },
    { 0x03BC, "mu" },
    { 0x03BD, "nu" },
    { 0x03BE, "xi" },
    { 0x03BF, "omicron" },
    { 0x03C0, "pi" },
    { 0x03C1, "rho" },
    { 0x03C2, "sigmaf" },
    { 0x03C3, "sigma" },
    { 0x03C4, "tau" },
    { 0x03C5, "upsilon" },
    { 0x03C6, "phi" },
    { 0x03C7, "chi" },
    { 0x03C8, "psi" },
    { 0x03C9, "omega" },
    { 0x03D1, "thetasym" },
    { 0x03D2, "upsih" },
    { 0x03D6, "piv" },
    { 0x2002, "ensp" },
    { 0x2003, "emsp" },
    { 0x2009, "thinsp" },
    { 0x200C, "zwnj" },
    { 0x200D, "zwj" },
    { 0x200E, "lrm" },
    { 0x200F, "rlm" },
    { 0x2013, "ndash" },
    { 0x2014, "mdash" },
    { 0x2018, "lsquo" },
    { 0x2019, "rsquo" },
    { 0x201A, "sbquo" },
    { 0x201C, "ldquo" },
    { 0x201D, "rdquo" },
    { 0x201E, "bdquo" },
    { 0x2020, "dagger" },
    { 0x2021, "Dagger" },
    { 0x2022, "bull" },
    { 0x2026, "hellip" },
    { 0x2030, "permil" },
    { 0x2032, "prime" },
    { 0x2033, "Prime" },
    { 0x2039, "lsaquo" },
    { 0x203A, "rsaquo" },
    { 0x203E, "oline" },
    { 0x2044, "frasl" },
    { 0x20AC, "euro" },
    { 0x2111, "image" },
    { 0x2118, "weierp" },
    { 0x211C, "real" },
    { 0x2122, "trade" },
    { 0x2135, "alefsym" },
    { 0x2190, "larr" },
    { 0x2191, "uarr" },
    { 0x2192, "rarr" },
    { 0x2193, "darr" },
    { 0x2194, "harr" },
    { 0x21B5, "crarr" },
    { 0x21D0, "lArr" },
    { 0x21D1, "uArr" },
    { 0x21D2, "rArr" },
    { 0x21D3, "dArr" },
    { 0x21D4, "hArr" },
    { 0x2200, "forall" },
    { 0x2202, "part" },
    { 0x2203, "exist" },
    { 0x2205, "empty" },
    { 0x2207, "nabla" },
    { 0x2208, "isin" },
    { 0x2209, "notin" },
    { 0x220B, "ni" },
    { 0x220F, "prod" },
    { 0x2211, "sum" },
    { 0x2212, "minus" },
    { 0x2217, "lowast" },
    { 0x221A, "radic" },
    { 0x221D, "prop" },
    { 0x221E, "infin" },
    { 0x2220, "ang" },
    { 0x2227, "and" },
    { 0x2228, "or" },
    { 0x2229, "cap" },
    { 0x222A, "cup" },
    { 0x222B, "int" },
    { 0x2234, "there4" },
    { 0x223C, "sim" },
    { 0x2245, "cong" },
    { 0x2248, "asymp" },
    { 0x2260, "ne" },
    { 0x2261, "equiv" },
    { 0x2264, "le" },
    { 0x2265, "ge" },
    { 0x2282, "sub" },
    { 0x2283, "sup" },
    { 0x2284, "nsub" },
    { 0x2285, "nsup" },
    { 0x2286, "sube" },
    { 0x2287, "supe" },
    { 0x2295, "oplus" },
    { 0x2297, "otimes" },
    { 0x22A5, "perp" },
    { 0x22C5, "sdot" },
    { 0x2308, "lceil" },
    { 0x2309, "rceil" },
    { 0x230A, "lfloor" },
    { 0x230B, "rfloor" },
    { 0x2329, "lang" },
    { 0x232A, "rang" },
    { 0x25CA, "loz" },
    { 0x2660, "spades" },
    { 0x2663, "clubs" },
    { 0x2665, "hearts" },
    { 0x2666, "diams" },
};

// Finds the first entry whose code is not below c and accepts it only on an exact match. For 'a'
// (0x61) the search stops at the entry for 0xA0, the codes differ and the result is null. A
// character above the last entry gives the end pointer, which is tested before it is read.
static const char* namedReference(UChar c)
{
    const NamedReference* end = s_namedReferences + sizeof(s_namedReferences) / sizeof(s_namedReferences[0]);
    const NamedReference* found = std::lower_bound(s_namedReferences, end, c, [](const NamedReference& entry, UChar code) { return entry.code < code; });
    return found != end && found->code == c ? found->name : nullptr;
}

// Appends one UTF-16 code unit sequence element as UTF-8; surrogate pairs are joined.
static void appendUTF8(std::string& out, const String& text, unsigned& i)
{
    // Takes i by reference because a surrogate pair uses up two units. For D83D DE00 the sum is
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written as the bytes F0 9F 98 80.
    uint32_t c = text[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.length() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
        c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
        // Moves the caller's index onto the low half, so that its loop does not write that half a
        // second time.
        ++i;
    }
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes: the upper bits go into the lead byte and the low six into the second, so
        // 0x105 becomes C4 85.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Used for text in HTML documents. Characters with a table entry become named references and the
// rest become UTF-8, so "5 < 6%" is written as "5 &LT; 6&percnt;". No surrogate is in the table,
// so pairs reach appendUTF8 whole.
std::string WebPageSaver::escapeForSavePage(const String& text)
{
    std::string out;
    out.reserve(text.length());
    for (unsigned i = 0; i < text.length(); ++i) {
        if (const char* name = namedReference(text[i])) {
            out += '&';
            out += name;
            out += ';';
            continue;
        }
        appendUTF8(out, text, i);
    }
    return out;
}

// Escapes just what matters inside double quotes, plus '<'. Single quotes stay as they are, so the
// result must be placed between double quotes, as appendStartTag does. Text that has already been
// escaped must not come through here again, or its ampersands would be doubled up.
std::string WebPageSaver::escapeAttribute(const String& text)
{
    std::string out;
    for (unsigned i = 0; i < text.length(); ++i) {
        UChar c = text[i];
        if (c == '&')
            out += "&amp;";
        else if (c == '"')
            out += "&quot;";
        else if (c == '<')
            out += "&lt;";
        else
            appendUTF8(out, text, i);
    }
    return out;
}

static std::string replaceAll(std::string text, const std::string& what, const std::string& with)
{
    // The search goes on after the inserted text. This is essential for the CDATA case, where the
    // replacement itself contains "]]>" and searching from the same place would never end. The
    // text searched for must not be empty; every caller passes a fixed marker.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
    return text;
}

// Text of an XML document: XML knows only its own five references.
static std::string escapeXMLText(const String& text)
{
    // The ampersands are escaped first, so the "&gt;" added afterwards keeps its own ampersand.
    std::string out = WebPageSaver::escapeAttribute(text);
    return replaceAll(out, ">", "&gt;");
}

static std::string escapeUTF8Attribute(const std::string& utf8) { return WebPageSaver::escapeAttribute(String::fromUTF8(utf8.c_str())); }

// Changes only the bytes A to Z. The length stays the same and multi-byte UTF-8 sequences are left
// intact, which findNoCase relies on.
static std::string lowerASCII(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    return text;
}

static bool startsWithNoCase(const std::string& text, const char* prefix)
{
    size_t length = strlen(prefix);
    return text.size() >= length && !QVBalStrNICmp(text.c_str(), prefix, length);
}

// Only the text is lowered, so the wanted string must be given in lower case. The position
// returned is valid in the original text too, because lowering keeps every byte in its place.
static size_t findNoCase(const std::string& text, const char* what, size_t from)
{
    std::string lower = lowerASCII(text);
    return lower.find(what, from);
}

// Accepts a path only when it is the saved-page folder followed by a single name. With
// "/User/Br/SavedPage/news" the name is "news"; "news/a" fails for its slash, "a..b" for its
// double dot, and a name holding '%' is refused as well. The prefix is compared first, since the
// name pointer is meaningless without it.
bool WebPageSaver::isValidSavePath(const char* path)
{
    size_t prefix = strlen(savedPageFolder);
    if (!path || strncmp(path, savedPageFolder, prefix))
        return false;
    const char* name = path + prefix;
    if (!*name || strchr(name, '/') || strchr(name, '\\') || strchr(name, '%'))
        return false;
    if (!strcmp(name, ".") || strstr(name, ".."))
        return false;
    // Both platform checks must give a positive result; zero and negative values count as a
    // refusal.
    return QVBalIsValidEntryName(name) > 0 && QVBalIsValidPathName(path, QVBAL_PATH_DIR) > 0;
}

// Joins a reference to a base by text alone, without parsing either as an address. The base counts
// as a folder, with or without its final slash. cachedAddress uses the result as its first guess
// and then tries two properly resolved forms.
std::string WebPageSaver::resolveSavePageURL(const std::string& baseText, const std::string& reference)
{
    std::string base = baseText;
    if (!base.empty() && base.back() == '/')
        base.pop_back();
    // Such references are complete already and come back unchanged, whatever the base is.
    if (startsWithNoCase(reference, "http://") || startsWithNoCase(reference, "javascript"))
        return reference;
    if (!reference.compare(0, 3, "../")) {
        std::string rest = reference;
        while (!rest.compare(0, 3, "../")) {
            rest.erase(0, 3);
            size_t slash = base.rfind('/');
            if (slash != std::string::npos)
                base.erase(slash);
        }
        return base + "/" + rest;
    }
    if (!reference.compare(0, 2, "./"))
        return base + reference.substr(1);
    if (!reference.empty() && reference[0] == '/')
        return base + reference;
    return base + "/" + reference;
}

// Skips one document.write call starting at the parenthesis; the position after it, or npos
// when it is not closed.
static size_t endOfWriteCall(const std::string& text, size_t open)
{
    // The argument is taken as quoted only when a quote directly follows the parenthesis.
    // Otherwise the call ends at the first ");" found.
    size_t inside = open + 1;
    char quote = inside < text.size() && (text[inside] == '"' || text[inside] == '\'') ? text[inside] : 0;
    if (!quote) {
        size_t close = text.find(");", inside);
        return close == std::string::npos ? close : close + 2;
    }
    // For a quoted argument the end is the same quote followed by ");", so a ");" inside the
    // string does not close the call.
    std::string closing = std::string(1, quote) + ");";
    for (size_t at = text.find(closing, inside + 1); at != std::string::npos; at = text.find(closing, at + 1)) {
        // A quote after a backslash belongs to the string, so the search moves on to the next
        // candidate.
        if (text[at - 1] != '\\')
            return at + closing.size();
    }
    return std::string::npos;
}

// Removes the document.write calls from inline script. The page is saved with the nodes such calls
// have already produced, and running them again on loading would add that content twice. For
// example, a();document.write("x");b(); becomes a();b();.
std::string WebPageSaver::stripDocumentWrite(const std::string& text)
{
    std::string out;
    size_t from = 0;
    while (true) {
        size_t call = findNoCase(text, "document.write(", from);
        if (call == std::string::npos)
            break;
        // The length passed leaves out the parenthesis, so endOfWriteCall receives the position of
        // the parenthesis itself.
        size_t end = endOfWriteCall(text, call + strlen("document.write"));
        // A call with no recognised end stops the search; it and everything after it are kept as
        // they were.
        if (end == std::string::npos)
            break;
        out.append(text, from, call - from);
        from = end;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// A raw-text element's content must not end the element early when the file is read back.
static std::string guardRawText(const std::string& text, const char* tag)
{
    // Matches the start of an end tag in either case. Only its "</" is rewritten as "<\/" and the
    // rest is copied from the original, so "</SCRIPT>" becomes "<\/SCRIPT>". In a script string
    // the added backslash does not change the value.
    std::string closing = std::string("</") + tag;
    std::string out;
    size_t from = 0;
    for (size_t at = findNoCase(text, closing.c_str(), 0); at != std::string::npos; at = findNoCase(text, closing.c_str(), at + 1)) {
        out.append(text, from, at - from);
        out += "<\\/";
        from = at + 2;
    }
    out.append(text, from, std::string::npos);
    return out;
}

// Builds a local file name from an address: the platform's name for it, the address's extension, a
// clean-up, and a number if the file exists. The folder must end in a slash, as the name is simply
// appended to it.
std::string WebPageSaver::makeSavePageFileName(const std::string& address, const std::string& folder)
{
    char name[64] = { 0 };
    QVBalGetFileNameFromURL(address.c_str(), name, 46);
    std::string result = name;
    size_t dot = address.rfind('.');
    // A dot with a slash somewhere after it belongs to a host or folder, not to an extension.
    if (dot != std::string::npos && address.find('/', dot) == std::string::npos) {
        std::string extension = address.substr(dot);
        size_t amp = extension.find('&');
        // Parameters after '&' are cut off when the extension is short: ".jpg&x=1" has its '&' at
        // 4 and becomes ".jpg". With the '&' beyond position 5 the extension is dropped
        // altogether.
        if (amp != std::string::npos)
            extension = amp <= 5 ? extension.substr(0, amp) : std::string();
        // Appended only if the name does not end in it already, so "a.jpg" does not turn into
        // "a.jpg.jpg". An empty extension always matches and adds nothing.
        if (result.size() < extension.size() || result.compare(result.size() - extension.size(), std::string::npos, extension))
            result += extension;
    }
    char clean[52] = { 0 };
    QVBalMakeValidFileName(clean, result.c_str(), 51);
    result = clean;
    // Leading dots go after the clean-up, as the cleaned name is the one that gets used; if
    // nothing is left, the fixed name "page" stands in.
    while (!result.empty() && result[0] == '.')
        result.erase(0, 1);
    if (result.empty())
        result = "page";
    std::string candidate = result;
    // The number goes before the plain name and not before the last candidate, so prefixes do not
    // pile up: "a.png" may become "1_a.png" and then "2_a.png".
    while (QVBalFileExists((folder + candidate).c_str()))
        candidate = std::to_string(++s_collisionCounter) + "_" + result;
    return candidate;
}

// A name ends in extension: cut after its first occurrence, or the extension replaces the last
// one (or is appended).
static std::string withExtension(const std::string& name, const char* extension)
{
    // With ".js", "data.json" is cut to "data.js".
    size_t at = name.find(extension);
    if (at != std::string::npos)
        return name.substr(0, at + strlen(extension));
    // With ".css", "main.php" becomes "main.css", and a plain "main" gets the extension added.
    size_t dot = name.rfind('.');
    return (dot == std::string::npos ? name : name.substr(0, dot)) + extension;
}

WebPageSaver::WebPageSaver(WebChromeClient* chrome)
    : m_chrome(chrome)
{
}

// Starts a save and returns 1 if the main document was written, otherwise 0. Bit 0 of flags must
// be set, and the frame, its document, the chrome client and the path must all be usable before
// any state is touched.
int32_t WebPageSaver::collectPageData(int32_t flags, Frame* frame, const char* path)
{
    if (!(flags & 1) || !frame || !frame->document() || !m_chrome)
        return 0;
    if (!isValidSavePath(path))
        return 0;
    // The map serves a single save. Entries left from an earlier one would make this page refer to
    // files that lie in another folder.
    m_savedResources.clear();
    DocumentSave save;
    save.document = frame->document();
    save.folder = std::string(path) + "/";
    // The page's name serves twice: for "/User/Br/SavedPage/news" the folder is that path plus a
    // slash and the main file is called "news".
    save.fileName = path + strlen(savedPageFolder);
    // Kept for the resource writers, which put their files in the main folder and must stay clear
    // of the main file's name.
    m_mainFolder = save.folder;
    m_mainFileName = save.fileName;
    bool written = saveDocument(save);
    m_savedResources.clear();
    return written ? 1 : 0;
}

static bool isOutOfMemory() { return WMM::MemoryState::exists() && WMM::MemoryState::instance()->isOutOfMemory(); }

// Writes one document, either the main page or a frame's. When memory runs out the walk stops, and
// the pieces gathered up to then are still flushed.
bool WebPageSaver::saveDocument(DocumentSave& save)
{
    for (Node* child = save.document->firstChild(); child; child = child->nextSibling()) {
        if (isOutOfMemory())
            break;
        saveNode(save, child);
    }
    // The flush stands first so that the closing write happens even after an earlier one failed;
    // save.written then brings in those earlier failures.
    bool written = flush(save, true) && save.written;
    if (!written) {
        // After a failure the client gets one more call on the same slot, without name or data,
        // and is then told of the failure. A frame's document reports here too, although the page
        // around it carries on.
        m_chrome->writeSavePageFile(&save.fileSlot, nullptr, nullptr, nullptr, 0, true);
        m_chrome->savePageFailed(0, 0);
    }
    return written;
}

// Joins the waiting pieces into one write. The file slot lives in the DocumentSave, so successive
// calls continue the same file, and last tells the client that no more will come. A failure is
// remembered in save.written, because most callers ignore the return value.
bool WebPageSaver::flush(DocumentSave& save, bool last)
{
    std::string data;
    for (const std::string& piece : save.pieces)
        data += piece;
    save.pieces.clear();
    // Nothing is waiting and more may follow, so the client is not called.
    if (data.empty() && !last)
        return true;
    // This also happens when earlier flushes took everything: the space gives the final call
    // something to carry.
    if (data.empty()) {
        // An empty document still leaves its (empty) file.
        data = " ";
    }
    bool written = m_chrome->writeSavePageFile(&save.fileSlot, save.fileName.c_str(), save.folder.c_str(), data.data(), static_cast<int32_t>(data.size()), last);
    if (!written)
        save.written = false;
    return written;
}

// Called once an element is complete. It must not run between appendStartTag and the code that
// closes the tag, since that code changes the last waiting piece.
void WebPageSaver::flushWhenLong(DocumentSave& save)
{
    if (save.pieces.size() > kFlushPieces)
        flush(save, false);
}

// Recurses through saveNode and checks memory before each child, so that a shortage ends the walk
// at every level while the open elements still get their end tags.
void WebPageSaver::saveChildren(DocumentSave& save, Node* node)
{
    for (Node* child = node->firstChild(); child; child = child->nextSibling()) {
        if (isOutOfMemory())
            return;
        saveNode(save, child);
    }
}

// Writes one node by its type. Each kind of markup has a sequence that would end it early, and
// that sequence is broken up before the content is stored. Node types not listed write nothing.
void WebPageSaver::saveNode(DocumentSave& save, Node* node)
{
    switch (node->nodeType()) {
    case Node::ELEMENT_NODE:
        saveElement(save, static_cast<Element*>(node));
        return;
    case Node::TEXT_NODE:
        saveText(save, node);
        return;
    case Node::CDATA_SECTION_NODE:
        // "]]>" cannot occur inside a CDATA section, so it is split over two of them: "a]]>b"
        // becomes "<![CDATA[a]]]]><![CDATA[>b]]>", which reads back as the same text.
        save.pieces.push_back("<![CDATA[" + replaceAll(static_cast<CharacterData*>(node)->data().utf8String(), "]]>", "]]]]><![CDATA[>") + "]]>");
        return;
    case Node::COMMENT_NODE: {
        // "--" would end the comment early when the file is read back.
        save.pieces.push_back("<!--" + replaceAll(static_cast<CharacterData*>(node)->data().utf8String(), "--", "- ") + "-->");
        return;
    }
    // A fragment has no markup of its own; only its children are written.
    case Node::DOCUMENT_FRAGMENT_NODE:
        saveChildren(save, node);
        return;
    case Node::DOCUMENT_TYPE_NODE: {
        auto* type = static_cast<DocumentType*>(node);
        if (type->name().isEmpty())
            return;
        std::string text = "<!DOCTYPE " + escapeAttribute(type->name());
        // After PUBLIC the system identifier is written even when empty, as an empty pair of
        // quotes; the SYSTEM form is used only without a public identifier.
        if (!type->publicId().isEmpty())
            text += " PUBLIC \"" + escapeAttribute(type->publicId()) + "\" \"" + escapeAttribute(type->systemId()) + "\"";
        else if (!type->systemId().isEmpty())
            text += " SYSTEM \"" + escapeAttribute(type->systemId()) + "\"";
        // A "]>" inside the subset would close the whole declaration, so a space is put between
        // the two characters.
        if (!type->internalSubset().isEmpty())
            text += " [" + replaceAll(type->internalSubset().utf8String(), "]>", "] >") + "]";
        save.pieces.push_back(text + ">");
        return;
    }
    case Node::PROCESSING_INSTRUCTION_NODE: {
        auto* instruction = static_cast<ProcessingInstruction*>(node);
        // "?>" would end the instruction, so inside the data it is written with a space.
        save.pieces.push_back("<?" + instruction->target().utf8String() + " " + replaceAll(instruction->data().utf8String(), "?>", "? >") + "?>");
        return;
    }
    default:
        return;
    }
}

// The base of a document's style texts: its address up to and including the last "/".
static std::string styleBase(Document* document)
{
    std::string url = document->baseURL().string().utf8String();
    size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(0, slash + 1);
}

// The parent's tag decides how text is written. Style and script content is raw in HTML, where
// references are not decoded, so it is guarded rather than escaped. The guard is applied last, to
// the text as it will stand in the file.
void WebPageSaver::saveText(DocumentSave& save, Node* node)
{
    const String& data = static_cast<CharacterData*>(node)->data();
    Element* parent = node->parentElement();
    std::string tag = parent ? lowerASCII(parent->localName().string().utf8String()) : std::string();
    if (tag == "style")
        save.pieces.push_back(guardRawText(saveStyleText(save.document, data.utf8String(), styleBase(save.document), 0), "style"));
    else if (tag == "script")
        save.pieces.push_back(guardRawText(stripDocumentWrite(data.utf8String()), "script"));
    else if (save.document->isHTMLDocument())
        save.pieces.push_back(escapeForSavePage(data));
    else
        save.pieces.push_back(escapeXMLText(data));
    // The length tested is that of the source text, not of the escaped result.
    if (save.pieces.size() > kFlushPieces || data.length() >= kLongText)
        flush(save, false);
}

// Expects a lower-case tag. These HTML elements take no end tag, so saveElement closes them with
// ">" alone when they have no children.
static bool isVoidElement(const std::string& tag)
{
    static const char* const tags[] = { "area", "base", "basefont", "br", "col", "embed", "frame", "hr", "img", "input", "isindex", "keygen", "link",
        "meta", "param", "source", "track", "wbr" };
    for (const char* candidate : tags) {
        if (tag == candidate)
            return true;
    }
    return false;
}

// Attribute names the parser let through that would break the start tag are left out.
static bool isSafeAttributeName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name) {
        // strchr also finds the terminating zero of its list, so a zero byte in a name is refused
        // as well.
        if (strchr("\"'<>=/`", c) || c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f')
            return false;
    }
    return true;
}

// Pushes a start tag without its closing bracket, which saveElement adds once it knows whether
// there are children. HTML tags are lowered; in other documents the node name keeps its case and
// prefix.
void WebPageSaver::appendStartTag(DocumentSave& save, Element* element)
{
    std::string tag = save.document->isHTMLDocument() ? lowerASCII(element->localName().string().utf8String()) : element->nodeName().utf8String();
    std::string text = "<" + tag;
    NamedAttrMap* attributes = element->attributes();
    for (unsigned i = 0; attributes && i < attributes->length(); ++i) {
        const Attribute* attribute = attributes->attributeItem(i);
        std::string name = attribute->prefix().isEmpty() ? attribute->localName().string().utf8String()
                                                         : attribute->prefix().string().utf8String() + ":" + attribute->localName().string().utf8String();
        if (!isSafeAttributeName(name))
            continue;
        std::string value;
        // The value comes back already escaped. Getting it may write other files and, for a frame,
        // flush this document's waiting pieces.
        if (!attributeValue(save, element, String::fromUTF8(name.c_str()), attribute->value(), value))
            continue;
        text += " " + name;
        // An attribute with a null value is written as its bare name, while an empty value still
        // gets its quotes.
        if (!attribute->value().isNull())
            text += "=\"" + value + "\"";
    }
    // Pushed only now, as one piece. Had the tag been pushed earlier, the flush for a frame's src
    // could have sent it off half built, and the caller's pieces.back() would no longer be this
    // tag.
    save.pieces.push_back(text);
}

// Writes an element with its content. Each branch completes the piece appendStartTag has just
// pushed, so nothing may be pushed or flushed in between.
void WebPageSaver::saveElement(DocumentSave& save, Element* element)
{
    std::string tag = lowerASCII(element->localName().string().utf8String());
    bool html = save.document->isHTMLDocument();
    // The saved page names its files relative to its own folder, and a base element would send
    // those names elsewhere.
    if (html && tag == "base")
        return;
    appendStartTag(save, element);
    std::string name = html ? tag : element->nodeName().utf8String();
    if (!element->firstChild()) {
        // The short form " />" is for XML only. An HTML parser ignores that slash on an ordinary
        // element and would leave it open, so an empty div is written with a separate end tag.
        if (!html) {
            save.pieces.back() += " />";
        } else {
            save.pieces.back() += ">";
            if (!isVoidElement(tag))
                save.pieces.push_back("</" + name + ">");
        }
        flushWhenLong(save);
        return;
    }
    save.pieces.back() += ">";
    saveChildren(save, element);
    save.pieces.push_back("</" + name + ">");
    flushWhenLong(save);
}

// Strips surrounding white space and resolves against the document. The result also serves as the
// key into m_savedResources, so the same target written in different ways finds the same entry.
static std::string absoluteAddress(Document* document, const String& value) { return document->completeURL(value.stripWhiteSpace()).string().utf8String(); }

// Works out the value an attribute gets in the saved page and leaves it, escaped, in out. The
// first matching rule wins: resources are saved and replaced by a file name, links become
// absolute, and all else falls through to the end unchanged apart from escaping.
bool WebPageSaver::attributeValue(DocumentSave& save, Element* element, const String& nameText, const String& valueText, std::string& out)
{
    Document* document = save.document;
    std::string tag = lowerASCII(element->localName().string().utf8String());
    std::string name = lowerASCII(nameText.utf8String());
    std::string base = styleBase(document);
    // out stays empty here; appendStartTag sees the null value itself and writes only the name.
    if (valueText.isNull())
        return true;
    if (name == "style") {
        out = escapeUTF8Attribute(saveStyleText(document, valueText.utf8String(), base, 0));
        return true;
    }
    if (name == "background") {
        out = escapeUTF8Attribute(saveResourceFromText(document, valueText.utf8String(), base));
        return true;
    }
    // Link targets are not saved, so they are made absolute; a relative one would be looked for in
    // the folder of the saved page.
    if ((tag == "a" || tag == "area") && name == "href") {
        out = escapeUTF8Attribute(absoluteAddress(document, valueText));
        return true;
    }
    if (tag == "form" && name == "action") {
        out = escapeUTF8Attribute(absoluteAddress(document, valueText));
        return true;
    }
    if ((tag == "frame" || tag == "iframe") && name == "src") {
        out = escapeUTF8Attribute(saveFrame(save, element));
        return true;
    }
    if (tag == "img" && name == "src") {
        std::string saved = saveImage(element, absoluteAddress(document, valueText));
        // An image that could not be saved gets a single space as its src.
        out = saved.empty() ? " " : escapeUTF8Attribute(saved);
        return true;
    }
    if (tag == "input" && nameText == "src") {
        out = escapeUTF8Attribute(saveResourceFromText(document, valueText.utf8String(), base));
        return true;
    }
    if (tag == "link" && name == "href") {
        std::string type = lowerASCII(element->getAttribute("type").string().utf8String());
        std::string rel = lowerASCII(element->getAttribute("rel").string().utf8String());
        // Only style sheets are saved. A link with another type and rel leaves this block and
        // keeps its href as written.
        if (type == "text/css" || rel == "stylesheet") {
            // The element's own sheet is passed along, so saving does not depend on the loader
            // still listing it under this address.
            auto* link = dynamic_cast<HTMLLinkElement*>(element);
            out = escapeUTF8Attribute(saveStyleSheet(document, absoluteAddress(document, valueText), link ? link->styleSheet() : nullptr));
            return true;
        }
    }
    if (tag == "script" && name == "src") {
        out = escapeUTF8Attribute(saveScript(element, absoluteAddress(document, valueText)));
        return true;
    }
    // out is left empty, so the attribute is written with an empty value.
    if (tag == "embed" && name == "src")
        return true;
    if (tag == "object" && name == "data") {
        std::string type = lowerASCII(element->getAttribute("type").string().utf8String());
        // Only data declared as an image is saved; for other types the attribute is written empty.
        if (!type.compare(0, 6, "image/")) {
            std::string address = absoluteAddress(document, valueText);
            auto known = m_savedResources.find(address);
            out = escapeUTF8Attribute(known != m_savedResources.end() ? known->second : saveImage(element, address));
        }
        return true;
    }
    if (tag == "meta" && name == "content" && element->hasAttribute("http-equiv")) {
        std::string value = valueText.utf8String();
        // The saved text is UTF-8, so a named charset is replaced: in "text/html;
        // charset=windows-1251" the word starts at 11, the first 18 characters are kept and
        // "=UTF-8" follows.
        size_t charset = value.find("charset");
        out = escapeUTF8Attribute(charset != std::string::npos ? value.substr(0, charset + 7) + "=UTF-8" : std::string("text/html; charset=UTF-8"));
        return true;
    }
    if (tag == "meta" && name == "charset") {
        // The saved file is UTF-8 whatever the page was.
        out = "UTF-8";
        return true;
    }
    out = escapeAttribute(valueText);
    return true;
}

// Saves a frame's document as a file of its own beside the page and returns its name for the src
// attribute. The result is empty if the element has no content document or the write failed.
std::string WebPageSaver::saveFrame(DocumentSave& parent, Element* element)
{
    auto* owner = dynamic_cast<HTMLFrameOwnerElement*>(element);
    Frame* frame = owner ? owner->contentFrame() : nullptr;
    if (!frame || !frame->document())
        return std::string();
    // Sends off the parent's waiting pieces, so they are not held in memory while a whole further
    // document is gathered.
    flush(parent, false);
    DocumentSave save;
    save.document = frame->document();
    save.folder = parent.folder;
    // freeName is needed as well, because makeSavePageFileName looks only at files on disk and the
    // main file may not have been written yet.
    save.fileName = freeName(makeSavePageFileName(save.document->url().string().utf8String(), save.folder), save.folder);
    if (!saveDocument(save))
        return std::string();
    return save.fileName;
}

// Numbers a name until it is neither on disk nor the main file's. If the page itself is "news", a
// resource of that name in the main folder becomes something like "1_news", even before the page's
// file exists.
std::string WebPageSaver::freeName(const std::string& name, const std::string& folder) const
{
    std::string candidate = name;
    while (QVBalFileExists((folder + candidate).c_str()) || (folder == m_mainFolder && candidate == m_mainFileName))
        candidate = std::to_string(++s_collisionCounter) + "_" + name;
    return candidate;
}

// Writes a complete resource in one call and returns its file name, or an empty string if there is
// no data or the write failed. Only a success is recorded, so a later reference to a failed
// address tries again.
std::string WebPageSaver::writeResource(const std::string& address, const char* data, size_t length, const char* extension)
{
    if (!data || !length)
        return std::string();
    std::string name = makeSavePageFileName(address, m_mainFolder);
    // Checked again after the extension change, which can cause a new clash: "main.php" may be
    // free while "main.css" is taken.
    name = freeName(extension ? withExtension(name, extension) : name, m_mainFolder);
    // A fresh slot, separate from that of the document now being written, whose file is still
    // unfinished.
    int32_t slot = -1;
    if (!m_chrome->writeSavePageFile(&slot, name.c_str(), m_mainFolder.c_str(), data, static_cast<int32_t>(length), true)) {
        m_chrome->writeSavePageFile(&slot, nullptr, nullptr, nullptr, 0, true);
        // Removes whatever part of the file was written, so that no broken resource stays in the
        // folder.
        QVBalFileRemove((m_mainFolder + name).c_str());
        return std::string();
    }
    m_savedResources[address] = name;
    return name;
}

// Returns the local file name of an image, writing it on first use. The element's own cached image
// is preferred; an object element, or an image without one, is looked up in the loader by address.
std::string WebPageSaver::saveImage(Element* element, const std::string& address)
{
    auto known = m_savedResources.find(address);
    if (known != m_savedResources.end())
        return known->second;
    CachedImage* image = nullptr;
    if (auto* img = dynamic_cast<HTMLImageElement*>(element))
        image = img->cachedImage();
    if (!image)
        image = static_cast<CachedImage*>(element->document()->docLoader()->cachedResource(String::fromUTF8(address.c_str())));
    // The address may belong to a resource of another kind, so the type is tested before the data
    // is used.
    if (!image || image->type() != CachedResource::ImageResource || !static_cast<CachedResource*>(image)->data() || image->errorOccurred())
        return std::string();
    SharedBuffer* bytes = static_cast<CachedResource*>(image)->data();
    // The image's data is written as it was received, and passing no extension keeps the one taken
    // from the address.
    return writeResource(address, bytes->data(), bytes->size(), nullptr);
}

// Saves a sheet together with what it refers to, and returns its file name. Its text is rewritten
// before it is written, since the names of the nested files must be known first.
std::string WebPageSaver::saveStyleSheet(Document* document, const std::string& address, CachedResource* sheet)
{
    auto known = m_savedResources.find(address);
    if (known != m_savedResources.end())
        return known->second;
    // The element's own sheet outlives the memory cache's unused entries.
    CachedResource* resource = sheet ? sheet : document->docLoader()->cachedResource(String::fromUTF8(address.c_str()));
    if (!resource || resource->type() != CachedResource::CSSStyleSheet || resource->errorOccurred())
        return std::string();
    // Entered first, so a sheet that imports itself is written once.
    m_savedResources[address] = std::string();
    // References inside a sheet are relative to the sheet's own address, not to the page, so that
    // address gives the base.
    size_t slash = address.rfind('/');
    std::string base = slash == std::string::npos ? address : address.substr(0, slash + 1);
    std::string text = saveStyleText(document, static_cast<CachedCSSStyleSheet*>(resource)->sheetText().utf8String(), base, 1);
    // The placeholder goes before the write. If the write fails, an entry left behind would make
    // later references take the empty name as final.
    m_savedResources.erase(address);
    return writeResource(address, text.data(), text.size(), ".css");
}

std::string WebPageSaver::saveScript(Element* element, const std::string& address)
{
    auto known = m_savedResources.find(address);
    if (known != m_savedResources.end())
        return known->second;
    CachedResource* resource = element->document()->docLoader()->cachedResource(String::fromUTF8(address.c_str()));
    // The loader's script is preferred and the element's content is the fallback. If both are
    // missing, the text stays empty and writeResource returns an empty name.
    std::string text;
    if (resource && resource->type() == CachedResource::Script && !resource->errorOccurred())
        text = static_cast<CachedScript*>(resource)->script().utf8String();
    else if (auto* script = dynamic_cast<HTMLScriptElement*>(element))
        text = script->scriptContent().utf8String();
    return writeResource(address, text.data(), text.size(), ".js");
}

// Turns a reference from a style text or attribute into an address whose content is at hand. Three
// readings are tried in order: joined as text, resolved against the base, and resolved against the
// document. The first one already saved or known to the loader wins; an empty result means that
// none of them is.
std::string WebPageSaver::cachedAddress(Document* document, const std::string& base, const std::string& reference)
{
    std::string candidates[] = { resolveSavePageURL(base, reference), KURL(KURL(String::fromUTF8(base.c_str())), String::fromUTF8(reference.c_str())).string().utf8String(),
        absoluteAddress(document, String::fromUTF8(reference.c_str())) };
    for (const std::string& candidate : candidates) {
        if (m_savedResources.count(candidate) || document->docLoader()->cachedResource(String::fromUTF8(candidate.c_str())))
            return candidate;
    }
    return std::string();
}

static std::string unquoted(std::string text)
{
    size_t start = text.find_first_not_of(" \t\r\n");
    size_t end = text.find_last_not_of(" \t\r\n");
    text = start == std::string::npos ? std::string() : text.substr(start, end - start + 1);
    // Strips one pair of matching quotes. The length test keeps a lone quote from passing as both
    // its own opening and closing.
    if (text.size() >= 2 && (text[0] == '"' || text[0] == '\'') && text.back() == text[0])
        return text.substr(1, text.size() - 2);
    return text;
}

// Copies style text while replacing each reference with the name of a saved file. position marks
// the first character not yet copied. Every break happens before it is moved, so the final append
// still carries over all that was not handled. A reference that cannot be saved is left empty, as
// in "url()".
std::string WebPageSaver::saveStyleText(Document* document, const std::string& text, const std::string& base, int depth)
{
    std::string out;
    size_t position = 0;
    for (int references = 0; references < kStyleReferenceMax; ++references) {
        size_t url = findNoCase(text, "url(", position);
        size_t import = findNoCase(text, "@import", position);
        // The earlier of the two is handled first. In "@import url(a.css)" the import comes first,
        // so its url is dealt with here and not as a plain reference.
        if (import != std::string::npos && (url == std::string::npos || import <= url)) {
            size_t afterImport = import + strlen("@import");
            size_t open = text.find_first_not_of(" \t\r\n", afterImport);
            if (open == std::string::npos)
                break;
            bool urlForm = !QVBalStrNICmp(text.c_str() + open, "url(", 4);
            char closing = urlForm ? ')' : text[open];
            // Moves open onto the parenthesis, so that in both forms the reference starts at open
            // + 1.
            if (urlForm)
                open += 3;
            else if (closing != '"' && closing != '\'')
                break;
            size_t close = text.find(closing, open + 1);
            if (close == std::string::npos)
                break;
            out.append(text, position, afterImport - position);
            out += urlForm ? " url(" : " \"";
            std::string address = cachedAddress(document, base, unquoted(text.substr(open + 1, close - open - 1)));
            if (!address.empty() && depth < kStyleImportDepthMax) {
                auto known = m_savedResources.find(address);
                out += known != m_savedResources.end() ? known->second : saveStyleSheet(document, address);
            }
            out += urlForm ? ")" : "\"";
            // Copying resumes after the closing mark, which keeps a media list and the semicolon
            // in place.
            position = close + 1;
            continue;
        }
        if (url == std::string::npos)
            break;
        size_t close = text.find(')', url + 4);
        if (close == std::string::npos) {
            // A reference that is never closed ends the style text.
            out.append(text, position, url + 4 - position);
            return out;
        }
        out.append(text, position, url + 4 - position);
        std::string address = cachedAddress(document, base, unquoted(text.substr(url + 4, close - url - 4)));
        if (!address.empty()) {
            // This also finds the empty placeholder of a sheet still being processed, which is
            // what stops sheets that refer to each other from recursing for ever.
            auto known = m_savedResources.find(address);
            if (known != m_savedResources.end())
                out += known->second;
            else if (CachedResource* resource = document->docLoader()->cachedResource(String::fromUTF8(address.c_str()))) {
                // A sheet needs its own references rewritten; other resources are written as raw
                // bytes.
                if (resource->type() == CachedResource::CSSStyleSheet)
                    out += saveStyleSheet(document, address);
                else if (resource->data() && !resource->errorOccurred())
                    out += writeResource(address, resource->data()->data(), resource->data()->size(), nullptr);
            }
        }
        out += ")";
        position = close + 1;
    }
    // If the last reference ended the text, position equals its length and nothing is added.
    out.append(text, std::min(position, text.size()), std::string::npos);
    return out;
}

// Saves a resource named directly by an attribute, such as a background, and returns its file
// name, or an empty string when it is not available. The resource type is not checked, and the
// name keeps the extension found in the address.
std::string WebPageSaver::saveResourceFromText(Document* document, const std::string& text, const std::string& base)
{
    // A value of one character or none is not treated as a reference.
    if (text.size() <= 1)
        return std::string();
    std::string address = cachedAddress(document, base, unquoted(text));
    if (address.empty())
        return std::string();
    auto known = m_savedResources.find(address);
    if (known != m_savedResources.end())
        return known->second;
    CachedResource* resource = document->docLoader()->cachedResource(String::fromUTF8(address.c_str()));
    if (!resource || !resource->data() || resource->errorOccurred())
        return std::string();
    return writeResource(address, resource->data()->data(), resource->data()->size(), nullptr);
}

} // namespace WebControl
