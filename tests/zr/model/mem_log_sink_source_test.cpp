/*
 * Checks that ItemSourceMemLogSink shows the lines of a memory log sink as flat rows below the
 * root. Lines are logged, then drained from staging; the source turns that into notifications, and
 * the viewer writes their names to the log vector. Row 0 is the first shown line and not the first
 * line of the sink, as resetToStartAtCurrent hides what is there so far. Most tests clear the
 * vector after their preparation, so that it holds only the events under test.
 */
#include "recording_viewer.h"
#include "support/runtime_fixture.h"
#include "zr/model/item_source_mem_log_sink.h"
#include "zr/runtime/log_msg.h"
#include "zr/text/zr_text_area.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zr::test {
namespace {

using Update = LogSinkMemory::Update;

// A viewer that also keeps the last insertion's rows.
class InsertViewer : public RecordingViewer {
public:
    using RecordingViewer::RecordingViewer;
    // Keeps a copy, because the test looks at the insertion after the call that delivered it has
    // ended.
    void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) override {
        lastInsertion = insertion;
        RecordingViewer::onBeforeItemsInsert(parent, insertion);
    }
    RowInsertion lastInsertion;
};

class MemLogSinkSourceTest : public RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        sink = std::make_unique<LogSinkMemory>(LogLevel::Trace);
        source = std::make_unique<ItemSourceMemLogSink>(sink.get());
        viewer.setSource(source.get());
        // Drops whatever attaching the viewer may have recorded.
        log.clear();
    }
    void TearDown() override {
        // Order matters: the viewer lets go of the source, then the source goes, and only then the
        // sink that the source was given as a plain pointer.
        viewer.setSource(nullptr);
        source.reset();
        sink.reset();
        RuntimeFixture::TearDown();
    }
    // Lines as the UI thread moves them in from the staging list.
    void append(int count, LogLevel level = LogLevel::Info) {
        for (int i = 0; i < count; ++i) {
            LogMsg msg;
            msg.text = qk::ImmutableString("line " + std::to_string(next++));
            msg.level = level;
            sink->log(msg);
        }
        // Draining once after the loop hands over the lines as one batch, which is why three lines
        // arrive as a single insertion.
        sink->drainStaged();
    }
    // Returns an empty string for a row that does not exist, because its value is then empty too.
    std::string rowText(int row) {
        return std::string(source->getValue(source->getIndexChild(row, source->getRootIndex()), 0).getAsString().view());
    }

    std::unique_ptr<LogSinkMemory> sink;
    std::unique_ptr<ItemSourceMemLogSink> source;
    std::vector<std::string> log;
    InsertViewer viewer{"V", &log};
    // Runs on across appends and is not reset when the sink is cleared, so a line's text tells
    // when it was logged and not its row.
    int next = 0;
};

TEST_F(MemLogSinkSourceTest, AppendedLinesInsertRowsBehindTheShownOnes) {
    append(4);
    source->resetToStartAtCurrent();
    append(6);
    ASSERT_EQ(source->getNumChildren(source->getRootIndex()), 6);
    log.clear();
    append(3);
    EXPECT_EQ(log, (std::vector<std::string>{"V:beforeInsert", "V:afterInsert"}));
    ASSERT_EQ(viewer.lastInsertion.entries.size(), 1u);
    EXPECT_EQ(viewer.lastInsertion.entries[0], (RowAndCount{6, 3})) << "sink lines 10..12 are rows 6..8";
    EXPECT_EQ(rowText(0), "line 4");
    EXPECT_EQ(rowText(8), "line 12");
    EXPECT_EQ(rowText(9), "") << "past the rows: no value";
}

TEST_F(MemLogSinkSourceTest, TextChangesOfHiddenOrUnknownLinesSendNothing) {
    append(5);
    source->resetToStartAtCurrent();
    append(2);
    log.clear();
    source->onLogUpdate(Update::EntryChanged, 2);
    source->onLogUpdate(Update::EntryChanged, 9);
    EXPECT_TRUE(log.empty());
    source->onLogUpdate(Update::EntryChanged, 6);
    EXPECT_EQ(log, (std::vector<std::string>{"V:data"}));
}

TEST_F(MemLogSinkSourceTest, ClearingEmptiesAndLaterLinesStartAtRowZero) {
    append(3);
    log.clear();
    // Clearing reaches the viewer as a reset, not as a removal of rows.
    sink->clear();
    EXPECT_EQ(log, (std::vector<std::string>{"V:beforeReset", "V:afterReset"}));
    EXPECT_EQ(source->getNumChildren(source->getRootIndex()), 0);
    append(1);
    EXPECT_EQ(source->getNumChildren(source->getRootIndex()), 1);
    // The text goes on counting from the three cleared lines, while the row starts again at 0.
    EXPECT_EQ(rowText(0), "line 3");
}

