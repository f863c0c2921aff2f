#include "zr/resource/parser/zr_node_parser_target.h"

#include "qk/string/format.h"
#include "zr/object/zr_value.h"
#include "zr/resource/parser/parser.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/parser/zr_node_ref_tree.h"
#include "zr/runtime/logger.h"

namespace zr {

namespace {

// How deep "@file" reads are nested on this thread right now.
thread_local int fileNesting = 0;

// Depth and node count of the subtree below node, counting stops at limit.
void measureChildren(const ZRNode* node, int level, int limit, int& depth, int& count) {
    for (ZRNode* child = node->getFirstChild(); child != nullptr && count < limit; child = child->getNextSibling()) {
        ++count;
        if (level + 1 > depth) depth = level + 1;
        measureChildren(child, level + 1, limit, depth, count);
    }
}

bool isSelfOrAncestor(const ZRNode* candidate, const ZRNode* node) {
    for (; node != nullptr; node = node->getParent()) {
        if (node == candidate) return true;
    }
    return false;
}

} // namespace

ZRNodeParserTarget::ZRNodeParserTarget(ZRNode* root, std::string_view baseFile)
    : ZRNodeParserTarget(root, nullptr, baseFile, systemLogger()) {}

ZRNodeParserTarget::ZRNodeParserTarget(ZRNode* root, std::string_view baseFile, Logger& logger)
    : ZRNodeParserTarget(root, nullptr, baseFile, logger) {}

ZRNodeParserTarget::ZRNodeParserTarget(ZRNode* root, std::vector<int>* commentLines, std::string_view baseFile)
    : ZRNodeParserTarget(root, commentLines, baseFile, systemLogger()) {}

ZRNodeParserTarget::ZRNodeParserTarget(ZRNode* root, std::vector<int>* commentLines, std::string_view baseFile,
                                       Logger& logger)
    : logger(logger), commentLines(commentLines), root(root), current(root), baseFile(baseFile) {}

void ZRNodeParserTarget::onError(const ParserPosition& position, std::string_view message) {
    logger.log(LogLevel::Error, LogTextPos{position.line, -1, -1},
               qk::formatImmutable("Parse Error: {}", message));
}

void ZRNodeParserTarget::onComment(const ParserPosition& position, std::string_view) {
    if (commentLines != nullptr) commentLines->push_back(position.line);
}

void ZRNodeParserTarget::onToken(const ParserPosition& position, std::string_view name, ZRValue& value) {
    if (current == nullptr) return;
    if (name == "@include") {
        includeRef(position.line, value.getString().view());
        return;
    }
    if (name == "@file") {
        includeFile(position.line, value.getString().view());
        return;
    }
    if (name == "@if" || name == "@else") conditionsSeen = true;
    ZRNode* node = ZRNode::create(name);
    node->setPosition(position);
    node->getValue().takeOver(value);
    current->addChild(node);
}

void ZRNodeParserTarget::enter() {
    if (current != nullptr) current = current->getLastChild();
}

void ZRNodeParserTarget::leave() {
    if (current != nullptr) current = current->getParent();
}

bool ZRNodeParserTarget::admitsCopy(int line, std::string_view name, int depth, int count) {
    int room = Parser::kMaxDepth * 2 - current->getDepth();
    if (depth <= room && includedNodes + count <= kMaxIncludedNodes) {
        includedNodes += count;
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
    if (fileNesting >= kMaxFileNesting) {
        logger.log(LogLevel::Error, LogTextPos{line, -1, -1},
                   qk::formatImmutable("Referenced file '{}' nests too deep", path.view()));
        return;
    }
    ZRNode fresh;
    ++fileNesting;
    bool read = fresh.readFile(path.view(), NodeReadFlags::None, logger);
    --fileNesting;
    if (!read) {
        logger.log(LogLevel::Error, LogTextPos{line, -1, -1},
                   qk::formatImmutable("Referenced file '{}' not found", path.view()));
        return;
    }
    int depth = 0;
    int count = 0;
    measureChildren(&fresh, 0, kMaxIncludedNodes + 1, depth, count);
    if (!admitsCopy(line, name, depth, count)) return;
    while (ZRNode* child = fresh.getFirstChild())
        current->addChild(child);
}

void ZRNodeParserTarget::includeRef(int line, std::string_view name) {
    ZRNode* found = nullptr;
    if (!name.empty() && name[0] == '@') {
        ZRNode probe;
        probe.getValue().setString(qk::ImmutableString(name));
        found = ZRNodeRefTree::followNodeRef(&probe, logger);
        if (found == &probe) return;
    } else {
        found = root->getNode(name, ZRNode::ReturnNull);
        if (found == nullptr || isSelfOrAncestor(found, current)) {
            logger.log(LogLevel::Error, LogTextPos{line, -1, -1},
                       qk::formatImmutable("Include '{}' not found", name));
            return;
        }
    }
    if (isSelfOrAncestor(found, current)) return;
    int depth = 0;
    int count = 0;
    measureChildren(found, 0, kMaxIncludedNodes + 1, depth, count);
    if (!admitsCopy(line, name, depth, count)) return;
    conditionsSeen = true;
    current->cloneChildren(found, logger, false);
}

} // namespace zr
