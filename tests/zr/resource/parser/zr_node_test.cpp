/*
 * Checks node trees and their text form: parsing, path lookup, typed getters, includes,
 * conditions, cloning and writing back. Most tests read a text into a root, then compare the
 * string that dump builds from the tree and the messages collected in the log. Faults inside a
 * text do not fail the read: it still returns true and drops what it could not use, so the tree
 * and the log have to be looked at as well. The file tests register a file system before each
 * test, which readFile and writeFile work through, and remove it afterwards.
 */
#include "zr/resource/parser/zr_node.h"

#include "zr/file/platform_file_system.h"
#include "zr/file/temp_dir.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/capture_log.h"
#include "zr/resource/language/language.h"
#include "zr/resource/parser/resource_id.h"
#include "zr/resource/parser/zr_node_parser_target.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zr {
namespace {

// The tree as indented lines "name=value", one level a tab.
std::string dump(const ZRNode& node, int depth = 0) {
    std::string out;
    for (ZRNode* child = node.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        out += std::string(size_t(depth), '\t') + std::string(child->getName());
        // A node without a value prints as its bare name, so it differs from one holding an empty
        // text, which would end in =.
        if (!child->getValue().isNull()) out += "=" + child->getValue().getAsString().toString();
        out += "\n";
        out += dump(*child, depth + 1);
    }
    return out;
}

struct ResourceNode : ::testing::Test {
    bool read(std::string_view text) { return root.readStringData(text, NodeReadFlags::None, log.logger); }

