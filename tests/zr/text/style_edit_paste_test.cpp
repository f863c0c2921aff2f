#include "recording_listener.h"

#include <gtest/gtest.h>

#include "zr/runtime/process_env.h"

namespace zr::test {
namespace {

// A platform that answers requests for the clipboard's text later, as
// another program does: the test gives each answer when it likes.
class StyleEditLatePaste : public StyleEditFixture {
protected:
    void SetUp() override {
        StyleEditFixture::SetUp();
        PlatformIO& io = ProcessEnv::ms_processEnv.io;
        io.requestClipboardTextFn = &ask;
        io.clipboardUser = this;
    }
    void TearDown() override {
        PlatformIO& io = ProcessEnv::ms_processEnv.io;
        io.requestClipboardTextFn = nullptr;
        io.clipboardUser = nullptr;
        // Answers nobody gave: their askers hear nothing more.
        for (uint64_t id : asked) io.clipboardReads.answer(id, ClipboardTextResult{ClipboardTextStatus::Failed, {}, {}});
        StyleEditFixture::TearDown();
    }
    static ClipboardTextAsk ask(void* user, uint64_t id, size_t, std::string&) {
        static_cast<StyleEditLatePaste*>(user)->asked.push_back(id);
        return ClipboardTextAsk::Asked;
    }
    void answer(const char* text, ClipboardTextStatus status = ClipboardTextStatus::Whole, const char* problem = "") {
        ASSERT_FALSE(asked.empty());
        const uint64_t id = asked.front();
        asked.erase(asked.begin());
        ProcessEnv::ms_processEnv.io.invokeClipboardText(id, {status, qk::ImmutableString(text), problem});
    }
    std::vector<uint64_t> asked;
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
