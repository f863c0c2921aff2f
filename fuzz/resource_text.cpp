// Reads arbitrary bytes as resource text, then checks that writing the tree
// and reading the text again gives the same tree. The plain writer keeps no
// escapes or quotes, so the tree is first reduced to names and values that
// it can carry; everything the reader built is walked on the way.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "zr/resource/parser/parser.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/parser/zr_node_ref_tree.h"
#include "zr/runtime/logger.h"

namespace {

using zr::ZRNode;
using zr::ZRValue;

// A byte-order mark is dropped when it opens a text, so a name may not start
// with one either.
bool writable(std::string_view name) {
    if (name.empty() || name[0] == '#' || name.back() == ':' || name.starts_with("\xEF\xBB\xBF")) return false;
    for (char c : name) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}

bool writableText(std::string_view text) {
    if (!text.empty() && (text[0] == ' ' || text[0] == '\t')) return false;
    for (char c : text) {
        if (c == '\\' || c == '\r' || c == '\n' || c == '\0') return false;
    }
    return true;
}

bool isWritten(const ZRValue& value) {
    ZRValue::Type type = value.getType();
    return type == ZRValue::String || type == ZRValue::Double || type == ZRValue::Int;
}

// Renames what the writer cannot carry, drops its values, and cuts the tree
// at the depth the reader accepts. Follows every reference on the way.
void reduce(ZRNode* node, int depth, zr::Logger& logger) {
    (void)zr::ZRNodeRefTree::followNodeRef(node, logger);
    ZRNode* child = node->getFirstChild();
    while (child != nullptr) {
        ZRNode* next = child->getNextSibling();
        if (depth >= zr::Parser::kMaxDepth) {
            node->removeChild(child);
            delete child;
        } else {
            if (!writable(child->getName())) child->setName("n");
            if (isWritten(child->getValue()) && !writableText(child->getValue().getAsString().view()))
                child->getValue().setInt(int(child->getValue().getAsString().size()));
            reduce(child, depth + 1, logger);
        }
        child = next;
    }
}

bool sameValue(const ZRValue& a, const ZRValue& b) {
    if (a.getType() != b.getType()) return false;
    if (a.getType() != ZRValue::Array) return a.getAsString().view() == b.getAsString().view();
    if (a.getArray()->count() != b.getArray()->count()) return false;
    for (int i = 0; i < a.getArray()->count(); ++i) {
        if (!sameValue(*a.getArray()->getValue(i), *b.getArray()->getValue(i))) return false;
    }
    return true;
}

// The tree that reading the written form of `expected` must give.
void compare(const ZRNode& expected, const ZRNode& read) {
    if (expected.getChildCount() != read.getChildCount()) abort();
    ZRNode* e = expected.getFirstChild();
    ZRNode* r = read.getFirstChild();
    for (; e != nullptr; e = e->getNextSibling(), r = r->getNextSibling()) {
        if (e->getName() != r->getName()) abort();
        ZRValue want;
        if (isWritten(e->getValue())) want.setFromStringAuto(e->getValue().getAsString());
        if (!sameValue(want, r->getValue())) abort();
        compare(*e, *r);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // No sinks: every message is dropped.
    static zr::Logger logger(qk::ImmutableString("fuzz"), zr::LogLevel::Never);
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ZRNode tree;
    if (!tree.readStringData(text, zr::NodeReadFlags::None, logger)) return 0;

    ZRNode copy;
    (void)copy.cloneChildren(&tree, logger, true);
    (void)tree.getNode(text.substr(0, 64));

    reduce(&tree, 0, logger);
    qk::ImmutableString written;
    tree.writeString(written);
    ZRNode back;
    if (!back.readStringData(written.view(), zr::NodeReadFlags::None, logger)) abort();
    compare(tree, back);
    return 0;
}
