/*
 * Checks the text form of the save dialog's remembered state: whether the tree is shown, the last
 * bank and the field values. The parser updates an existing settings object line by line, so
 * whatever the text does not mention stays as it was. The formatter writes the tree and bank lines
 * first and then one line per field, and its output is fed back through the parser to show what
 * survives the trip.
 */
#include "zra/presets/save_dialog_settings.h"

#include <gtest/gtest.h>

namespace zra {
namespace {

using Values = std::map<std::string, std::string>;

// Starts from values unlike the defaults, so a line that is ignored can be told from one that
// resets a setting.
SaveDialogSettings remembered() {
    SaveDialogSettings s;
    s.treeShown = true;
    s.lastBank = "Pads/Soft";
    return s;
}

TEST(SaveDialogSettings, LinesReadAsTheFileSaysAndLeaveTheRestAlone) {
    struct Case {
        const char* what;
        const char* text;
        bool tree;
        const char* bank;
        Values values;
    };
    // Every row starts from tree shown, bank "Pads/Soft" and no values.
    const Case cases[] = {
        {"empty text", "", true, "Pads/Soft", {}},
        {"tree 0 only", "tree=0", false, "Pads/Soft", {}},
        {"tree 1 without a line feed", "tree=1", true, "Pads/Soft", {}},
        {"tree true", "tree=true\n", false, "Pads/Soft", {}},
        {"tree with a space", "tree= 1\n", false, "Pads/Soft", {}},
        {"tree with CR LF", "tree=1\r\n", false, "Pads/Soft", {}},
        {"bank with CR LF keeps the CR", "bank=User\r\n", true, "User\r", {}},
        {"empty bank", "bank=\n", true, "", {}},
        {"bank value with =", "bank=a=b\n", true, "a=b", {}},
        {"field value with =", "field.author=x=y\n", true, "Pads/Soft", {{"author", "x=y"}}},
        {"later field wins", "field.author=A\nfield.author=B\n", true, "Pads/Soft", {{"author", "B"}}},
        {"unknown field key kept", "field.comment=hi\n", true, "Pads/Soft", {{"comment", "hi"}}},
        {"no = at all", "tree\nbank\nfield.author\n", true, "Pads/Soft", {}},
        {"other case ignored", "TREE=0\nBank=x\nField.author=A\n", true, "Pads/Soft", {}},
        {"spaces kept in keys", " tree=0\nbank =x\n", true, "Pads/Soft", {}},
        {"other keys ignored", "zoom=2\n\n=\n", true, "Pads/Soft", {}},
        {"all three", "tree=0\nbank=User\nfield.author=Ann\n", false, "User", {{"author", "Ann"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SaveDialogSettings s = remembered();
        // A line is split at its first "=", so "bank=a=b" gives "a=b". The value runs up to the
        // line feed and keeps a carriage return, which is why "tree=1" with CR LF hides the tree:
        // only an exact "1" shows it.
        parseSaveDialogSettings(c.text, s);
        EXPECT_EQ(s.treeShown, c.tree);
        EXPECT_EQ(s.lastBank, c.bank);
        EXPECT_EQ(s.rememberedValues, c.values);
    }
}

TEST(SaveDialogSettings, WrittenTextReadsBackWithLineBreaksAsSpaces) {
    SaveDialogSettings s;
    s.treeShown = true;
    s.lastBank = "Pads/Soft = warm";
    // A raw line feed would end the value early: "two" would be read back and "lines" left as a
    // line without "=". The empty author must return as a present key with an empty value.
    s.rememberedValues = {{"comment", "two\nlines"}, {"author", ""}, {"Zed", "z"}};
    const std::string text = formatSaveDialogSettings(s);
    // Ascending byte order of the keys: "Zed" before "author".
    EXPECT_EQ(text, "tree=1\nbank=Pads/Soft = warm\nfield.Zed=z\nfield.author=\nfield.comment=two lines\n");
    SaveDialogSettings back;
    parseSaveDialogSettings(text, back);
    EXPECT_TRUE(back.treeShown);
    EXPECT_EQ(back.lastBank, s.lastBank);
    EXPECT_EQ(back.rememberedValues, (Values{{"comment", "two lines"}, {"author", ""}, {"Zed", "z"}}));

    // The bank line is written even when empty, so reading this text back clears a bank already
    // set.
    EXPECT_EQ(formatSaveDialogSettings(SaveDialogSettings{}), "tree=0\nbank=\n");
}

} // namespace
} // namespace zra
