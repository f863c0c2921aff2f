/*
 * Implements the nodes of a resource tree: who owns names and children, how text is read into a
 * tree and written back, and how values are looked up by path. Both readers feed parser events to
 * a ZRNodeParserTarget that builds below this node, then let ZRNodeRefTree replace condition
 * blocks by their contents. The typed getters go through findValue, which walks the path with
 * getNode and then follows a reference held in the value. Children sit in an intrusive list and
 * are owned by their parent, so a node is taken out of one parent before it enters another.
 */
#include "zr/resource/parser/zr_node.h"

#include "qk/string/format.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/resource/language/language.h"
#include "zr/resource/parser/parser.h"
#include "zr/resource/parser/parser_stream.h"
#include "zr/resource/parser/resource_id.h"
#include "zr/resource/parser/zr_node_parser_target.h"
#include "zr/resource/parser/zr_node_ref_tree.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"

#include <cstdlib>
#include <cstring>

namespace zr {

Logger& systemLogger() { return ZRSystem::getLogger(); }

// The name comes from malloc in setName, so it goes back through free rather than delete. Code
// here unlinks a node from its parent before deleting it.
ZRNode::~ZRNode() {
    deleteChildren();
    std::free(name);
}

ZRNode* ZRNode::create(std::string_view text) {
    auto* node = new ZRNode();
    node->setName(text);
    return node;
}

// The old buffer is freed before the copy, so text must not view this node's own name. If the
// allocation fails the node is left unnamed with length 0, which getName reports as an empty view.
void ZRNode::setName(std::string_view text) {
    std::free(name);
    name = static_cast<char*>(std::malloc(text.size() + 1));
    nameLength = name != nullptr ? text.size() : 0;
    if (name == nullptr) return;
    std::memcpy(name, text.data(), text.size());
    name[text.size()] = 0;
}

void ZRNode::clear() {
    std::free(name);
    name = nullptr;
    nameLength = 0;
    deleteChildren();
}

// Each child is unlinked before it is deleted, so the head moves on and the loop ends.
// Grandchildren go through the child's destructor, which makes the recursion as deep as the tree.
void ZRNode::deleteChildren() {
    while (ZRNode* child = getFirstChild()) {
        children.remove(child);
        delete child;
    }
}

// Counts the parents above: 0 for a root, 1 for its children.
int ZRNode::getDepth() const {
    int depth = 0;
    for (ZRNode* up = parent; up != nullptr; up = up->parent)
        ++depth;
    return depth;
}

// The list links are part of the node, so it can be in one list at a time and must leave the old
// one first. Adding a node that is already a child here moves it to the end.
void ZRNode::addChild(ZRNode* child) {
    if (child->parent != nullptr) child->parent->removeChild(child);
    children.addLast(child);
    child->parent = this;
}

// The child is unlinked first, so `before` must be a different node that stays in this list.
void ZRNode::insertChildBefore(ZRNode* child, ZRNode* before) {
    if (child->parent != nullptr) child->parent->removeChild(child);
    children.addBefore(child, before);
    child->parent = this;
}

// The caller must pass a child of this very node, and owns it afterwards.
void ZRNode::removeChild(ZRNode* child) {
    children.remove(child);
    child->parent = nullptr;
}

// Reading and writing.

bool ZRNode::readFile(std::string_view path, NodeReadFlags flags, Logger& logger) {
    // Clearing comes before the file is opened, so a failed read without Append still leaves the
    // node without name and children.
    if (flags != NodeReadFlags::Append) clear();
    ZRNodeParserTarget builder(this, path, logger);
    FileParserStream stream;
    if (!stream.read(path, &builder)) return false;
    // With Append the node may hold older blocks that this builder never saw, so its flag alone
    // cannot rule out the walk.
    if (flags == NodeReadFlags::Append || builder.mayHoldConditions())
        ZRNodeRefTree::resolveConditions(this, logger);
    return true;
}

bool ZRNode::readStringData(std::string_view text, NodeReadFlags flags, Logger& logger) {
    if (flags != NodeReadFlags::Append) clear();
    ZRNodeParserTarget builder(this, "{data}", logger);
    DataParserStream stream(text);
    Parser parser;
    // The builder adds straight to this node, so after a parse error the nodes made so far stay,
    // with their condition blocks unresolved.
    if (parser.read(&stream, &builder) != 0) return false;
    if (flags == NodeReadFlags::Append || builder.mayHoldConditions())
        ZRNodeRefTree::resolveConditions(this, logger);
    return true;
}

// Writes depth first, one tab per level. A child "a" with the number 1 that holds "b" with the
// text x gives "a 1", then a tab and "b x".
void write_node_recursive(const ZRNode* node, qk::TempBuffer& out, int depth, std::string_view lineBreak) {
    for (ZRNode* child = node->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        for (int i = 0; i < depth; ++i)
            out.append("\t", 1);
        out.appendString(child->getName());
        const ZRValue& value = child->getValue();
        ZRValue::Type type = value.getType();
        if (type == ZRValue::String || type == ZRValue::Double || type == ZRValue::Int) {
            out.append(" ", 1);
            out.appendString(value.getAsString().view());
        }
        out.appendString(lineBreak);
        write_node_recursive(child, out, depth + 1, lineBreak);
    }
}

bool ZRNode::writeFile(std::string_view path, std::string_view lineBreak) const {
    File file;
    if (!file.openWrite(FilePath(path))) return false;
    qk::TempBuffer text;
    write_node_recursive(this, text, 0, lineBreak);
    file.write(text.view());
    return true;
}

bool ZRNode::writeString(qk::ImmutableString& out, std::string_view lineBreak) const {
    qk::TempBuffer text;
    write_node_recursive(this, text, 0, lineBreak);
    out.assignFromView(text.view());
    return true;
}

// Lookup.

ZRNode* ZRNode::getNodeInternal(std::string_view childName) const {
    for (ZRNode* child = getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getName() == childName) return child;
    }
    return nullptr;
}

