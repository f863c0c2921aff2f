#include "recording_listener.h"

#include <gtest/gtest.h>

#include "support/late_clipboard.h"

#include <optional>

namespace zr::test {
namespace {

// The clipboard's text comes later, as from another program.
class StyleEditLatePaste : public StyleEditFixture {
protected:
    void SetUp() override {
        StyleEditFixture::SetUp();
        clipboard.emplace();
    }
    void TearDown() override {
        clipboard.reset();
        StyleEditFixture::TearDown();
    }
    void answer(const char* text, ClipboardTextStatus status = ClipboardTextStatus::Whole, const char* problem = "") {
        clipboard->answer(text, status, problem);
    }
    std::optional<LateClipboard> clipboard;
};

// What is typed while the paste is on its way stays; the paste lands at the
// caret of its arrival, over the selection of that moment, as GTK's entries
// do, and undoes alone.
TEST_F(StyleEditLatePaste, ThePasteLandsAtTheCaretWhenItArrives) {
    edit->setMultiline(true);
    set("one two");
    moveTo(3);
    edit->paste();
    EXPECT_EQ(text(), "one two") << "nothing before the answer";
    type("!");
    edit->selectionSelect(5, 8);
    answer("TWO");
    EXPECT_EQ(text(), "one! TWO");
    EXPECT_EQ(caret(), 8);
    edit->undo();
    EXPECT_EQ(text(), "one! two");
}

// A text set anew meanwhile, or an engine gone, takes no late paste; a
// failed one pastes nothing and says why.
TEST_F(StyleEditLatePaste, APasteThatNoLongerFitsIsDroppedAndAFailureSaysSo) {
    set("kept");
    edit->paste();
    set("replaced");
    answer("late");
    EXPECT_EQ(text(), "replaced");

    auto other = std::make_unique<StyleEdit>();
    other->paste();
    other.reset();
    answer("to nobody");

    listener.pasteProblems.clear();
    edit->paste();
    answer("", ClipboardTextStatus::Failed, "Nothing was pasted: the other program went away.");
    EXPECT_EQ(text(), "replaced");
    EXPECT_EQ(listener.pasteProblems, std::vector<std::string>{"Nothing was pasted: the other program went away."});
}

// Two pastes asked one after the other land in the order asked.
TEST_F(StyleEditLatePaste, PastesLandInTheOrderAsked) {
    set("");
    edit->paste();
    edit->paste();
    answer("first ");
    answer("second");
    EXPECT_EQ(text(), "first second");
}

} // namespace
} // namespace zr::test
