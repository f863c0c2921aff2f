#include "zr/resource/capture_log.h"
#include "zr/resource/parser/zr_node.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The resource texts the programs carry live in string literals of their
// sources. Written as `key "text"`, without the colon, a value keeps its
// quotes, and the user sees them: every such text is read here through the
// real parser.

namespace zr {
namespace {

namespace fs = std::filesystem;

struct Literal {
    std::string text;
    int line = 0;
};

// Decodes a plain literal's body from just after its opening quote; returns
// the position after the closing quote.
size_t decodePlain(const std::string& src, size_t at, std::string& out) {
    while (at < src.size() && src[at] != '"') {
        if (src[at] == '\\' && at + 1 < src.size()) {
            const char c = src[++at];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c == '0' ? '\0' : c;
        } else {
            out += src[at];
        }
        ++at;
    }
    return at + 1;
}

// Decodes a raw literal R"delim(...)delim" from its opening quote.
size_t decodeRaw(const std::string& src, size_t at, std::string& out) {
    const size_t open = src.find('(', at);
    if (open == std::string::npos) return src.size();
    const std::string close = ")" + src.substr(at + 1, open - at - 1) + "\"";
    const size_t end = src.find(close, open);
    if (end == std::string::npos) return src.size();
    out += src.substr(open + 1, end - open - 1);
    return end + close.size();
}

// The string literals of a source, adjacent ones joined as the compiler joins
// them. Comments and character literals are skipped.
std::vector<Literal> literalsOf(const std::string& src) {
    std::vector<Literal> out;
    bool joining = false;
    int line = 1;
    for (size_t at = 0; at < src.size();) {
        const char c = src[at];
        if (c == '\n') ++line;
        if (src.compare(at, 2, "//") == 0) {
            at = std::min(src.find('\n', at), src.size());
            continue;
        }
        if (src.compare(at, 2, "/*") == 0) {
            const size_t end = src.find("*/", at + 2);
            for (size_t i = at; i < end && i < src.size(); ++i) line += src[i] == '\n';
            at = end == std::string::npos ? src.size() : end + 2;
            continue;
        }
        if (c == '\'') {
            // A character literal, or a digit separator: either way skip to the
            // next quote on the same line.
            const size_t end = src.find_first_of("'\n", at + (src[at + 1] == '\\' ? 3 : 2));
            if (end == std::string::npos) break;
            at = src[end] == '\'' ? end + 1 : end;
            continue;
        }
        const bool raw = c == 'R' && at + 1 < src.size() && src[at + 1] == '"' &&
                         (at == 0 || !(std::isalnum(static_cast<unsigned char>(src[at - 1])) || src[at - 1] == '_'));
        if (c == '"' || raw) {
            if (!joining) out.push_back({{}, line});
            const size_t start = at;
            at = raw ? decodeRaw(src, at + 1, out.back().text) : decodePlain(src, at + 1, out.back().text);
            for (size_t i = start; i < at && i < src.size(); ++i) line += src[i] == '\n';
            joining = true;
            continue;
        }
        if (!std::isspace(static_cast<unsigned char>(c))) joining = false;
        ++at;
    }
    return out;
}

// A literal that reads as resource text: indented lines under a first word.
bool looksLikeResourceText(const std::string& text) { return text.find("\n\t") != std::string::npos; }

void collectQuoted(const ZRNode& node, std::string path, std::vector<std::string>& found) {
    for (ZRNode* child = node.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        const std::string here = path + ">" + std::string(child->getName());
        const ZRValue& value = child->getValue();
        if (value.getType() == ZRValue::String) {
            const std::string text = value.stringValue().toString();
            if (text.size() >= 2 && text.front() == '"' && text.back() == '"') found.push_back(here + " " + text);
        }
        collectQuoted(*child, here, found);
    }
}

TEST(ShippedResourceTexts, NoValueKeepsItsQuotes) {
    std::vector<std::string> faults;
    int texts = 0;
    for (const char* folder : {"zr2", "zr2-audio", "orvane"}) {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(fs::path(ZR_SOURCE_ROOT) / folder)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h" && ext != ".inc")) continue;
            std::ifstream in(entry.path());
            std::stringstream buffer;
            buffer << in.rdbuf();
            for (const Literal& literal : literalsOf(buffer.str())) {
                if (!looksLikeResourceText(literal.text)) continue;
                test::CaptureLog log;
                ZRNode root;
                if (!root.readStringData(literal.text, NodeReadFlags::None, log.logger)) continue;
                ++texts;
                std::vector<std::string> quoted;
                collectQuoted(root, "", quoted);
                for (const std::string& q : quoted)
                    faults.push_back(fs::relative(entry.path(), ZR_SOURCE_ROOT).string() + ":" +
                                     std::to_string(literal.line) + ": " + q);
            }
        }
    }
    EXPECT_GT(texts, 30) << "the sources' resource texts were found (about forty)";
    std::string list;
    for (const std::string& f : faults) list += f + "\n";
    EXPECT_TRUE(faults.empty()) << "values that keep their quotes (write `key: \"text\"`):\n" << list;
}

// The scanner itself: the forms it must see through.
TEST(ShippedResourceTexts, TheScannerReadsPlainRawAndJoinedLiterals) {
    const std::string src = "// \"not\\n\\tme\"\n"
                            "const char* a = \"Root\\n\"\n"
                            "                \"\\ttext \\\"A\\\"\\n\";\n"
                            "const char* b = R\"x(Root\n\ttitle: \"B\"\n)x\";\n"
                            "char q = '\"';\n";
    const std::vector<Literal> literals = literalsOf(src);
    ASSERT_EQ(literals.size(), 2u);
    EXPECT_EQ(literals[0].text, "Root\n\ttext \"A\"\n");
    EXPECT_EQ(literals[0].line, 2);
    EXPECT_EQ(literals[1].text, "Root\n\ttitle: \"B\"\n");
    EXPECT_EQ(literals[1].line, 4);

    std::vector<std::string> quoted;
    for (const Literal& literal : literals) {
        test::CaptureLog log;
        ZRNode root;
        ASSERT_TRUE(root.readStringData(literal.text, NodeReadFlags::None, log.logger));
        collectQuoted(root, "", quoted);
    }
    EXPECT_EQ(quoted, std::vector<std::string>{">Root>text \"A\""});
}

} // namespace
} // namespace zr