    test::CaptureLog log;
    ZRNode root;
};

TEST_F(ResourceNode, ReadBuildsTheTreeWithPositions) {
    ASSERT_TRUE(read("WindowInfo\n\ttitle Nodes\nZRBoxLayout\n\tgravity all\n\tlp\n\t\tpref-width 280\n"
                     "\tZRButton\n\t\tid expand_all_button\n\t\tcss-class: \"flat narrow\"\n"));
    EXPECT_EQ(dump(root), "WindowInfo\n\ttitle=Nodes\nZRBoxLayout\n\tgravity=all\n\tlp\n\t\tpref-width=280\n"
                          "\tZRButton\n\t\tid=expand_all_button\n\t\tcss-class=flat narrow\n");
    ZRNode* width = root.getNode("ZRBoxLayout>lp>pref-width");
    ASSERT_NE(width, nullptr);
    EXPECT_EQ(width->getValue().getType(), ZRValue::Int);
    // Lines count from 1, and depth counts the steps down from the root: ZRBoxLayout, lp,
    // pref-width makes 3.
    EXPECT_EQ(width->getPosition().line, 6);
    EXPECT_EQ(width->getDepth(), 3);
    EXPECT_EQ(width->getParent()->getName(), "lp");
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(ResourceNode, ParseErrorsAreLoggedAndReadingGoesOn) {
    ASSERT_TRUE(read("a\n\t\t\tb\n\tc 1\n"));
    // b sits three tabs deep where a child of a may have one, so its line is dropped; c is then
    // placed as if b had not been there.
    EXPECT_EQ(dump(root), "a\n\tc=1\n");
    ASSERT_EQ(log.texts(), std::vector<std::string>{"Parse Error: Indentation error. (Line skipped)"});
    EXPECT_EQ(log.messages()[0].pos.line, 2);
    EXPECT_EQ(log.messages()[0].level, LogLevel::Error);
}

TEST_F(ResourceNode, FirstLineIndentedLosesTheWholeText) {
    // The read returns true although b, which is not indented, is lost as well; the result alone
    // does not tell this from an empty text.
    ASSERT_TRUE(read("\ta 1\nb 2\n"));
    EXPECT_EQ(dump(root), "");
}

TEST_F(ResourceNode, PathLookup) {
    ASSERT_TRUE(read("a\n\tb 1\n\tb 2\n\tc\n\t\td 3\nsp ace\n\t x 4\n"));
    EXPECT_EQ(root.getNode(""), &root);
    EXPECT_EQ(root.getNode("a>"), root.getNode("a"));
    EXPECT_EQ(root.getNode("a>b")->getValue().getInt(), 1); // the first of two
    EXPECT_EQ(root.getNode("a>c>d>..>..>b")->getValue().getInt(), 1);
    EXPECT_EQ(root.getNode("a>.>c>d")->getValue().getInt(), 3);
    // The root has no parent, and Create does not help: it adds missing children by name but no
    // parent.
    EXPECT_EQ(root.getNode(".."), nullptr);
    EXPECT_EQ(root.getNode("..", ZRNode::Create), nullptr);
    EXPECT_EQ(root.getNode("a>missing"), nullptr);
    EXPECT_EQ(root.getNode("a> b"), nullptr); // blanks belong to names
    // The rest comes back with its leading separator, so a caller has to skip one character to get
    // at the next name.
    EXPECT_EQ(ZRNode::getNextNodeSeparator("a>b>c"), ">b>c");
    EXPECT_EQ(ZRNode::getNextNodeSeparator("abc"), "");

    ZRNode empty;
    ZRNode* made = empty.getNode("x>y", ZRNode::Create);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(dump(empty), "x\n\ty\n");
    EXPECT_TRUE(made->getValue().isNull());
}

TEST_F(ResourceNode, TypedGettersConvertAndFallBack) {
    ASSERT_TRUE(read("i 12\nd 2.5\nb yes\ns: 'text'\nnone\nnum 12\nref: @>i\n"));
    EXPECT_EQ(root.getValueInt("i", 7, log.logger), 12);
    EXPECT_EQ(root.getValueInt("missing", 7, log.logger), 7);
    EXPECT_EQ(root.getValueInt("ref", 7, log.logger), 12);
    EXPECT_DOUBLE_EQ(root.getValueDouble("d", 0, log.logger), 2.5);
    EXPECT_FLOAT_EQ(root.getValueFloat("d", 0, log.logger), 2.5f);
    EXPECT_TRUE(root.getValueBool("b", false, log.logger));
    // The node none exists but holds no value, which the optional getters treat like a missing
    // node.
    EXPECT_EQ(root.getOptValueInt("none", 5, log.logger), 5);
    EXPECT_EQ(root.getOptValueInt("none", std::nullopt, log.logger), std::nullopt);
    EXPECT_EQ(root.getOptValueInt("i", 5, log.logger), 12);
    EXPECT_EQ(root.getOptValueDouble("missing", 1.5, log.logger), 1.5);
    EXPECT_EQ(root.getOptValueFloat("d", std::nullopt, log.logger), 2.5f);
    EXPECT_EQ(root.getValueStringRaw("s", "x", log.logger).toString(), "text");
    EXPECT_EQ(root.getValueStringRaw("", "x", log.logger).toString(), "x");
    EXPECT_EQ(root.getValueId("s", 9, log.logger), resourceId("text"));
    // Unlike with the optional getters, an existing node without a value gives 0 here; the default
    // 9 serves only for the missing node.
    EXPECT_EQ(root.getValueId("none", 9, log.logger), 0u);
    EXPECT_EQ(root.getValueId("missing", 9, log.logger), 9u);

    // Reading a number as an id or text leaves the node holding text.
    EXPECT_EQ(root.getValueId("num", 0, log.logger), resourceId("12"));
    EXPECT_EQ(root.getNode("num")->getValue().getType(), ZRValue::String);
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(ResourceNode, StringGetterLooksUpLanguageKeys) {
    // The language is shared by all tests. Clearing it at the start as well as at the end keeps
    // out strings from a test that a failed ASSERT ended early.
    Language::instance().clear();
    ASSERT_TRUE(Language::instance().loadFromString("greeting Hello\n", log.logger));
    ASSERT_TRUE(read("a: '@greeting'\nb: '@unknown'\nc: '@tree>x'\nd 5\n"));
    EXPECT_EQ(root.getValueString("a", "", log.logger).toString(), "Hello");
    EXPECT_EQ(root.getValueStringRaw("a", "", log.logger).toString(), "@greeting");
    // An unknown key gives this marker text, not the default, and adds no message: the single one
    // counted below belongs to c.
    EXPECT_EQ(root.getValueString("b", "", log.logger).toString(), "<TRANSLATE!>");
    EXPECT_EQ(root.getValueString("d", "", log.logger).toString(), "5");
    EXPECT_EQ(root.getValueString("c", "", log.logger).toString(), "@tree>x"); // a path, not a key
    EXPECT_EQ(log.texts().size(), 1u); // the tree is not registered
    EXPECT_EQ(root.getValueString("missing", "fallback", log.logger).toString(), "fallback");
    EXPECT_EQ(root.getNode("d")->getValueString("", "", log.logger).toString(), "5");
    Language::instance().clear();
}

TEST_F(ResourceNode, IncludeCopiesANodeOfTheSameText) {
    ASSERT_TRUE(read("template\n\tgravity all\n\tspacing 10\n\tinner\n\t\tx 1\n"
                     "ZRButton\n\t@include template\n\ttext OK\n"));
    // The children of template take the place of the @include line, so they come before text, and
    // no node named template appears in the button.
    EXPECT_EQ(dump(*root.getNode("ZRButton")), "gravity=all\nspacing=10\ninner\n\tx=1\ntext=OK\n");
    root.getNode("template>inner>x")->getValue().setInt(2);
    EXPECT_EQ(root.getValueInt("ZRButton>inner>x", 0), 1); // copies are deep
}

TEST_F(ResourceNode, IncludeOfMissingNodeOrAncestorIsReported) {
    // a and a>b are still being filled when they are asked for. Copying a node into its own inside
    // would have no end, so both count as not found.
    ASSERT_TRUE(read("a\n\t@include nothing\n\tb\n\t\t@include a\n\t\t@include a>b\n"));
    EXPECT_EQ(dump(root), "a\n\tb\n");
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Include 'nothing' not found", "Include 'a' not found",
                                                     "Include 'a>b' not found"}));
    EXPECT_EQ(log.messages()[1].pos.line, 4);
}

