/*
 * Turns parser events into nodes below a root. `current` is the insertion point: tokens are
 * appended to it, enter() moves it to its last child and leave() back to the parent. "@include"
 * and "@file" lines make no node of their own but bring in nodes from elsewhere, after admitsCopy
 * has checked depth and charged a node budget that nested file reads share through a thread-local
 * pointer. The look-up caches rely on the tree only growing at its end during a read.
 */
#include "zr/resource/parser/zr_node_parser_target.h"

#include "qk/string/format.h"
#include "zr/object/zr_value.h"
#include "zr/resource/parser/parser.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/parser/zr_node_ref_tree.h"
#include "zr/runtime/logger.h"
#include "zr/file/file_path.h"

#include <algorithm>
#include <unordered_map>

namespace zr {

namespace {

// The files whose "@file" reads are in progress on this thread, outermost
// first, and the node count their outermost read charges.
thread_local std::vector<FilePath> filesBeingRead;
thread_local int* sharedIncludedNodes = nullptr;

// Depth and node count of the subtree below node, counting stops at limit.
void measureChildren(const ZRNode* node, int level, int limit, int& depth, int& count) {
    for (ZRNode* child = node->getFirstChild(); child != nullptr && count < limit; child = child->getNextSibling()) {
        ++count;
        if (level + 1 > depth) depth = level + 1;
        measureChildren(child, level + 1, limit, depth, count);
    }
}

// A node counts as its own ancestor here; a null node gives false.
bool isSelfOrAncestor(const ZRNode* candidate, const ZRNode* node) {
    for (; node != nullptr; node = node->getParent()) {
        if (node == candidate) return true;
    }
    return false;
}

} // namespace

// Lookups an include makes, kept for the whole read: a text of many includes
// must not search long sibling lists or measure big subtrees again each time.
struct ZRNodeParserTarget::Lookups {
    // The first child of each name, for the children indexed so far. While a
    // text is read children are only ever appended, so an index resumes
    // after the last child it saw.
    struct ChildIndex {
        // The keys are views into the nodes' own name buffers, so an indexed node must keep its
        // name and stay alive during the read.
        std::unordered_map<std::string_view, ZRNode*> firstByName;
        // Null until a first child has been seen; the search then starts at the head of the list.
        ZRNode* lastSeen = nullptr;
    };
    struct Measure {
        int depth;
        int count;
        bool final;      // taken once the subtree could no longer change
        int generation;  // otherwise valid only until a node is added
    };
    std::unordered_map<const ZRNode*, ChildIndex> children;
    std::unordered_map<const ZRNode*, Measure> measures;
    int generation = 0;
};

ZRNodeParserTarget::ZRNodeParserTarget(ZRNode* root, std::string_view baseFile)
    : ZRNodeParserTarget(root, nullptr, baseFile, systemLogger()) {}

ZRNodeParserTarget::ZRNodeParserTarget(ZRNode* root, std::string_view baseFile, Logger& logger)
    : ZRNodeParserTarget(root, nullptr, baseFile, logger) {}

ZRNodeParserTarget::ZRNodeParserTarget(ZRNode* root, std::vector<int>* commentLines, std::string_view baseFile)
    : ZRNodeParserTarget(root, commentLines, baseFile, systemLogger()) {}

// A target built while another one reads an "@file" joins that read's budget; any other charges
// its own counter. baseFile is kept as a view, so the caller's text must outlive the target.
ZRNodeParserTarget::ZRNodeParserTarget(ZRNode* root, std::vector<int>* commentLines, std::string_view baseFile,
                                       Logger& logger)
    : logger(logger), commentLines(commentLines), root(root), current(root), baseFile(baseFile),
      includedNodes(sharedIncludedNodes != nullptr ? sharedIncludedNodes : &ownIncludedNodes),
      lookups(std::make_unique<Lookups>()) {}

// Defined here because the unique_ptr needs the complete Lookups type to delete it.
ZRNodeParserTarget::~ZRNodeParserTarget() = default;

void ZRNodeParserTarget::onError(const ParserPosition& position, std::string_view message) {
    logger.log(LogLevel::Error, LogTextPos{position.line, -1, -1},
               qk::formatImmutable("Parse Error: {}", message));
}

void ZRNodeParserTarget::onComment(const ParserPosition& position, std::string_view) {
    if (commentLines != nullptr) commentLines->push_back(position.line);
}

void ZRNodeParserTarget::onToken(const ParserPosition& position, std::string_view name, ZRValue& value) {
    // `current` is null after entering a node without children or leaving one without a parent.
    // From then on enter() and leave() keep it null, and tokens are dropped.
    if (current == nullptr) return;
    if (name == "@include") {
        includeRef(position.line, value.getString().view());
        return;
    }
    if (name == "@file") {
        includeFile(position.line, value.getString().view());
        return;
    }
    // The blocks are stored like other nodes; the flag tells the reader to resolve them once the
    // text is complete.
    if (name == "@if" || name == "@else") conditionsSeen = true;
    ZRNode* node = ZRNode::create(name);
    node->setPosition(position);
    node->getValue().takeOver(value);
    current->addChild(node);
    // Outdates each measure not marked final, since the new node may lie inside a measured
    // subtree.
    ++lookups->generation;
}

void ZRNodeParserTarget::enter() {
    if (current != nullptr) current = current->getLastChild();
}

void ZRNodeParserTarget::leave() {
    if (current != nullptr) current = current->getParent();
}

bool ZRNodeParserTarget::admitsCopy(int line, std::string_view name, int depth, int count) {
    // Depth is counted from the insertion point: with `current` at depth 3 the copy may be 2 *
    // kMaxDepth - 3 levels deep.
    int room = Parser::kMaxDepth * 2 - current->getDepth();
    // The bound is 131072 nodes. With 131000 spent, a copy of 72 just fits and one of 73 is
    // refused. A refused copy charges nothing, so a smaller one may still be admitted later.
    if (depth <= room && *includedNodes + count <= kMaxIncludedNodes) {
        *includedNodes += count;
        return true;
    }
    logger.log(LogLevel::Error, LogTextPos{line, -1, -1},
               qk::formatImmutable("Include '{}' is too deep or too large and was left out", name));
    return false;
}

void ZRNodeParserTarget::includeFile(int line, std::string_view name) {
    qk::TempBuffer path;
    path.appendPath(baseFile);
    path.appendString(name);
    // The outermost file of a read is on the list while the read lasts.
    const bool outermost = filesBeingRead.empty();
    // Listing the file being read lets an "@file" that names it be caught as a loop. Nested reads
    // find the list filled, so only the outermost call adds its base and clears the list.
    if (outermost) filesBeingRead.emplace_back(baseFile);
    readIncludedFile(line, name, path.view());
    if (outermost) filesBeingRead.clear();
}

void ZRNodeParserTarget::readIncludedFile(int line, std::string_view name, std::string_view path) {
    FilePath file(path);
    if (std::find(filesBeingRead.begin(), filesBeingRead.end(), file) != filesBeingRead.end()) {
        logger.log(LogLevel::Error, LogTextPos{line, -1, -1},
                   qk::formatImmutable("Referenced file '{}' includes itself", path));
        return;
    }
    // The list also holds the outermost file, so 16 nested files make 17 entries and the next one
    // is refused.
    if (filesBeingRead.size() > size_t(kMaxFileNesting)) {
        logger.log(LogLevel::Error, LogTextPos{line, -1, -1},
                   qk::formatImmutable("Referenced file '{}' nests too deep", path));
        return;
    }
    // Charged before reading, so that a spent budget reads no more files.
    if (!admitsCopy(line, name, 0, 1)) return;
    // The file is read into a root of its own, so a failed or refused read leaves the real tree
    // untouched. Its conditions are resolved there before the nodes move, which is why
    // conditionsSeen need not be set.
    ZRNode fresh;
    filesBeingRead.push_back(file);
    int* outerBudget = sharedIncludedNodes;
    // readFile builds its own target, which picks up this pointer in its constructor. The earlier
    // pointer is put back right after, whether or not the read succeeded.
    sharedIncludedNodes = includedNodes;
    bool read = fresh.readFile(path, NodeReadFlags::None, logger);
    sharedIncludedNodes = outerBudget;
    filesBeingRead.pop_back();
    if (!read) {
        logger.log(LogLevel::Error, LogTextPos{line, -1, -1},
                   qk::formatImmutable("Referenced file '{}' not found", path));
        return;
    }
    int depth = 0;
    int count = 0;
    // The limit is one above the budget, so an oversized tree ends the count early yet is still
    // refused.
    measureChildren(&fresh, 0, kMaxIncludedNodes + 1, depth, count);
    // Charged on top of the node paid before reading: a file of 10 plain nodes costs 11. Nodes it
    // included itself are charged again here.
    if (!admitsCopy(line, name, depth, count)) return;
    // addChild takes each node out of `fresh`, so the loop ends when it is empty and its
    // destructor has nothing left to delete.
    while (ZRNode* child = fresh.getFirstChild())
        current->addChild(child);
    ++lookups->generation;
}

void ZRNodeParserTarget::includeRef(int line, std::string_view name) {
    ZRNode* found = nullptr;
    if (!name.empty() && name[0] == '@') {
        // The probe carries the text so that followNodeRef can resolve it. It has no parent or
        // children, so only a reference naming a registered tree leads anywhere; getting the probe
        // back means there is nothing to include.
        ZRNode probe;
        probe.getValue().setString(qk::ImmutableString(name));
        found = ZRNodeRefTree::followNodeRef(&probe, logger);
        if (found == &probe) return;
    } else {
        found = findFromRoot(name);
        if (found == nullptr || isSelfOrAncestor(found, current)) {
            logger.log(LogLevel::Error, LogTextPos{line, -1, -1},
                       qk::formatImmutable("Include '{}' not found", name));
            return;
        }
    }
    // Still needed for the reference case. Copying `current` into itself would append to the very
    // list that cloneChildren is walking.
    if (isSelfOrAncestor(found, current)) return;
    int depth = 0;
    int count = 0;
    measure(found, depth, count);
    if (!admitsCopy(line, name, depth, count)) return;
    // Set without looking, as the copied subtree may hold blocks that are not resolved yet.
    conditionsSeen = true;
    // References are copied as text, so relative ones are later resolved from their new place.
    current->cloneChildren(found, logger, false);
    ++lookups->generation;
}

// Steps are cut as in ZRNode::getNode, but a path above the root ends the loop with null.
ZRNode* ZRNodeParserTarget::findFromRoot(std::string_view path) {
    ZRNode* node = root;
    while (!path.empty() && node != nullptr) {
        std::string_view rest = ZRNode::getNextNodeSeparator(path);
        std::string_view step = path.substr(0, path.size() - rest.size());
        path = rest.empty() ? rest : rest.substr(1);
        if (step == ".") continue;
        if (step == "..") {
            node = node->getParent();
            continue;
        }
        Lookups::ChildIndex& index = lookups->children[node];
        // Resumes behind the last indexed child: with three indexed and two appended since, only
        // those two are visited.
        ZRNode* next = index.lastSeen != nullptr ? index.lastSeen->getNextSibling() : node->getFirstChild();
        for (; next != nullptr; next = next->getNextSibling()) {
            // try_emplace leaves an existing entry alone, so the first of several equal names
            // wins, as in getNodeInternal.
            index.firstByName.try_emplace(next->getName(), next);
            index.lastSeen = next;
        }
        auto it = index.firstByName.find(step);
        node = it != index.firstByName.end() ? it->second : nullptr;
    }
    return node;
}

// Climbs from node as long as each step is a last child; meeting `current` on the way means later
// lines can reach it. An ancestor of `current` would give false although it grows, so callers must
// rule those out first, as includeRef does.
bool ZRNodeParserTarget::mayStillGrow(const ZRNode* node) const {
    // Lines to come add to the current node and may enter its last child,
    // then that one's last child, and so on; nothing else changes.
    for (; node != nullptr; node = node->getParent()) {
        if (node == current) return true;
        const ZRNode* parent = node->getParent();
        if (parent == nullptr || parent->getLastChild() != node) return false;
    }
    return false;
}

void ZRNodeParserTarget::measure(const ZRNode* found, int& depth, int& count) {
    auto it = lookups->measures.find(found);
    // A final measure holds for the rest of the read, any other only while no node has been added
    // since.
    if (it != lookups->measures.end() && (it->second.final || it->second.generation == lookups->generation)) {
        depth = it->second.depth;
        count = it->second.count;
        return;
    }
    depth = 0;
    count = 0;
    measureChildren(found, 0, kMaxIncludedNodes + 1, depth, count);
    lookups->measures[found] = {depth, count, !mayStillGrow(found), lookups->generation};
}

} // namespace zr