TEST_F(MemLogSinkSourceTest, HidingTwiceResetsOnceAndResetToStartShowsAll) {
    append(3);
    log.clear();
    source->resetToStartAtCurrent();
    // No line has come in since the first call, so the start does not move and no second reset is
    // sent.
    source->resetToStartAtCurrent();
    EXPECT_EQ(log, (std::vector<std::string>{"V:beforeReset", "V:afterReset"}));
    EXPECT_FALSE(source->getHasChildren(source->getRootIndex()));
    // Hiding leaves the lines in the sink, so all three come back.
    source->resetToStart();
    EXPECT_EQ(source->getNumChildren(source->getRootIndex()), 3);
}

TEST_F(MemLogSinkSourceTest, NavigationStaysInsideTheRows) {
    append(2);
    const ItemIndex root = source->getRootIndex();
    const ItemIndex first = source->getIndexFirstChild(root);
    const ItemIndex last = source->getIndexLastChild(root);
    EXPECT_EQ(first.row, 0);
    EXPECT_EQ(last.row, 1);
    EXPECT_EQ(source->getIndexNext(first), last);
    // Stepping past either end gives an invalid index and does not wrap around.
    EXPECT_FALSE(source->getIndexNext(last).isValid());
    EXPECT_FALSE(source->getIndexPrev(first).isValid());
    EXPECT_EQ(source->getIndexParent(last), root);
    EXPECT_FALSE(source->getHasChildren(first));
    EXPECT_FALSE(source->getIndexChild(2, root).isValid());

    // The source stays usable without a sink: the root index taken earlier still works and simply
    // has no children.
    source->setLogSink(nullptr);
    EXPECT_EQ(source->getNumChildren(root), 0) << "no sink, no rows";
    EXPECT_FALSE(source->getIndexChild(0, root).isValid());
}

TEST_F(MemLogSinkSourceTest, RowWidgetsAreColouredByLevelWhenAsked) {
    struct Case {
        LogLevel level;
        const char* text;
    };
    // A coloured line is wrapped in an escape sequence for its level and a closing reset, while an
    // Info line stays bare. The order matters, because each entry is matched with the row of the
    // same number.
    const Case cases[] = {
        {LogLevel::Warning, "\x1b[33mline 0\x1b[0m"},
        {LogLevel::Info, "line 1"},
        {LogLevel::Error, "\x1b[31;1mline 2\x1b[0m"},
        {LogLevel::Trace, "\x1b[90mline 3\x1b[0m"},
    };
    for (const Case& c : cases) append(1, c.level);
    source->setColorize(true);
    int columnSpan = 1;
    ZRWidget* reuse = nullptr;
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        // The first row passes null and gets a new text area; each later row passes that area back
        // in and has to receive the same pointer.
        ZRWidget* w = source->createItemWidget(source->getIndexChild(row, source->getRootIndex()), 0, reuse,
                                               nullptr, columnSpan);
        auto* area = typedCast<ZRTextArea>(w);
        ASSERT_NE(area, nullptr);
        if (reuse != nullptr) {
            EXPECT_EQ(w, reuse) << "a text area is reused";
        }
        EXPECT_EQ(area->getText().view(), cases[row].text);
        // Holds for the Info row as well: the format follows the colour setting, not whether the
        // text contains an escape sequence.
        EXPECT_EQ(area->getTextFormatType(), TextFormatType::Ansi);
        reuse = w;
    }
    source->setColorize(false);
    // The area was last used for a coloured row, so both its text and its format have to be put
    // back to plain.
    source->createItemWidget(source->getIndexChild(0, source->getRootIndex()), 0, reuse, nullptr, columnSpan);
    EXPECT_EQ(static_cast<ZRTextArea*>(reuse)->getText().view(), "line 0");
    EXPECT_EQ(static_cast<ZRTextArea*>(reuse)->getTextFormatType(), TextFormatType::None);
    // There are only rows 0..3, so row 4 has no valid index and no widget is made.
    EXPECT_EQ(source->createItemWidget(source->getIndexChild(4, source->getRootIndex()), 0, nullptr, nullptr,
                                       columnSpan),
              nullptr);
    // All rows shared this one text area, and the test owns it, so a single delete is enough.
    delete reuse;
}

} // namespace
} // namespace zr::test
