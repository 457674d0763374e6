/*
 * Fills the feed model from the reader's callbacks.
 */
#include "network/RssViewer/QVBRssModel.h"

#include "network/RssViewer/QVBRssXml.h"

#include <stdlib.h>
#include <string.h>
#include <strings.h>

namespace {

/* Element names the model knows, sorted without regard to case; other names are unknown. */
const char* const s_rssElements[] = { "author", "channel", "content", "description", "enclosure", "entry",
    "extensionelement", "feed", "guid", "height", "icon", "id", "image", "item", "lastbuilddate", "link",
    "managingeditor", "opml", "outline", "ownerName", "pubdate", "rdf", "rss", "subtitle", "summary", "title",
    "updated", "url", "width" };

// Each value is the position of its name in s_rssElements, so the two lists must keep the same
// order: "guid" is the ninth name and E_GUID is 8. E_UNKNOWN comes last and so equals the number
// of names, from which elementIndex takes its upper bound.
enum {
    E_AUTHOR,
    E_CHANNEL,
    E_CONTENT,
    E_DESCRIPTION,
    E_ENCLOSURE,
    E_ENTRY,
    E_EXTENSION,
    E_FEED,
    E_GUID,
    E_HEIGHT,
    E_ICON,
    E_ID,
    E_IMAGE,
    E_ITEM,
    E_LASTBUILDDATE,
    E_LINK,
    E_MANAGINGEDITOR,
    E_OPML,
    E_OUTLINE,
    E_OWNERNAME,
    E_PUBDATE,
    E_RDF,
    E_RSS,
    E_SUBTITLE,
    E_SUMMARY,
    E_TITLE,
    E_UPDATED,
    E_URL,
    E_WIDTH,
    E_UNKNOWN
};

const char s_rss10Namespace[] = "http://purl.org/rss/1.0/";
const char s_rdfNamespace[] = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

// The reader's callbacks share this for one parse. onStartElement records the open element and the
// section it stands in, onCharacters uses both to choose the field that receives text, and
// onEndElement steps the section back. Results go straight into `feed`, which belongs to the
// caller.
struct ModelState {
    QVBRssFeed* feed;
    int element { E_UNKNOWN };
    // Set for names such as "media:title". Their text is skipped by onCharacters, yet their
    // attributes are still read, because elementIndex ignores the prefix.
    bool prefixed { false };
    int section { QVB_RSS_SECTION_OUTSIDE };
    int sectionBeforeImage { QVB_RSS_SECTION_OUTSIDE };
    // The path from a root to the innermost open outline. These pointers own nothing: the nodes
    // belong to the tree and stay in place when its vectors grow, because those vectors hold
    // unique_ptr.
    std::vector<QVBRssOutline*> openOutlines;
    int droppedOutlineDepth { 0 };
    bool rdf { false };
    // Depth inside a text-input block, whose title, link and description are not the channel's.
    int textInputDepth { 0 };
};

bool isTextInput(const char* name)
{
    const char* colon = strrchr(name, ':');
    return !strcasecmp(colon ? colon + 1 : name, "textinput");
}

// Drops everything up to the last colon, so "atom:link" gives E_LINK, then does a binary search
// without regard to case. For "guid" it visits positions 14, 6, 10 and 8. A table entry out of
// order could make existing names unfindable.
int elementIndex(const char* name)
{
    const char* colon = strrchr(name, ':');
    const char* local = colon ? colon + 1 : name;
    int low = 0;
    int high = E_UNKNOWN - 1;
    while (low <= high) {
        int middle = (low + high) / 2;
        int order = strcasecmp(local, s_rssElements[middle]);
        if (!order)
            return middle;
        if (order < 0)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return E_UNKNOWN;
}

// The list alternates names and values and ends with a null name; a null list simply finds
// nothing. Unlike element names, attribute names must match in case.
const char* attribute(const char** attributes, const char* name)
{
    for (int i = 0; attributes && attributes[i]; i += 2) {
        if (!strcmp(attributes[i], name))
            return attributes[i + 1];
    }
    return nullptr;
}

// Creates the channel on first use, so an item can be stored even when no channel element came
// before it. A feed that needs none keeps a null pointer.
QVBRssChannel& channel(ModelState* state)
{
    if (!state->feed->channel)
        state->feed->channel.reset(new QVBRssChannel);
    return *state->feed->channel;
}

// The pointer leads into the items vector and is valid only until the next item is added, so
// callbacks fetch it again instead of keeping it.
QVBRssItem* currentItem(ModelState* state)
{
    if (!state->feed->channel || state->feed->channel->items.empty())
        return nullptr;
    return &state->feed->channel->items.back();
}

void startLink(ModelState* state, const char** attributes)
{
    // The rel attribute decides what href means, wherever it stands in the element.
    const char* rel = attribute(attributes, "rel");
    // A link without rel carries its address as element text, which onCharacters collects.
    if (!rel)
        return;
    bool alternate = !strcmp(rel, "alternate");
    bool enclosure = !strcmp(rel, "enclosure");
    const char* href = attribute(attributes, "href");
    QVBRssItem* item = state->section == QVB_RSS_SECTION_ITEM ? currentItem(state) : nullptr;
    if (alternate && href) {
        if (state->section == QVB_RSS_SECTION_CHANNEL)
            channel(state).link = href;
        else if (item)
            item->link = href;
    }
    if (enclosure && item) {
        if (href)
            item->enclosureUrl = href;
        if (const char* type = attribute(attributes, "type"))
            item->enclosureType = type;
        if (const char* length = attribute(attributes, "length"))
            item->enclosureLength = atoi(length);
    }
}

void startEnclosure(ModelState* state, const char** attributes)
{
    // In Atom, enclosures arrive as links with rel "enclosure" and are taken by startLink, while a
    // content element is the text of the entry.
    if (state->feed->kind == QVB_RSS_KIND_ATOM || state->section != QVB_RSS_SECTION_ITEM)
        return;
    QVBRssItem* item = currentItem(state);
    if (!item)
        return;
    for (int i = 0; attributes[i]; i += 2) {
        const char* name = attributes[i];
        const char* value = attributes[i + 1];
        if (!strcmp(name, "title"))
            item->enclosureTitle = value;
        else if (!strcmp(name, "url") || !strcmp(name, "xmlUrl"))
            item->enclosureUrl = value;
        else if (!strcmp(name, "length"))
            item->enclosureLength = atoi(value);
        else if (!strcmp(name, "type"))
            item->enclosureType = value;
    }
}

void startOutline(ModelState* state, const char** attributes)
{
    if (state->droppedOutlineDepth || state->openOutlines.size() >= QVB_RSS_MAX_OUTLINE_DEPTH) {
        // Deeper nesting than the model holds: the outline and everything in it are left out.
        state->droppedOutlineDepth++;
        return;
    }
    std::unique_ptr<QVBRssOutline> node(new QVBRssOutline);
    // Feed readers name categories with title alone; it stands in for a missing text.
    const char* text = attribute(attributes, "text");
    if (!text)
        text = attribute(attributes, "title");
    if (text)
        node->text = text;
    if (const char* created = attribute(attributes, "created"))
        node->created = created;
    if (const char* type = attribute(attributes, "type"))
        node->type = type;
    const char* url = attribute(attributes, "url");
    if (!url)
        url = attribute(attributes, "xmlUrl");
    if (url)
        node->url = url;
    // The raw pointer is taken before the move empties `node`. The sibling list must also be
    // chosen before the node joins openOutlines, or the node would be added to its own children.
    QVBRssOutline* raw = node.get();
    auto& siblings = state->openOutlines.empty() ? state->feed->opml.roots : state->openOutlines.back()->children;
    siblings.push_back(std::move(node));
    state->openOutlines.push_back(raw);
}

// Takes the feed kind from the root element, moves the section, and stores data held in attributes
// at once; data held in text waits for onCharacters.
void onStartElement(void* user, const char* name, const char** attributes)
{
    ModelState* state = static_cast<ModelState*>(user);
    QVBRssFeed* feed = state->feed;
    int element = elementIndex(name);
    state->element = element;
    state->prefixed = strchr(name, ':') != nullptr;
    if (isTextInput(name))
        state->textInputDepth++;
    switch (element) {
    case E_RSS: {
        const char* version = attribute(attributes, "version");
        // Only the exact text "2.0" counts as RSS 2; "0.91" or a missing version gives the general
        // kind.
        feed->kind = version && !strcmp(version, "2.0") ? QVB_RSS_KIND_RSS2 : QVB_RSS_KIND_RSS;
        break;
    }
    case E_RDF: {
        const char* xmlns = attribute(attributes, "xmlns");
        const char* rdf = attribute(attributes, "xmlns:rdf");
        // Either namespace is enough, and both are compared as prefixes because the lengths leave
        // out the closing zero. Without a match the kind stays as it was.
        if ((xmlns && !strncmp(xmlns, s_rss10Namespace, sizeof(s_rss10Namespace) - 1))
            || (rdf && !strncmp(rdf, s_rdfNamespace, sizeof(s_rdfNamespace) - 1))) {
            feed->kind = QVB_RSS_KIND_RSS;
            state->rdf = true;
        }
        break;
    }
    case E_OPML: {
        const char* version = attribute(attributes, "version");
        feed->kind = version && !strcmp(version, "2.0") ? QVB_RSS_KIND_OPML2 : QVB_RSS_KIND_OPML;
        break;
    }
    case E_FEED:
        feed->kind = QVB_RSS_KIND_ATOM;
        channel(state);
        state->section = QVB_RSS_SECTION_CHANNEL;
        break;
    case E_CHANNEL:
        channel(state);
        state->section = QVB_RSS_SECTION_CHANNEL;
        break;
    case E_ITEM:
    case E_ENTRY:
        channel(state).items.emplace_back();
        state->section = QVB_RSS_SECTION_ITEM;
        break;
    case E_IMAGE:
    case E_ICON:
        // A nested image must not overwrite sectionBeforeImage, or the end tag would lead back
        // into the image section.
        if (state->section == QVB_RSS_SECTION_IMAGE)
            break;
        if (state->rdf && state->section == QVB_RSS_SECTION_CHANNEL)
            break; // in RDF the channel's image is only a reference to the image element
        state->sectionBeforeImage = state->section;
        state->section = QVB_RSS_SECTION_IMAGE;
        break;
    case E_LINK:
        startLink(state, attributes);
        break;
    case E_ENCLOSURE:
    case E_CONTENT:
        startEnclosure(state, attributes);
        break;
    case E_OUTLINE:
        startOutline(state, attributes);
        break;
    default:
        break;
    }
}

void onEndElement(void* user, const char* name)
{
    ModelState* state = static_cast<ModelState*>(user);
    if (isTextInput(name) && state->textInputDepth)
        state->textInputDepth--;
    switch (elementIndex(name)) {
    case E_CHANNEL:
    case E_FEED:
        state->section = QVB_RSS_SECTION_OUTSIDE;
        break;
    case E_ITEM:
    case E_ENTRY:
        state->section = QVB_RSS_SECTION_CHANNEL;
        break;
    case E_IMAGE:
    case E_ICON:
        // Back to where the image stood: the channel when it came before any item.
        if (state->section == QVB_RSS_SECTION_IMAGE)
            state->section = state->sectionBeforeImage;
        break;
    case E_OUTLINE:
        // Left-out outlines lie inside the held ones, so they close first. With 256 open, a 257th
        // and its child raise the count to 2; their end tags bring it back to 0 before any held
        // outline is popped.
        if (state->droppedOutlineDepth)
            state->droppedOutlineDepth--;
        else if (!state->openOutlines.empty())
            state->openOutlines.pop_back();
        break;
    default:
        break;
    }
    // No element is current after an end tag, so text between elements is ignored until the next
    // start tag.
    state->element = E_UNKNOWN;
    state->prefixed = false;
}

bool allWhiteSpace(const char* text, int length)
{
    for (int i = 0; i < length; ++i) {
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\n' && text[i] != '\r')
            return false;
    }
    return true;
}

void onCharacters(void* user, const char* text, int length)
{
    ModelState* state = static_cast<ModelState*>(user);
    // Each piece of text is judged by itself, and an empty piece counts as white space.
    if (state->prefixed || state->element == E_UNKNOWN || state->textInputDepth || allWhiteSpace(text, length))
        return;
    // A SAX reader may deliver one text in several pieces, for instance around an entity, so most
    // fields below are appended to rather than set.
    std::string value(text, (size_t)length);
    QVBRssFeed* feed = state->feed;
    // Outline data comes from attributes, so only these two names matter as text in OPML, and the
    // section plays no part.
    if (feed->kind == QVB_RSS_KIND_OPML2 || feed->kind == QVB_RSS_KIND_OPML) {
        if (state->element == E_TITLE)
            feed->opml.title += value;
        else if (state->element == E_OWNERNAME)
            feed->opml.ownerName += value;
        return;
    }
    int section = state->section;
    // In the image section `item` is null and `inChannel` is false, so an image's own title and
    // link reach neither the item nor the channel.
    QVBRssItem* item = section == QVB_RSS_SECTION_ITEM ? currentItem(state) : nullptr;
    bool inChannel = section == QVB_RSS_SECTION_CHANNEL;
    switch (state->element) {
    case E_TITLE:
        if (item)
            item->title += value;
        else if (inChannel)
            channel(state).title += value;
        break;
    // Three element names share one field: an item that has more than one of them gets their texts
    // joined in document order.
    case E_DESCRIPTION:
    case E_CONTENT:
    case E_SUMMARY:
        if (item)
            item->description += value;
        else if (inChannel)
            channel(state).description += value;
        break;
    case E_LINK:
        if (item)
            item->link += value;
        else if (inChannel)
            channel(state).link += value;
        break;
    case E_GUID:
        if (item)
            item->guid += value;
        break;
    case E_PUBDATE:
        if (item)
            item->date += value;
        else if (inChannel)
            channel(state).date += value;
        break;
    case E_LASTBUILDDATE:
        // Assigned, not appended, so a build date that follows a publication date replaces it.
        if (inChannel)
            channel(state).date = value;
        break;
    case E_MANAGINGEDITOR:
        if (inChannel)
            channel(state).managingEditor += value;
        break;
    case E_URL:
        if (section == QVB_RSS_SECTION_IMAGE)
            channel(state).imageUrl += value;
        break;
    case E_WIDTH:
        // atoi gives 0 for text that does not start with a number, the same value as an image
        // without a width.
        if (section == QVB_RSS_SECTION_IMAGE)
            channel(state).imageWidth = atoi(value.c_str());
        break;
    case E_HEIGHT:
        if (section == QVB_RSS_SECTION_IMAGE)
            channel(state).imageHeight = atoi(value.c_str());
        break;
    default:
        break;
    }
}

} // namespace

// Nothing in `feed` is cleared first and text is appended, so the caller should pass a fresh one.
// After a failure it may hold whatever was read up to that point.
int QVBRssParseFeed(const char* data, int length, QVBRssFeed* feed)
{
    ModelState state;
    state.feed = feed;
    QVBRssSaxHandler handler = { nullptr, nullptr, onStartElement, onEndElement, onCharacters };
    int result = QVBRssXmlSaxParse(data, length, &handler, QVBRssResolveEntity, &state);
    // Asked for only after the parse and stored whatever the result, so a failed read also reports
    // an encoding.
    feed->encoding = QVBRssXmlGetEncoding();
    return result;
}
