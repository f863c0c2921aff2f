#pragma once

#include "zr/resource/parser/parser_target.h"

#include <memory>
#include <string_view>
#include <vector>

namespace zr {

class Logger;
class ZRNode;

// Builds a node tree from parser events. "@include" copies the children of a
// node named by path (or by a reference into a registered tree) into the
// current node; "@file" reads another file, relative to this one, into it.
class ZRNodeParserTarget : public ParserTarget {
public:
    // Included files nest at most this deep; deeper ones are refused.
    static constexpr int kMaxFileNesting = 16;
    // Copies made by "@include" and "@file" stop adding nodes past this many
    // per read, so that includes of includes cannot grow without bound. The
    // files a read pulls in share its budget, and each file costs one node
    // before it is read.
    static constexpr int kMaxIncludedNodes = 1 << 17;

    ZRNodeParserTarget(ZRNode* root, std::string_view baseFile);
    ZRNodeParserTarget(ZRNode* root, std::string_view baseFile, Logger& logger);
    ZRNodeParserTarget(ZRNode* root, std::vector<int>* commentLines, std::string_view baseFile);
    ZRNodeParserTarget(ZRNode* root, std::vector<int>* commentLines, std::string_view baseFile, Logger& logger);
    ~ZRNodeParserTarget() override;

    void onError(const ParserPosition& position, std::string_view message) override;
    void onComment(const ParserPosition& position, std::string_view text) override;
    void onToken(const ParserPosition& position, std::string_view name, ZRValue& value) override;
    void enter() override;
    void leave() override;

    void includeFile(int line, std::string_view name);
    void includeRef(int line, std::string_view name);
    // Whether the text (or a copy it made) may hold "@if" / "@else" blocks,
    // so that a read without any skips the walk that resolves them.
    bool mayHoldConditions() const { return conditionsSeen; }

private:
    struct Lookups;

    // False, with a message, when copying a subtree of that depth and size
    // under the current node would break a bound.
    bool admitsCopy(int line, std::string_view name, int depth, int count);
    void readIncludedFile(int line, std::string_view name, std::string_view path);
    // What root->getNode(path) finds, through an index of the children.
    ZRNode* findFromRoot(std::string_view path);
    // Depth and size of found's subtree, measured once while it cannot change.
    void measure(const ZRNode* found, int& depth, int& count);
    // Whether later lines may still add children under node.
    bool mayStillGrow(const ZRNode* node) const;

    Logger& logger;
    std::vector<int>* commentLines;
    ZRNode* root;
    ZRNode* current;
    std::string_view baseFile;
    int ownIncludedNodes = 0;
    // The outermost read's count, shared by the files it reads.
    int* includedNodes;
    bool conditionsSeen = false;
    std::unique_ptr<Lookups> lookups;
};

} // namespace zr