TEST_F(ResourceNode, IncludesThatMultiplyAreCut) {
    // Each level doubles the one before: without a bound this never ends.
    std::string text = "l0\n\tx 1\n";
    // Level n would hold 2^n copies of x, so l39 alone would need 2^39, about 550 billion nodes.
    // The read has to stop by itself and still return true.
    for (int level = 1; level < 40; ++level) {
        std::string before = std::string("l").append(std::to_string(level - 1));
        text.append("l").append(std::to_string(level)).append("\n\t@include ").append(before);
        text.append("\n\t@include ").append(before).append("\n");
    }
    ASSERT_TRUE(read(text));
    ASSERT_FALSE(log.messages().empty());
    EXPECT_NE(log.texts().back().find("too deep or too large"), std::string::npos);
}

TEST_F(ResourceNode, IncludeFindsTheFirstNamesakeWhereverItCameFrom) {
    // u gets the children of the first t, the one with x 1, and v reads from the copy inside u, so
    // copied nodes can be included again. w goes to t, x, stays at x, climbs to t and takes x
    // again, ending with y 5. early fails because later has not been read at that point, while
    // end, which follows it, succeeds.
    ASSERT_TRUE(read("t\n\tx 1\n\t\ty 5\nt\n\tx 2\n"
                     "early\n\t@include later\n"
                     "u\n\t@include t\n"
                     "v\n\t@include u>x\n"
                     "w\n\t@include t>x>.>..>x\n"
                     "later\n\tz 1\n"
                     "end\n\t@include later\n\t@include ..\n"));
    EXPECT_EQ(dump(root), "t\n\tx=1\n\t\ty=5\nt\n\tx=2\nearly\nu\n\tx=1\n\t\ty=5\nv\n\ty=5\nw\n\ty=5\n"
                          "later\n\tz=1\nend\n\tz=1\n");
    EXPECT_EQ(log.texts(), (std::vector<std::string>{"Include 'later' not found", "Include '..' not found"}));
}

