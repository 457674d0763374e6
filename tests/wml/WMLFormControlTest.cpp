#include "engine/dom/Document.h"
#include "engine/dom/EventNames.h"
#include "engine/dom/KeyboardEvent.h"
#include "engine/html/HTMLOptionElement.h"
#include "engine/page/Frame.h"
#include "engine/platform/network/FormData.h"
#include "tests/engine/support/TestLoader.h"
#include "tests/wml/WMLTestSupport.h"
#include "wap/wml/WMLBrowserContext.h"
#include "wap/wml/WMLDocument.h"
#include "wap/wml/WMLElement.h"
#include "wap/wml/WMLElementFactory.h"
#include "wap/wml/WMLInputElement.h"
#include "wap/wml/WMLSelectElement.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace WebCore;

namespace {

using WMLTest::text;

TEST(WMLInputFormatTest, MasksAndValues)
{
    const struct {
        const char* mask;
        const char* value;
        bool fits;
        bool canGrow; // a beginning of a fit
    } cases[] = {
        { "NNNN", "1234", true, true },
        { "NNNN", "12", false, true },
        { "NNNN", "12a", false, false },
        { "NNNN", "12345", false, false },
        { "A*a", "Ann", true, true },
        { "A*a", "ann", false, false },
        { "A*a", "A", true, true },
        { "A*a", "A.b", true, true },
        { "3N", "", true, true },
        { "3N", "123", true, true },
        { "3N", "1234", false, false },
        { "X\\-NN", "B-12", true, true },
        { "X\\-NN", "B+12", false, false },
        { "x", "1", true, true },
        { "x", "Q", false, false },
        { "MM", "?\xC3\xA9", true, true },
        { "*M", "anything at all", true, true },
    };
    for (const auto& c : cases) {
        String value = String::fromUTF8(c.value);
        EXPECT_EQ(c.fits, WMLInputElement::fitsFormat(c.mask, value, false)) << c.mask << " " << c.value;
        EXPECT_EQ(c.canGrow, WMLInputElement::fitsFormat(c.mask, value, true)) << c.mask << " " << c.value;
    }
    for (const char* valid : { "N", "A*a", "\\(NNN\\)", "9x", "*m", "MmXxAaN" })
        EXPECT_TRUE(WMLInputElement::isValidFormat(valid)) << valid;
    for (const char* invalid : { "", "Q", "N*", "*", "*aN", "0N", "12N", "NN\\" })
        EXPECT_FALSE(WMLInputElement::isValidFormat(invalid)) << invalid;
}

class WMLFormControlTest : public ::testing::Test {
protected:
    WMLFormControlTest() { WMLElementFactory::init(); }

    void load(const std::function<void(WMLBrowserContext&)>& presetVariables = nullptr)
    {
        EngineTest::Fixture fixture;
        fixture.mimeType = "text/vnd.wap.wml";
        fixture.body = WMLTest::readFixture("form.wml");
        page.network.fixtures["http://deck.test/form.wml"] = fixture;
        if (presetVariables) {
            // The frame's context outlives decks: set it up before the deck comes.
            WMLBrowserContext* context = WMLBrowserContext::ensure(page.mainFrame);
            presetVariables(*context);
        }
        page.loadAndServe("http://deck.test/form.wml");
        ASSERT_TRUE(deck());
    }

    WMLDocument* deck() const { return WMLDocument::from(page.document()); }
    WMLBrowserContext* context() const { return page.mainFrame->wmlBrowserContext(); }
    std::string variable(const char* name) const { return text(context()->variable(name)); }
    WMLInputElement* input(const char* id) const { return static_cast<WMLInputElement*>(deck()->getElementById(id)); }
    WMLSelectElement* select(const char* id) const { return static_cast<WMLSelectElement*>(deck()->getElementById(id)); }

    // Types text key by key, as the handset's keys do.
    void type(WMLInputElement* element, const std::string& keys)
    {
        for (char key : keys) {
            RefPtr<KeyboardEvent> press = KeyboardEvent::create(eventNames().keypressEvent, true, true, String(), key, key);
            element->dispatchEvent(press);
        }
    }

