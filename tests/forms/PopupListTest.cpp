// The native popup list: the rows shown for a client's items, what confirming, cancelling and
// the soft keys hand back, and what becomes of windows and the current list.
#include "engine/platform/PopupMenu.h"
#include "engine/platform/PopupMenuClient.h"
#include "port/platform/krt/PopupMenuListImpl.h"
#include "sim/SimNativeControls.h"
#include "tests/support/PlatformFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace WebCore;
using krtsim::SimNativeControls;

namespace {

// An item: "-" is a separator, a leading "#" a group label, a leading "!" a disabled option,
// a leading "*" a selected option.
class TableClient : public PopupMenuClient {
public:
    explicit TableClient(std::vector<std::string> items)
        : m_items(std::move(items))
    {
    }

    // Records the list index of each report in order, so a test can check both which items were
    // handed back and how many calls were made.
    void valueChanged(int listIndex, bool) override { m_changes.push_back(listIndex); }
    String itemText(unsigned i) const override { return String(text(i)); }
    // Only "!" disables an item. A group label counts as enabled here, so the list has to ask
    // itemIsLabel as well before it lets a row be chosen.
    bool itemIsEnabled(unsigned i) const override { return kind(i) != '!'; }
    int listSize() const override { return static_cast<int>(m_items.size()); }
    // The client names no selected item; a test that wants a current row passes its index to
    // show().
    int selectedIndex() const override { return -1; }
    // Counts the request and then really hides the popup, as the list relies on its client to do.
    // Without a popup set it only counts.
    void hidePopup() override
    {
        ++m_hides;
        if (m_popup)
            m_popup->hide();
    }
    bool itemIsSeparator(unsigned i) const override { return m_items[i] == "-"; }
    bool itemIsLabel(unsigned i) const override { return kind(i) == '#'; }
    bool itemIsSelected(unsigned i) const override { return kind(i) == '*'; }
    void setTextFromItem(unsigned) override { }
    String popupTitle() const override { return "Colour"; }

    // Not owned. The RefPtr in the test or the fixture keeps the popup alive while the list may
    // still call hidePopup.
    PopupMenu* m_popup { nullptr };
    std::vector<int> m_changes;
    int m_hides { 0 };

private:
    // Gives 0 for an empty item, which therefore is no label, not disabled and not selected.
    char kind(unsigned i) const { return m_items[i].empty() ? 0 : m_items[i][0]; }
    std::string text(unsigned i) const
    {
        const std::string& item = m_items[i];
        // Strips one leading marker, so "!Orange" reads "Orange". The "-" of a separator is not a
        // marker and stays.
        return !item.empty() && std::string("#!*").find(item[0]) != std::string::npos ? item.substr(1) : item;
    }
    std::vector<std::string> m_items;
};

class PopupListTest : public qvbtest::PlatformTest {
protected:
    SimNativeControls& controls() { return *platform().find<SimNativeControls>(); }
    // Shows a popup for the client and answers the list control the platform made (-1: none).
    KrtHandle show(TableClient& client, bool multiple, int index = -1)
    {
        // Replaces the fixture's reference to an earlier popup. A test that needs two popups at
        // once holds the first one itself.
        m_popup = PopupMenu::create(&client, multiple);
        // Set before show(), so that a hidePopup call made from then on reaches this popup.
        client.m_popup = m_popup.get();
        m_popup->show(IntRect(), nullptr, index);
        std::vector<KrtHandle> lists = controls().lists();
        return lists.empty() ? KRT_INVALID_HANDLE : lists.back();
    }
    std::vector<std::u16string> rows(KrtHandle list)
    {
        std::vector<std::u16string> texts;
        for (const auto& item : controls().list(list)->items)
            texts.push_back(item.text);
        return texts;
    }
    // The popup is let go before the base class takes down the platform whose windows it uses.
    void TearDown() override
    {
        m_popup = nullptr;
        qvbtest::PlatformTest::TearDown();
    }

