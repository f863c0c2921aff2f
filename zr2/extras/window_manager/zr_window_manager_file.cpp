// The window layouts file: the saved sets, the last one applied and the
// live arrangement.
#include "window_manager/zr_window_manager.h"

#include "zr/file/file.h"
#include "zr/file/regular_file_read.h"
#include "zr/file/replace_file.h"
#include "zr/file/set_aside.h"
#include "zr/file/virtual_file_system.h"
#include "zr/resource/parser/zr_node.h"

#include <string>

namespace zr {

namespace {

// Written as the name of the live arrangement and compared on reading; both sides have to use the
// same text or the arrangement is not applied.
constexpr std::string_view kActiveLayout = "active_layout";

} // namespace

// The "layouts" node is written even when there are no sets, because readWindowSetsFromFile takes
// a file without it for broken. The last applied set is stored by name, and left out when its id
// no longer finds a set.
void WindowManager::writeWindowSets(ZRNode& node) const {
    node.deleteChildren();
    if (const WindowSet* last = getWindowSet(lastWindowSetId)) {
        ZRNode* lastNode = ZRNode::create("last_layout");
        lastNode->getValue().setString(last->getName());
        node.addChild(lastNode);
    }
    ZRNode* layouts = ZRNode::create("layouts");
    for (const std::unique_ptr<WindowSet>& set : windowSets) layouts->addChild(set->writeWindowSet(registry));
    node.addChild(layouts);
    WindowSet active;
    buildWindowSetFromCurrent(active, kActiveLayout, true);
    node.addChild(active.writeWindowSet(registry));
}

// The whole text is built in memory before the file is touched; false means the replacement
// failed.
bool WindowManager::writeWindowSetsToFile(std::string_view path) const {
    ZRNode node;
    writeWindowSets(node);
    qk::ImmutableString text;
    node.writeString(text);
    return replaceFile(path, text.view()).ok();
}

// Replaces the list of saved sets instead of adding to it.
void WindowManager::readWindowSets(ZRNode& node, bool applyActive) {
    windowSets.clear();
    ZRNode* layouts = node.getNode("layouts");
    if (layouts == nullptr) return;
    for (ZRNode* child = layouts->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getName() != "window_layout") continue;
        // A set that fails to read holds only what came before the fault;
        // listed, picking it would apply that half.
        auto set = std::make_unique<WindowSet>();
        if (set->readWindowSet(*child, registry)) windowSets.push_back(std::move(set));
    }
    lastWindowSetId = 0;
    if (applyActive) {
        ZRNode* first = node.getNode("window_layout");
        if (first != nullptr && first->getValue().getAsString().view() == kActiveLayout) {
            WindowSet active;
            if (active.readWindowSet(*first, registry)) applyWindowSet(active);
        }
        ZRNode* last = node.getNode("last_layout");
        // Comes after applyWindowSet, which stores the id of the live arrangement as the last one;
        // the saved name then overrides it. Hashing the name gives the same id that setName gave
        // the set.
        lastWindowSetId = last != nullptr ? makeZRID(last->getValue().getAsString().view()) : 0;
    }
    windowSetsUpdated.emit();
}

// A file that does not exist is not an error: the node stays empty, the list ends up empty and the
// result is true. False is kept for a file that exists but is too large, fails to parse or has no
// "layouts" node.
bool WindowManager::readWindowSetsFromFile(std::string_view path, bool applyActive) {
    ZRNode node;
    // A file larger than any read whole is broken too, and never read.
    const FileInfo info = VirtualFileSystem::instance().getFileInfo(path);
    const bool tooLarge = info.type == FileInfo::File && info.size > kMaxWholeFileBytes;
    const bool read = !tooLarge && node.readFile(path, NodeReadFlags::None);
    const bool broken = File::fileExists(path) && (!read || node.getNode("layouts") == nullptr);
    // Set aside before the sets are read, so a later save to the same path does not replace the
    // broken content.
    if (broken) setFileAside(path, ".bad");
    readWindowSets(node, applyActive);
    return !broken;
}

} // namespace zr