// "a>b>c" gives ">b>c" and "c" gives the empty view. The separator stays in the result so that
// callers get the step's length by subtracting the two sizes.
std::string_view ZRNode::getNextNodeSeparator(std::string_view path) {
    size_t at = path.find('>');
    return at == std::string_view::npos ? path.substr(path.size()) : path.substr(at);
}

// The empty path gives this node. "a>..>b" goes to child a, back here, then to child b. Climbing
// above the root gives null even with Create, because only named steps can be made.
ZRNode* ZRNode::getNode(std::string_view path, MissPolicy policy) {
    ZRNode* node = this;
    while (!path.empty()) {
        std::string_view rest = getNextNodeSeparator(path);
        std::string_view step = path.substr(0, path.size() - rest.size());
        // Skips the '>' itself. A trailing one leaves an empty path, so "a>" ends at a.
        path = rest.empty() ? rest : rest.substr(1);
        if (step == ".") continue;
        if (step == "..") {
            node = node->parent;
            if (node == nullptr) return nullptr;
            continue;
        }
        ZRNode* child = node->getNodeInternal(step);
        if (child == nullptr) {
            if (policy != Create) return nullptr;
            child = create(step);
            node->addChild(child);
        }
        node = child;
    }
    return node;
}

ZRNode* ZRNode::getNodeFollowRef(std::string_view path, MissPolicy policy) {
    return getNodeFollowRef(path, systemLogger(), policy);
}

// Create applies to the path alone: a missing reference target is never made. Following a
// reference gives some node even when it fails, so null means that the path itself was missed.
ZRNode* ZRNode::getNodeFollowRef(std::string_view path, Logger& logger, MissPolicy policy) {
    ZRNode* node = getNode(path, policy);
    return node != nullptr ? ZRNodeRefTree::followNodeRef(node, logger) : nullptr;
}

ZRValue& ZRNode::getValueFollowRef(Logger& logger) { return ZRNodeRefTree::followNodeRef(this, logger)->value; }

// The result points into the tree and lives no longer than its node. A node without value still
// gives a pointer, which is what separates the plain getters from the optional ones.
ZRValue* ZRNode::findValue(std::string_view path, Logger& logger) {
    ZRNode* node = getNodeFollowRef(path, logger, ReturnNull);
    return node != nullptr ? &node->value : nullptr;
}

namespace {

// The value read by `read`, or the fallback when there is no node.
template <class T, class Read> T readOr(ZRValue* found, T fallback, Read read) {
    return found != nullptr ? T(read(*found)) : fallback;
}

// The same for the optional getters, for which a node without value counts
// as missing too.
template <class T, class Read> std::optional<T> readOptional(ZRValue* found, std::optional<T> fallback, Read read) {
    return found != nullptr && !found->isNull() ? std::optional<T>(read(*found)) : fallback;
}

} // namespace

// The fallback stands for a missing node only; a node that exists without a value goes through
// getInt.
int ZRNode::getValueInt(std::string_view path, int fallback, Logger& logger) {
    return readOr(findValue(path, logger), fallback, [](ZRValue& v) { return v.getInt(); });
}

std::optional<int> ZRNode::getOptValueInt(std::string_view path, std::optional<int> fallback, Logger& logger) {
    return readOptional(findValue(path, logger), fallback, [](ZRValue& v) { return v.getInt(); });
}