TEST_F(ResourceNode, ConditionsAreResolvedAfterReading) {
    // At the root, 0 drops a 1, the first @else keeps a 2, and the second follows a kept branch
    // and drops a 3. Under b, mid stands between @if and @else without breaking the pair and keeps
    // its place.
    ASSERT_TRUE(read("@if 0\n\ta 1\n@else\n\ta 2\n@else\n\ta 3\nb\n\t@if 1\n\t\tc 1\n\tmid\n\t@else\n\t\tc 2\n"));
    EXPECT_EQ(dump(root), "a=2\nb\n\tc=1\n\tmid\n");
}

TEST_F(ResourceNode, WriteAndReadBack) {
    // The text form carries no types, so some values change on the way: the string 12 comes back
    // as Int, the Bool true is written as a bare name and comes back null, and 2.0 is written as 2
    // and becomes Int.
    root.getNode("a", ZRNode::Create)->getValue().setString(qk::ImmutableString("12"));
    root.getNode("a>flag", ZRNode::Create)->getValue().setBool(true);
    root.getNode("a>d", ZRNode::Create)->getValue().setDouble(1.5);
    root.getNode("a>d2", ZRNode::Create)->getValue().setDouble(2.0);
    root.getNode("b", ZRNode::Create)->getValue().setString(qk::ImmutableString("two words"));
    root.getNode("c", ZRNode::Create);

    qk::ImmutableString text;
    ASSERT_TRUE(root.writeString(text));
    EXPECT_EQ(text.toString(), "a 12\n\tflag\n\td 1.5\n\td2 2\nb two words\nc\n");
    qk::ImmutableString crlf;
    // Only what is below a is written, starting without indentation and with the line ending
    // passed in.
    root.getNode("a")->writeString(crlf, "\r\n");
    EXPECT_EQ(crlf.toString(), "flag\r\nd 1.5\r\nd2 2\r\n");

    ZRNode back;
    ASSERT_TRUE(back.readStringData(text.view(), NodeReadFlags::None, log.logger));
    EXPECT_EQ(back.getNode("a")->getValue().getType(), ZRValue::Int);
    EXPECT_TRUE(back.getNode("a>flag")->getValue().isNull());
    EXPECT_EQ(back.getNode("a>d")->getValue().getType(), ZRValue::Double);
    EXPECT_EQ(back.getNode("a>d2")->getValue().getType(), ZRValue::Int); // no point in its text
    EXPECT_EQ(dump(back), "a=12\n\tflag\n\td=1.5\n\td2=2\nb=two words\nc\n");
}

TEST_F(ResourceNode, AppendKeepsExistingChildren) {
    ASSERT_TRUE(read("a 1\n"));
    ASSERT_TRUE(root.readStringData("b 2\n", NodeReadFlags::Append, log.logger));
    EXPECT_EQ(dump(root), "a=1\nb=2\n");
    ASSERT_TRUE(read("c 3\n"));
    EXPECT_EQ(dump(root), "c=3\n");
}

TEST_F(ResourceNode, CloneChildrenFollowsReferencesWhenAsked) {
    ASSERT_TRUE(read("src\n\tx: @>target\n\ty 1\ntarget 5\n\tsub 6\n"));
    ZRNode plain;
    ASSERT_TRUE(plain.cloneChildren(root.getNode("src"), log.logger, false));
    EXPECT_EQ(dump(plain), "x=@>target\ny=1\n");
    ZRNode followed;
    ASSERT_TRUE(followed.cloneChildren(root.getNode("src"), log.logger, true));
    EXPECT_EQ(dump(followed), "x=5\n\tsub=6\ny=1\n");
    EXPECT_EQ(followed.getNode("x")->getPosition().line, 2); // the position of the referring node
}

