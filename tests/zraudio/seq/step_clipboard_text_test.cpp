#include "zraudio/seq/step_edit_model.h"

#include "step_test_cells.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::seq {
namespace {

using test::Cell;
using test::cellsOf;

const std::string kOneCell = "ZRSTEPCELLS 2 1 4 2 0 0 100 0 1 0 0 0 0 0 0 0 0 0";

bool read(StepEditModel& m, const std::string& text) { return m.clipboardFromText(text.data(), text.size()); }

TEST(StepClipboardText, WritesTheDocumentedForm) {
    StepEditModel m;
    EXPECT_EQ(m.clipboardText(), "");
    EditStep cell;
    cell.velocity = 100;
    m.clipboard = {cell};
    m.clipOriginStep = 4;
    m.clipOriginRow = 2;
    EXPECT_EQ(m.clipboardText(), kOneCell);

    cell.step = 3;
    cell.row = 127;
    cell.flags = 255;
    cell.octave = -8;
    cell.ratchet = 0;
    cell.aux[7] = 200;
    m.clipboard.push_back(cell);
    StepEditModel back;
    ASSERT_TRUE(read(back, m.clipboardText()));
    ASSERT_EQ(back.clipboard.size(), 2u);
    EXPECT_EQ(back.clipboard[1], cell);
    EXPECT_EQ(back.clipOriginStep, 4);
    EXPECT_EQ(back.clipOriginRow, 2);
}

TEST(StepClipboardText, TableOfTexts) {
    struct Case {
        std::string text;
        bool ok;
    };
    const std::string cell = " 0 0 100 0 1 0";
    const std::string aux = " 0 0 0 0 0 0 0 0";
    const std::vector<Case> cases = {
        {kOneCell, true},
        {"\n\t " + kOneCell, true},
        {kOneCell + "\r\n", true},
        {kOneCell + " trailing words 12x 9999999", true},
        {"ZRSTEPCELLS", false},
        {"ZRSTEPCELLS2 1 4 2" + cell + aux, false},
        {"zrstepcells 2 1 4 2" + cell + aux, false},
        {"", false},
        {" \t\n", false},
        {"ZRSTEPCELLS 3 1 4 2" + cell + aux, false},
        {"ZRSTEPCELLS 2 0 4 2", false},
        {"ZRSTEPCELLS 2 1025 4 2" + cell + aux, false},
        {"ZRSTEPCELLS 2 1 -1 2" + cell + aux, false},
        {"ZRSTEPCELLS 2 1 4", false},
        {"ZRSTEPCELLS 1 1 4 2" + cell, true},
        {"ZRSTEPCELLS 2 1 4 2 0 0 0 0 1 0" + aux, false},
        {"ZRSTEPCELLS 2 1 4 2 0 128 100 0 1 0" + aux, false},
        {"ZRSTEPCELLS 2 1 4 2 256 0 100 0 1 0" + aux, false},
        {"ZRSTEPCELLS 2 1 4 2 0 0 100 0 9 0" + aux, false},
        {"ZRSTEPCELLS 2 1 4 2 0 0 100 0 1 9" + aux, false},
        {"ZRSTEPCELLS 2 1 4 2 0 0 100 0 0 -8" + aux, true},
        {"ZRSTEPCELLS 2 1 4 2" + cell + " 0 0 0 0 0 0 0 256", false},
        {"ZRSTEPCELLS 2 2 4 2" + cell + aux + cell + aux + cell + aux, false},
        {"ZRSTEPCELLS 2 2 4 2" + cell + aux + cell + aux + " words", true},
        {"ZRSTEPCELLS 2 1 4x 2" + cell + aux, false},
        {"ZRSTEPCELLS 2 1 +4 2" + cell + aux, false},
        {"ZRSTEPCELLS 2 1 -0 2" + cell + aux, true},
        {"ZRSTEPCELLS 2 1 1000001 2" + cell + aux, false},
        {"ZRSTEPCELLS 2 1 1000000 2" + cell + aux, true},
        {"ZRSTEPCELLS 2 1 4 2 0 0 100 0 1 0 0 0 0", false},
        {"ZRSTEPCELLS 2 1 4 2 0 0 100 0 1 0.5" + aux, false},
        {"ZRSTEPCELLS\v2 1 4 2" + cell + aux, false},
    };
    for (const Case& c : cases) {
        StepEditModel m;
        m.clipboard = {EditStep()};
        m.clipOriginStep = 77;
        EXPECT_EQ(read(m, c.text), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(m.clipboard.size(), 1u);
            EXPECT_EQ(m.clipOriginStep, 77);
        }
    }
}

TEST(StepClipboardText, VersionOneTakesTheDefaultAuxAndPastes) {
    StepEditModel m;
    const uint8_t aux[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    m.setAuxDefault(aux);
    ASSERT_TRUE(read(m, "ZRSTEPCELLS 1 2 4 2 0 0 100 0 1 0 1 3 90 1 1 1"));
    EXPECT_EQ(m.clipboard[1].aux[7], 8);
    EXPECT_EQ(m.clipboard[1].octave, 1);
    EXPECT_FALSE(m.changed);
    m.pasteAt(5, 5);
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{5, 5, 100, true}, {6, 8, 90, true}}));
    EXPECT_EQ(m.cells[1].flags, 1);
}

TEST(StepClipboardText, ReadsOnlyTheGivenLength) {
    StepEditModel m;
    std::string text = kOneCell + " 5";
    EXPECT_TRUE(m.clipboardFromText(text.data(), kOneCell.size()));
    EXPECT_FALSE(m.clipboardFromText(nullptr, 10));
    EXPECT_FALSE(m.clipboardFromText(text.data(), 0));
}

} // namespace
} // namespace zr::seq