    EngineTest::TestPage page;
};

TEST_F(WMLFormControlTest, InputsKeepTheirVariablesToTheirFormat)
{
    load();
    // The value attribute gives the variable its first value; a broken mask is no mask.
    EXPECT_EQ("0000", variable("pin"));
    EXPECT_EQ("x", variable("odd"));
    EXPECT_EQ("", text(input("odd")->format()));

    WMLInputElement* name = input("name");
    type(name, "Ann");
    EXPECT_EQ("Ann", text(name->value()));
    EXPECT_EQ("Ann", variable("name"));
    // A key the mask refuses is not taken; the text and the variable keep their last valid value.
    type(name, "7");
    EXPECT_EQ("Ann", text(name->value()));
    EXPECT_EQ("Ann", variable("name"));
    // maxlength bounds the text.
    type(name, "abcdefgh");
    EXPECT_EQ("Annabcde", text(name->value()));

    // Half a pin is shown but not stored; the whole one is.
    WMLInputElement* pin = input("pin");
    pin->setValue("");
    type(pin, "12");
    EXPECT_EQ("12", text(pin->value()));
    EXPECT_EQ("0000", variable("pin"));
    type(pin, "34");
    EXPECT_EQ("1234", variable("pin"));

    // emptyok="false": clearing the name leaves its variable.
    EXPECT_TRUE(name->setValueFromUser(""));
    name->dispatchEvent(Event::create(eventNames().changeEvent, true, false));
    EXPECT_EQ("Annabcde", variable("name"));

    // The variables are what the next go sends.
    ASSERT_TRUE(WMLTest::runTask(deck(), "send"));
    page.timer.advance(0.01);
    ASSERT_FALSE(page.network.requests.empty());
    const ResourceRequest& sent = page.network.requests.back();
    ASSERT_TRUE(sent.httpBody());
    EXPECT_EQ("name=Annabcde&pin=1234&fruit=&size=m", text(sent.httpBody()->flattenToString()));
}

TEST_F(WMLFormControlTest, InputsStartFromTheirVariables)
{
    load([](WMLBrowserContext& context) {
        context.addVariable("pin", "4321");
        context.addVariable("fi", "2");
        context.addVariable("size", "l");
        context.addVariable("ci", "1");
    });
    EXPECT_EQ("4321", text(input("pin")->value()));
    // iname's variable wins over name's, ivalue over name's and value; empty variables take
    // the starting choice, set ones stay.
    EXPECT_EQ(1, select("fruit")->selectedIndex());
    EXPECT_EQ("pear", variable("fruit"));
    EXPECT_EQ(1, select("size")->selectedIndex());
    EXPECT_EQ("l", variable("size"));
    EXPECT_EQ(0, select("colour")->selectedIndex());
    EXPECT_EQ("red", variable("colour"));
    EXPECT_EQ("ask", text(deck()->currentCardName()));
}

TEST_F(WMLFormControlTest, ChoicesLandInTheVariablesAndPick)
{
    load();
    // Without variables or ivalue, value names the choice.
    EXPECT_EQ(1, select("colour")->selectedIndex());
    EXPECT_EQ("2", variable("ci"));

    WMLSelectElement* fruit = select("fruit");
    EXPECT_EQ("", variable("fruit"));
    fruit->chooseOption(0);
    fruit->chooseOption(2);
    EXPECT_EQ("apple;plum", variable("fruit"));
    EXPECT_EQ("1;3", variable("fi"));
    fruit->chooseOption(0);
    EXPECT_EQ("plum", variable("fruit"));
    EXPECT_EQ("3", variable("fi"));

    // The engine's own list change (a popup list's choice) stores the same way.
    WMLSelectElement* size = select("size");
    size->setSelectedIndex(0, true, true);
    EXPECT_EQ("s", variable("size"));
    EXPECT_EQ("ask", text(deck()->currentCardName()));

    // onpick on the option, then an onevent onpick in it: both switch to the card, no load.
    size_t requests = page.network.requests.size();
    size->chooseOption(2);
    EXPECT_EQ("l", variable("size"));
    EXPECT_EQ("done", text(deck()->currentCardName()));
    EXPECT_EQ("Done", text(deck()->title()));

    deck()->goBackInHistory();
    EXPECT_EQ("ask", text(deck()->currentCardName()));
    select("colour")->chooseOption(0);
    EXPECT_EQ("done", text(deck()->currentCardName()));
    EXPECT_EQ("red", variable("picked"));
    EXPECT_EQ(requests, page.network.requests.size());
}

} // namespace