    RefPtr<PopupMenu> m_popup;
};

// Rows and items are numbered apart. Item 2 is a separator and gets no row, so rows 0 to 5 stand
// for items 0, 1, 3, 4, 5 and 6. The empty item 4 is shown as a single space.
TEST_F(PopupListTest, RowsSkipSeparatorsAndChoiceSelectsTheItemShown)
{
    TableClient client({ "#Warm", "Red", "-", "!Orange", "", "#Cool", "Blue" });
    KrtHandle list = show(client, false, 6);
    ASSERT_NE(KRT_INVALID_HANDLE, list);
    EXPECT_EQ((std::vector<std::u16string> { u"Warm", u"Red", u"Orange", u" ", u"Cool", u"Blue" }), rows(list));
    EXPECT_EQ(u"Colour", controls().windowTitle(controls().list(list)->window));
    // The group labels and the disabled option cannot be chosen.
    const bool selectable[] = { false, true, false, true, false, true };
    for (size_t row = 0; row < 6; ++row)
        EXPECT_EQ(selectable[row], controls().list(list)->items[row].selectable) << row;
    // The shown index is the current row: item 6 is row 5.
    EXPECT_EQ(5, controls().list(list)->current);

    // Row 3 is item 4, and the client must be told 4, the index into its own items.
    EXPECT_TRUE(controls().moveTo(list, 3));
    EXPECT_EQ(1, controls().pressKey(list, SimNativeControls::KeyConfirm));
    EXPECT_EQ(std::vector<int> { 4 }, client.m_changes);
    EXPECT_EQ(1, client.m_hides);
    EXPECT_TRUE(controls().lists().empty());
    EXPECT_EQ(nullptr, PopupMenuListImpl::current());
}

TEST_F(PopupListTest, CancelAndEmptyListChangeNothing)
{
    TableClient colours({ "Red", "Blue" });
    KrtHandle list = show(colours, false, 0);
    controls().moveTo(list, 1);
    EXPECT_EQ(1, controls().pressKey(list, SimNativeControls::KeyBack));
    EXPECT_TRUE(colours.m_changes.empty());
    EXPECT_TRUE(controls().lists().empty());

    // A lone separator leaves no rows, yet the window still opens and shows the empty text.
    // Confirming there closes it through the client without reporting a value.
    TableClient none({ "-" });
    list = show(none, false);
    ASSERT_NE(KRT_INVALID_HANDLE, list);
    EXPECT_EQ(u"-----NO ITEMS IN LIST-----", controls().list(list)->emptyText);
    EXPECT_EQ(1, controls().pressKey(list, SimNativeControls::KeyConfirm));
    EXPECT_TRUE(none.m_changes.empty());
    EXPECT_EQ(1, none.m_hides);
    EXPECT_TRUE(controls().lists().empty());
}

TEST_F(PopupListTest, MultipleListHandsBackCheckedItems)
{
    // Rows 0 to 3 are items 0, 2, 3 and 4, as the separator has no row. Toggling row 0 unchecks
    // Red and toggling row 3 checks Blue, so item 4 alone is handed back.
    TableClient client({ "*Red", "-", "Green", "!Grey", "Blue" });
    KrtHandle list = show(client, true);
    EXPECT_TRUE(controls().list(list)->items[0].checked);
    controls().toggle(list, 0);
    controls().toggle(list, 3);
    controls().pressKey(list, SimNativeControls::KeySoftLeft);
    EXPECT_EQ(std::vector<int> { 4 }, client.m_changes);

    TableClient unchecked({ "Red", "Blue" });
    list = show(unchecked, true);
    controls().pressKey(list, SimNativeControls::KeyConfirm);
    // With nothing checked the client still gets one report, -1, which tells an empty choice from
    // a cancelled list.
    EXPECT_EQ(std::vector<int> { -1 }, unchecked.m_changes);

    TableClient all({ "Red", "!Grey", "Blue" });
    list = show(all, true);
    // The right soft key takes every item that can be chosen and closes the list at once. The
    // disabled item 1 is left out.
    controls().pressKey(list, SimNativeControls::KeySoftRight);
    EXPECT_EQ((std::vector<int> { 0, 2 }), all.m_changes);
    EXPECT_TRUE(controls().lists().empty());
}

TEST_F(PopupListTest, SingleListIgnoresSelectAllAndPassesOtherKeys)
{
    TableClient client({ "Red", "Blue" });
    KrtHandle list = show(client, false);
    // The key is answered with 1, meaning handled, although a single list does nothing with it.
    // The digit is answered with 0 and so passed on. Neither closes the list.
    EXPECT_EQ(1, controls().pressKey(list, SimNativeControls::KeySoftRight));
    EXPECT_EQ(0, controls().pressKey(list, '5'));
    EXPECT_TRUE(client.m_changes.empty());
    EXPECT_EQ(1u, controls().lists().size());
}

TEST_F(PopupListTest, ListShowsAtMostAThousandItems)
{
    // 500 more items than the list takes; the rows kept are the first thousand, 0 to 999.
    std::vector<std::string> items;
    for (int i = 0; i < 1500; ++i)
        items.push_back(std::to_string(i));
    TableClient client(items);
    KrtHandle list = show(client, false);
    EXPECT_EQ(1000u, rows(list).size());
    EXPECT_EQ(u"999", rows(list).back());
}

TEST_F(PopupListTest, SecondListReplacesTheFirstAndItsDestructionKeepsTheCurrentOne)
{
    TableClient first({ "Red" });
    // Held here and not in the fixture, because show() below overwrites m_popup and the first
    // popup has to outlive that.
    RefPtr<PopupMenu> firstPopup = PopupMenu::create(&first, false);
    first.m_popup = firstPopup.get();
    firstPopup->show(IntRect(), nullptr, 0);
    KrtHandle firstList = controls().lists().back();

    TableClient second({ "Blue" });
    KrtHandle secondList = show(second, false, 0);
    // The second show closes the first list through the first client, so its owner learns that the
    // popup is gone.
    EXPECT_EQ(1, first.m_hides);
    EXPECT_FALSE(firstPopup->isShown());
    EXPECT_EQ(nullptr, controls().list(firstList));
    // The first popup going away must leave the second list current.
    firstPopup = nullptr;
    // A destructor that cleared the current list without checking whose it is would fail here.
    ASSERT_NE(nullptr, PopupMenuListImpl::current());
    EXPECT_EQ(secondList, PopupMenuListImpl::current()->listControl());
    controls().pressKey(secondList, SimNativeControls::KeyConfirm);
    EXPECT_EQ(std::vector<int> { 0 }, second.m_changes);
}

TEST_F(PopupListTest, FailedWindowLeavesNoListAndALaterShowTriesAgain)
{
    TableClient client({ "Red" });
    // Makes just the next window creation fail, so the second show below can succeed.
    controls().failNextCreations(1);
    m_popup = PopupMenu::create(&client, false);
    client.m_popup = m_popup.get();
    m_popup->show(IntRect(), nullptr, 0);
    EXPECT_TRUE(controls().lists().empty());
    // A popup that still counted as shown after the failure would ignore the later show, as the
    // last step of this test does.
    EXPECT_FALSE(m_popup->isShown());
    bool traced = false;
    for (const auto& line : platform().debug().traces())
        traced |= line.text.find("popup menu list impl createMainWindow:Window creation failed") != std::string::npos;
    EXPECT_TRUE(traced);

    m_popup->show(IntRect(), nullptr, 0);
    EXPECT_EQ(1u, controls().lists().size());
    // Showing again while shown makes no second window.
    m_popup->show(IntRect(), nullptr, 0);
    EXPECT_EQ(1u, controls().lists().size());
}

} // namespace
