// The context-menu titles and the drag, clipboard and pasteboard operations the handset answers
// neutrally.
#include "engine/dom/DocumentFragment.h"
#include "engine/platform/Clipboard.h"
#include "engine/platform/ContextMenu.h"
#include "engine/platform/DragData.h"
#include "engine/platform/DragImage.h"
#include "engine/platform/KURL.h"
#include "engine/platform/LocalizedStrings.h"
#include "engine/platform/Pasteboard.h"
#include "engine/platform/SearchPopupMenu.h"
#include "engine/platform/graphics/Icon.h"
#include "engine/platform/graphics/IntRect.h"

#include <gtest/gtest.h>

using namespace WebCore;

namespace {

// Calls the menu, drag, clipboard, icon and search-popup functions and expects empty strings, null
// pointers, false or unchanged arguments. Output arguments start with a value that differs from
// the expected one, or with one that must survive, so a call that wrongly writes or fails to write
// is noticed. Pointers to local integers serve as opaque handles and are only compared by address.
// Calls without a result are made simply to show that they return, often with null arguments.
TEST(LocalizedStringsQvb, ContextMenuItemsHaveNoTitles)
{
    // An array of pointers to functions that take nothing and return a String, which lets one loop
    // check them. A title function with another signature cannot be listed here.
    String (*titles[])() = { contextMenuItemTagOpenLinkInNewWindow,
        contextMenuItemTagDownloadLinkToDisk,
        contextMenuItemTagCopyLinkToClipboard,
        contextMenuItemTagOpenImageInNewWindow,
        contextMenuItemTagDownloadImageToDisk,
        contextMenuItemTagCopyImageToClipboard,
        contextMenuItemTagOpenFrameInNewWindow,
        contextMenuItemTagCopy,
        contextMenuItemTagGoBack,
        contextMenuItemTagGoForward,
        contextMenuItemTagStop,
        contextMenuItemTagReload,
        contextMenuItemTagCut,
        contextMenuItemTagPaste,
        contextMenuItemTagSelectAll,
        contextMenuItemTagNoGuessesFound,
        contextMenuItemTagIgnoreSpelling,
        contextMenuItemTagLearnSpelling,
        contextMenuItemTagSearchWeb,
        contextMenuItemTagLookUpInDictionary,
        contextMenuItemTagOpenLink,
        contextMenuItemTagIgnoreGrammar,
        contextMenuItemTagSpellingMenu,
        contextMenuItemTagCheckSpelling,
        contextMenuItemTagCheckSpellingWhileTyping,
        contextMenuItemTagCheckGrammarWithSpelling,
        contextMenuItemTagFontMenu,
        contextMenuItemTagBold,
        contextMenuItemTagItalic,
        contextMenuItemTagUnderline,
        contextMenuItemTagOutline,
        contextMenuItemTagWritingDirectionMenu,
        contextMenuItemTagDefaultDirection,
        contextMenuItemTagLeftToRight,
        contextMenuItemTagRightToLeft,
        contextMenuItemTagInspectElement };
    // Dividing the array size by the element size gives the number of entries, so dropping or
    // adding a title fails here until the count is changed too.
    EXPECT_EQ(36u, sizeof(titles) / sizeof(titles[0]));
    for (auto title : titles)
        EXPECT_TRUE(title().isEmpty());
    // This one takes a bool and so does not fit the table; both values are tried.
    EXPECT_TRUE(contextMenuItemTagShowSpellingPanel(true).isEmpty());
    EXPECT_TRUE(contextMenuItemTagShowSpellingPanel(false).isEmpty());
}

TEST(PortStubs, DragClipboardAndPasteboardAnswerNeutrally)
{
    // The two points differ, so mixing up the client and the global position would show.
    DragData drag(IntPoint(3, 4), IntPoint(30, 40), DragOperationCopy);
    EXPECT_EQ(IntPoint(3, 4), drag.clientPosition());
    EXPECT_EQ(IntPoint(30, 40), drag.globalPosition());
    EXPECT_FALSE(drag.createClipboard(ClipboardReadable));
    EXPECT_FALSE(drag.asFragment(nullptr));
    EXPECT_FALSE(drag.containsURL() || drag.containsPlainText() || drag.containsCompatibleContent() || drag.containsColor()
        || drag.containsFiles() || drag.canSmartReplace());
    // The title is an optional output of asURL. With no URL to give, the call must leave the
    // caller's string as it was.
    String title("kept");
    EXPECT_TRUE(drag.asURL(&title).isEmpty());
    EXPECT_EQ(String("kept"), title);
    EXPECT_TRUE(drag.asPlainText().isEmpty());
    // The list starts with one entry, so both clearing it and adding to it would change the size
    // of 1.
    Vector<String> files = { "/a" };
    drag.asFilenames(files);
    EXPECT_EQ(1u, files.size());
    EXPECT_FALSE(drag.asColor().isValid());

    int picture = 0;
    // The address of a local serves as a handle that is recognised when it comes back. Scaling and
    // dissolving must return this same handle, not a new image.
    DragImageRef image = &picture;
    EXPECT_EQ(IntSize(0, 0), dragImageSize(image));
    EXPECT_EQ(image, scaleDragImage(image, FloatSize(2, 2)));
    EXPECT_EQ(image, dissolveDragImageToFraction(image, 0.5f));
    EXPECT_EQ(nullptr, createDragImageFromImage(nullptr));
    EXPECT_EQ(nullptr, createDragImageIconForCachedImage(nullptr));
    // The handle points to the stack, so this call must not try to free it.
    deleteDragImage(image);

    Pasteboard* pasteboard = Pasteboard::generalPasteboard();
    ASSERT_TRUE(pasteboard);
    // The general pasteboard is one shared object: a second call returns the same pointer, and
    // callers do not own it.
    EXPECT_EQ(pasteboard, Pasteboard::generalPasteboard());
    pasteboard->writeSelection(nullptr, true, nullptr);
    pasteboard->writeURL(KURL("http://127.0.0.1/"), String("t"), nullptr);
    EXPECT_FALSE(pasteboard->canSmartReplace());
    // Starts as true so that the check below proves the call itself wrote false, even though it
    // was allowed plain text and found nothing.
    bool chosePlainText = true;
    EXPECT_FALSE(pasteboard->documentFragment(nullptr, nullptr, true, chosePlainText));
    EXPECT_FALSE(chosePlainText);
    EXPECT_TRUE(pasteboard->plainText(nullptr).isEmpty());

    // The clipboard keeps the writable policy it was made with, yet setData still answers false
    // and nothing is stored.
    RefPtr<Clipboard> clipboard = newGeneralClipboard(ClipboardWritable);
    ASSERT_TRUE(clipboard);
    EXPECT_EQ(ClipboardWritable, clipboard->policy());
    EXPECT_FALSE(clipboard->isForDragging());
    EXPECT_FALSE(clipboard->setData("text/plain", "copied"));
    // Set to true beforehand for the same reason as the pasteboard flag: only a write by getData
    // can make it false.
    bool success = true;
    EXPECT_TRUE(clipboard->getData("text/plain", success).isEmpty());
    EXPECT_FALSE(success);
    EXPECT_TRUE(clipboard->types().empty());
    EXPECT_FALSE(clipboard->hasData());
    EXPECT_EQ(IntPoint(), clipboard->dragLocation());
    EXPECT_EQ(nullptr, clipboard->dragImage());
    EXPECT_EQ(nullptr, clipboard->dragImageElement());
    IntPoint location(5, 5);
    EXPECT_EQ(nullptr, clipboard->createDragImage(location));
    // After this and the next call there is no result to compare; they only have to return, the
    // second with a null last argument.
    clipboard->clearAllData();
    clipboard->writeURL(KURL("http://127.0.0.1/"), String("t"), nullptr);
}

TEST(PortStubs, ContextMenusKeepOnlyTheirHitTestAndIconsAreEmpty)
{
    int description = 0;
    // The menu keeps its hit-test result and hands back the description pointer unchanged, which
    // the address of the local integer makes easy to compare.
    ContextMenu menu(HitTestResult(IntPoint(7, 8)), &description);
    // Built with a submenu type, action 12, a title and a submenu, then changed through its
    // setters. The item reports none of it: the type reads ActionType, the action 0 and the title
    // empty.
    ContextMenuItem item(SubmenuType, 12, String("Open"), &menu);
    item.setTitle(String("Other"));
    item.setChecked();
    menu.appendItem(item);
    EXPECT_EQ(IntPoint(7, 8), menu.hitTestResult().point());
    EXPECT_EQ(&description, menu.platformDescription());
    EXPECT_EQ(ActionType, item.type());
    EXPECT_EQ(0, item.action());
    EXPECT_TRUE(item.title().isEmpty());
    EXPECT_EQ(nullptr, item.platformSubMenu());
    EXPECT_EQ(nullptr, item.releasePlatformDescription());

    RefPtr<Icon> one = Icon::createIconForFile(String("/a.txt"));
    RefPtr<Icon> many = Icon::createIconForFiles(Vector<String> { "/a", "/b" });
    ASSERT_TRUE(one && many);
    // The icons are separate objects, not one shared empty icon.
    EXPECT_NE(one.get(), many.get());
    // Painting with a null context must return without using it.
    one->paint(nullptr, IntRect(0, 0, 10, 10));
}

TEST(PortStubs, SearchPopupsChooseOneItemAndKeepNoRecentSearches)
{
    RefPtr<SearchPopupMenu> popup = SearchPopupMenu::create(nullptr);
    EXPECT_FALSE(popup->multipleSelection());
    EXPECT_TRUE(popup->enabled());
    Vector<String> saved;
    // A non-empty list is saved and then loaded under the same name, so the empty result shows
    // that saving kept nothing, not that there was nothing to keep.
    saved.push_back(String("earlier"));
    popup->saveRecentSearches(AtomicString("q"), saved);
    Vector<String> loaded;
    popup->loadRecentSearches(AtomicString("q"), loaded);
    EXPECT_TRUE(loaded.empty());
}

} // namespace