TEST_F(ResourceNode, CloneChildrenStopsAtALoop) {
    ASSERT_TRUE(read("a\n\tb: @>a\n"));
    ZRNode copy;
    // b refers to the node that contains it, so following it would copy a into itself forever. The
    // failed call leaves copy without half-made children.
    EXPECT_FALSE(copy.cloneChildren(root.getNode("a"), log.logger, true));
    EXPECT_EQ(dump(copy), "");
}

struct ResourceFiles : ::testing::Test {
    void SetUp() override {
        VirtualFileSystem::instance().registerFileSystem(new PlatformFileSystem("./"), VirtualFileSystem::kPlatformId);
    }
    void TearDown() override { VirtualFileSystem::instance().deleteAllFileSystems(); }

    test::TempDir dir;
    test::CaptureLog log;
};

TEST_F(ResourceFiles, FileDirectiveReadsRelativeToTheIncludingFile) {
    dir.write("main.zr2", "top\n\t@file parts/part.zr2\nafter 1\n");
    dir.write("parts/part.zr2", "p 1\n@file inner.zr2\n");
    dir.write("parts/inner.zr2", "q 2\n");
    ZRNode root;
    ASSERT_TRUE(root.readFile(dir / "main.zr2", NodeReadFlags::None, log.logger));
    // part.zr2 finds inner.zr2 in parts, its own folder and not that of main.zr2. The top level of
    // both files lands under top, where the @file line stood.
    EXPECT_EQ(dump(root), "top\n\tp=1\n\tq=2\nafter=1\n");
    EXPECT_TRUE(log.messages().empty());
}

TEST_F(ResourceFiles, MissingFilesAreReported) {
    dir.write("a.zr2", "x\n\t@file none.zr2\n");
    ZRNode root;
    // A missing referenced file costs only its own line and the read succeeds, while a missing
    // file named in the call itself returns false.
    ASSERT_TRUE(root.readFile(dir / "a.zr2", NodeReadFlags::None, log.logger));
    ASSERT_EQ(log.texts(), std::vector<std::string>{"Referenced file '" + (dir / "none.zr2") + "' not found"});
    EXPECT_EQ(log.messages()[0].pos.line, 2);
    EXPECT_FALSE(root.readFile(dir / "missing.zr2", NodeReadFlags::None, log.logger));
}

TEST_F(ResourceFiles, AFileAlreadyBeingReadIsNotReadAgain) {
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> files;  // the first is read
        const char* tree;
        int refused;
    };
    // Only files still being read are refused: the first leaf.zr2 is finished before the second
    // line asks for it, so both are read. In the first case the third spelling has to be reduced
    // to self.zr2, although no sub folder was written.
    const Case cases[] = {
        {"itself, three times and by another spelling",
         {{"self.zr2", "s 1\n@file self.zr2\n@file self.zr2\n@file ./sub/../self.zr2\n"}},
         "s=1\n",
         3},
        {"through another file",
         {{"a.zr2", "a 1\n@file b.zr2\n"}, {"b.zr2", "b 2\n\t@file a.zr2\n"}},
         "a=1\nb=2\n",
         1},
        {"not a cycle: the same file twice side by side",
         {{"main.zr2", "m\n\t@file leaf.zr2\n\t@file leaf.zr2\n"}, {"leaf.zr2", "l 1\n"}},
         "m\n\tl=1\n\tl=1\n",
         0},
    };
    for (const Case& c : cases) {
        for (const auto& [name, text] : c.files)
            dir.write(name, text);
        log.clear();
        ZRNode root;
        ASSERT_TRUE(root.readFile(dir / c.files[0].first, NodeReadFlags::None, log.logger)) << c.name;
        EXPECT_EQ(dump(root), c.tree) << c.name;
        ASSERT_EQ(log.texts().size(), size_t(c.refused)) << c.name;
        for (const std::string& text : log.texts())
            EXPECT_NE(text.find("includes itself"), std::string::npos) << c.name << ": " << text;
    }
}