bool ZRNode::getValueBool(std::string_view path, bool fallback, Logger& logger) {
    return readOr(findValue(path, logger), fallback, [](ZRValue& v) { return v.getBool(); });
}

float ZRNode::getValueFloat(std::string_view path, float fallback, Logger& logger) {
    return readOr(findValue(path, logger), fallback, [](ZRValue& v) { return v.getFloat(); });
}

std::optional<float> ZRNode::getOptValueFloat(std::string_view path, std::optional<float> fallback, Logger& logger) {
    return readOptional(findValue(path, logger), fallback, [](ZRValue& v) { return v.getFloat(); });
}

double ZRNode::getValueDouble(std::string_view path, double fallback, Logger& logger) {
    return readOr(findValue(path, logger), fallback, [](ZRValue& v) { return v.getDouble(); });
}

std::optional<double> ZRNode::getOptValueDouble(std::string_view path, std::optional<double> fallback,
                                                Logger& logger) {
    return readOptional(findValue(path, logger), fallback, [](ZRValue& v) { return v.getDouble(); });
}

// Hashes the text as stored, with no language look-up, while the fallback is already an id.
ZRID ZRNode::getValueId(std::string_view path, ZRID fallback, Logger& logger) {
    return readOr(findValue(path, logger), fallback, [](ZRValue& v) { return resourceId(v.getString().view()); });
}

qk::ImmutableString ZRNode::getValueString(std::string_view path, const qk::ImmutableString& fallback,
                                           Logger& logger) {
    ZRValue* found = findValue(path, logger);
    if (found == nullptr) return fallback;
    // Noted before getString is called, so the test below goes by the type the value had in the
    // tree.
    bool wasText = found->getType() == ZRValue::String;
    qk::ImmutableString text = found->getString();
    // "@title" is looked up under the id of "title". Text such as "@ui>title" that is still here
    // is a reference that could not be followed, and is returned unchanged.
    if (wasText && text.starts_with("@") && !text.contains('>'))
        return Language::instance().getString(resourceId(text.view().substr(1)));
    return text;
}

qk::ImmutableString ZRNode::getValueStringRaw(std::string_view path, const qk::ImmutableString& fallback,
                                              Logger& logger) {
    // In getNode the empty path means the node itself, so getValueString would read this node's
    // own value here.
    if (path.empty()) return fallback;
    ZRValue* found = findValue(path, logger);
    return found != nullptr ? found->getString() : fallback;
}

// Diagnostics.

void ZRNode::logNodeToken(Logger& logger, LogLevel level, const qk::ImmutableString& text) const {
    // The second figure is the distance from the start of the line: a name at offset 123 in a line
    // starting at 120 gives 3.
    logger.log(level, LogTextPos{position.line, position.nameOffset - position.lineOffset, position.nameOffset},
               text);
}

void ZRNode::logNodeValue(Logger& logger, LogLevel level, const qk::ImmutableString& text) const {
    logger.log(level, LogTextPos{position.line, position.valueOffset - position.lineOffset, position.valueOffset},
               text);
}

// Copying.

bool ZRNode::cloneChildren(ZRNode* source, Logger& logger, bool followRefs) {
    if (source->cloning) {
        qk::ImmutableString valueText = source->value.getAsString();
        logNodeToken(logger, LogLevel::Error,
                     qk::formatImmutable("ZRNode::cloneChildren: Reference loop detected. Node: '{}' - '{}'",
                                         source->getName(), valueText.view()));
        return false;
    }
    // Marks source while its children are copied, so that a deeper call can see it is going round.
    // The loop leaves by break, never by return, so the mark is cleared on each way out.
    source->cloning = true;
    bool complete = true;
    for (ZRNode* child = source->getFirstChild(); child != nullptr && complete; child = child->getNextSibling()) {
        // Followed even when followRefs is false, so a child that refers to a node now being
        // copied stops the copy in both modes.
        ZRNode* origin = ZRNodeRefTree::followNodeRef(child, logger);
        if (origin->cloning) {
            complete = false;
            break;
        }
        ZRNode* copy = create(child->getName());
        // The copy is filled before it is attached, so a failure below deletes just this
        // unfinished branch and leaves the finished siblings in place.
        if (!copy->cloneChildren(followRefs ? origin : child, logger, followRefs)) {
            delete copy;
            complete = false;
            break;
        }
        addChild(copy);
        copy->value.copy(followRefs ? origin->value : child->value);
        // The position stays that of the child even when name-mates of its reference supplied the
        // value, so messages point to the line that was copied.
        copy->position = child->position;
    }
    source->cloning = false;
    return complete;
}

} // namespace zr