TEST_F(ResourceFiles, ChainsOfFilesNestOnlySoDeep) {
    // The read ends kMaxFileNesting levels below f0, four files short of the last one, whose own
    // successor does not exist. So the one message is about nesting and not about a missing file.
    const int files = ZRNodeParserTarget::kMaxFileNesting + 5;
    for (int i = 0; i < files; ++i)
        dir.write("f" + std::to_string(i) + ".zr2",
                  "s " + std::to_string(i) + "\n@file f" + std::to_string(i + 1) + ".zr2\n");
    ZRNode root;
    ASSERT_TRUE(root.readFile(dir / "f0.zr2", NodeReadFlags::None, log.logger));
    EXPECT_EQ(root.getChildCount(), ZRNodeParserTarget::kMaxFileNesting + 1);  // one s from every level
    ASSERT_EQ(log.messages().size(), 1u);
    EXPECT_NE(log.texts()[0].find("nests too deep"), std::string::npos);
}

// The platform file system, counting the files opened for reading.
struct CountingFileSystem : PlatformFileSystem {
    explicit CountingFileSystem(int& opened) : PlatformFileSystem("./"), opened(opened) {}
    FileSystemFileI* openRead(std::string_view path) override {
        ++opened;
        return PlatformFileSystem::openRead(path);
    }
    int& opened;
};

TEST_F(ResourceFiles, FilesThatMultiplyShareTheBudgetOfTheirRead) {
    int opened = 0;
    // SetUp has already registered a file system under this id; it is removed first so that reads
    // reach the counting one.
    VirtualFileSystem::instance().deleteAllFileSystems();
    VirtualFileSystem::instance().registerFileSystem(new CountingFileSystem(opened), VirtualFileSystem::kPlatformId);
    // Each file reads the next one three times: 3^12 reads without a shared bound.
    const int levels = 12;
    for (int i = 0; i < levels; ++i) {
        std::string next = "@file f" + std::to_string(i + 1) + ".zr2\n";
        // Each file adds one node n. Unbounded, f1 would be read 3 times, f2 9 times and f12
        // 531441 times.
        dir.write("f" + std::to_string(i) + ".zr2", "n\n" + next + next + next);
    }
    dir.write("f" + std::to_string(levels) + ".zr2", "x 1\n");
    ZRNode root;
    ASSERT_TRUE(root.readFile(dir / "f0.zr2", NodeReadFlags::None, log.logger));
    ASSERT_FALSE(log.messages().empty());
    EXPECT_NE(log.texts().back().find("too deep or too large"), std::string::npos);
    const std::string tree = dump(root);
    EXPECT_LE(std::count(tree.begin(), tree.end(), '\n'), ZRNodeParserTarget::kMaxIncludedNodes);
    // Every file read is charged to the one budget before it is read.
    EXPECT_LE(opened, ZRNodeParserTarget::kMaxIncludedNodes + 1);
}

TEST_F(ResourceFiles, WriteFileWritesTheWholeText) {
    ZRNode root;
    root.getNode("a>b", ZRNode::Create)->getValue().setInt(3);
    ASSERT_TRUE(root.writeFile(dir / "out.zr2"));
    EXPECT_EQ(dir.read("out.zr2"), "a\n\tb 3\n");
    // Missing folders are not created; the call returns false.
    EXPECT_FALSE(root.writeFile(dir / "no/such/folder/out.zr2"));
}

} // namespace
} // namespace zr
