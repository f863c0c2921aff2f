// The "window_layout" resource form of a window set: writing, reading and
// the tidying of the dock path that reading does.
#include "window_manager/zr_window_registry.h"
#include "window_manager/zr_windowset.h"

#include "qk/string/format.h"
#include "zr/object/zr_value.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"

#include <cmath>
#include <memory>

namespace zr {

using Kind = WindowSetNodeKind;
using AutoDelete = WindowSetNodeData::AutoDelete;

namespace {

// Keys are compared as ids instead of strings. The words must match those that writeItems puts
// out, so a renamed key has to change in both places.
constexpr ZRID kKeyItem = makeZRID("item");
constexpr ZRID kKeyAxis = makeZRID("axis");
constexpr ZRID kKeyTabIndex = makeZRID("tab-index");
constexpr ZRID kKeyId = makeZRID("id");
constexpr ZRID kKeyViewport = makeZRID("viewport");
constexpr ZRID kKeyRect = makeZRID("rect");
constexpr ZRID kKeyUiState = makeZRID("ui-state");
constexpr ZRID kKeyGravity = makeZRID("gravity");
constexpr ZRID kKeyAutoDelete = makeZRID("auto-delete");

bool isFloatingKind(Kind kind) { return kind == Kind::ContainerWindow || kind == Kind::Window; }

// A value of another type yields an empty view, which callers handle like an unknown word.
std::string_view stringOf(const ZRValue& value) {
    return value.getType() == ZRValue::String ? value.stringValue().view() : std::string_view();
}

// Accepts only an array of exactly four values, in the order x, y, width, height. Anything else
// leaves the node's rectangle as it was.
void readRect(WindowSetNodeData& data, const ZRValue& value) {
    const ZRValueArray* array = value.getType() == ZRValue::Array ? value.getArray() : nullptr;
    if (array == nullptr || array->count() != 4) return;
    data.rect = {array->getValue(0)->getInt(), array->getValue(1)->getInt(), array->getValue(2)->getInt(),
                 array->getValue(3)->getInt()};
}

// Applies one property to the node. An unrecognised key is ignored, and an axis other than "x" or
// "y" leaves the present axis alone.
void readProperty(WindowSetNodeData& data, ZRID key, ZRNode& child) {
    const ZRValue& value = child.getValue();
    if (key == kKeyAxis) {
        const std::string_view text = stringOf(value);
        if (text == "x") data.axis = LayoutAxis::X;
        else if (text == "y") data.axis = LayoutAxis::Y;
    } else if (key == kKeyTabIndex) {
        data.tabIndex = value.getInt();
    } else if (key == kKeyViewport) {
        if (value.getType() == ZRValue::Int) data.viewport = value.getInt() != 0;
    } else if (key == kKeyRect) {
        readRect(data, value);
    } else if (key == kKeyUiState) {
        data.uiState = value.getAsString();
    } else if (key == kKeyGravity) {
        bool found = false;
        // The current gravity is passed as the fallback, so unknown text changes nothing and the
        // found flag need not be looked at.
        data.gravity = EnumInfo<Gravity>::fromString(value.getAsString().view(), data.gravity, found);
    } else if (key == kKeyAutoDelete) {
        // The lookup gives a position in the keyword table, not the enum value, which is why the
        // value is then read from that entry. A negative index means an unknown keyword and keeps
        // the old setting.
        const int i = EnumInfo<AutoDelete>::getIndexFromKeyword(stringOf(value));
        if (i >= 0) data.autoDelete = AutoDelete(EnumInfoDef<AutoDelete>::kInfo[i].value);
    }
}

} // namespace

// The new node is handed over to the parent; nothing here deletes it.
void WindowSet::addPropertyNode(ZRNode& parent, std::string_view key, std::string_view text) {
    ZRNode* child = ZRNode::create(key);
    child->getValue().setString(qk::ImmutableString(text));
    parent.addChild(child);
}

void WindowSet::addPropertyNodeInt(ZRNode& parent, std::string_view key, int value) {
    ZRNode* child = ZRNode::create(key);
    child->getValue().setInt(value);
    parent.addChild(child);
}

void WindowSet::addPropertyNodeDouble(ZRNode& parent, std::string_view key, double value) {
    ZRNode* child = ZRNode::create(key);
    child->getValue().setDouble(value);
    parent.addChild(child);
}

// Writes the children of source, not source itself, and descends into each. Values equal to the
// default are mostly left out to keep the text short: a layout along X gets no axis entry, one
// along Y gets "y".
void WindowSet::writeItems(const WindowSetNode& source, ZRNode& target, const WindowRegistry& registry) const {
    for (WindowSetNode c = source.first(); c.isValid(); c = c.next()) {
        const WindowSetNodeData& d = c.data();
        const std::string_view kindText = WindowSetNodeData::kindToStr(d.kind);
        // A kind without a keyword is skipped together with its subtree.
        if (kindText.empty()) continue;
        ZRNode* item = ZRNode::create("item");
        item->getValue().setString(qk::ImmutableString(kindText));
        const bool axisKind = d.kind == Kind::DockContainerMain || d.kind == Kind::ContainerWindow ||
                              d.kind == Kind::Layout;
        if (axisKind && d.axis != LayoutAxis::X) addPropertyNode(*item, "axis", "y");
        if (d.kind == Kind::Tabs) addPropertyNodeInt(*item, "tab-index", d.tabIndex);
        if (d.kind == Kind::Window) addPropertyNode(*item, "id", registry.findName(d.regId).view());
        // The tolerance absorbs rounding: 1.0000001 counts as 1 and is not written, 1.5 is.
        if (std::fabs(d.dragScale - 1.0) > 1e-6) addPropertyNodeDouble(*item, "drag-scale", d.dragScale);
        if (isFloatingKind(d.kind)) {
            if (d.viewport) addPropertyNode(*item, "viewport", "1");
            // A position is stored only where no layout decides it, that is for direct children of
            // the root and for windows with their own viewport.
            if (c.parentNode().getHandle() == getRoot() || d.viewport) {
                addPropertyNode(*item, "rect",
                                qk::formatImmutable("{} {} {} {}", d.rect.x, d.rect.y, d.rect.width,
                                                    d.rect.height)
                                    .view());
            }
            if (!d.uiState.empty()) addPropertyNode(*item, "ui-state", d.uiState.view());
        }
        target.addChild(item);
        writeItems(c, *item, registry);
    }
}

// The caller owns the returned tree; toString and saveToFile both put it into a unique_ptr. The
// root node is not an item of its own: it becomes the outer node, whose value is the set's name.
ZRNode* WindowSet::writeWindowSet(const WindowRegistry& registry) const {
    ZRNode* node = ZRNode::create("window_layout");
    node->getValue().setString(name);
    writeItems(nodeAt(getRoot()), *node, registry);
    return node;
}

// Gives an empty string when the node cannot be written.
qk::ImmutableString WindowSet::toString(const WindowRegistry& registry) const {
    std::unique_ptr<ZRNode> node(writeWindowSet(registry));
    qk::ImmutableString out;
    if (!node->writeString(out)) return {};
    return out;
}

bool WindowSet::saveToFile(std::string_view path, const WindowRegistry& registry) const {
    std::unique_ptr<ZRNode> node(writeWindowSet(registry));
    return node->writeFile(path);
}

// Fills target from source and appends a node for each nested item. False means an unknown item
// kind, a node that could not be appended or too much nesting; what was read until then stays in
// the set. insideMain is true for everything below the main layout.
bool WindowSet::readItems(const WindowSetNode& target, ZRNode& source, WindowRegistry& registry, bool insideMain,
                          int depth) {
    // Sets come from files: nesting beyond any real arrangement is refused
    // before it can exhaust the stack.
    if (depth > kMaxDepth) {
        ZRSystem::getLogger().logPrintf(LogLevel::Error, "[WindowSet%s%s] Items nested deeper than %d levels",
                                        name.empty() ? "" : " ", name.toString().c_str(), kMaxDepth);
        return false;
    }
    WindowSetNodeData& data = target.data();
    // The id is remembered and handled after the loop; if there are several, the last one counts.
    ZRNode* idNode = nullptr;
    for (ZRNode* child = source.getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (child->getName().empty()) continue;
        const ZRID key = makeZRID(child->getName());
        if (key == kKeyId) {
            idNode = child;
        } else if (key == kKeyItem) {
            bool found = false;
            // Missing text and unknown text both end up as Kind::None, which rejects the whole
            // set.
            const Kind kind = EnumInfo<Kind>::fromString(stringOf(child->getValue()), Kind::None, found);
            if (kind == Kind::None) return false;
            const WindowSetNode node = appendNode(target, kind);
            if (!node.isValid()) return false;
            // The flag is switched on at the main layout and handed down, so the layouts under it
            // at whatever depth see it.
            if (!readItems(node, *child, registry, insideMain || kind == Kind::DockContainerMain, depth + 1))
                return false;
            if (kind == Kind::DockContainer) dockContainer = node.getHandle();
            if (kind == Kind::DockContainerMain) dockContainerMain = node.getHandle();
        } else {
            readProperty(data, key, *child);
        }
    }
    if (idNode != nullptr) {
        const std::string_view text = stringOf(idNode->getValue());
        // An id that the registry does not know is added along with its text, so that writeItems
        // can look up a name for it when the set is saved again.
        data.regId = makeZRID(text);
        if (data.regId != 0 && data.kind == Kind::Window && !registry.isRegistered(data.regId))
            registry.addUnknownId(data.regId, qk::ImmutableString(text));
    }
    // Overrides whatever the text said, because checkContent accepts no other setting for layouts
    // inside the main one.
    if (insideMain && data.kind == Kind::Layout) data.autoDelete = AutoDelete::One;
    return true;
}

// Makes side the only layout on its side of the dock path. The gravity values must equal those
// that checkSideLayout expects: with a Y parent it is 7 before the path and 11 after it, with an X
// parent 13 and 14.
void WindowSet::keepSideLayout(const WindowSetNode& side, LayoutAxis parentAxis, bool before) {
    WindowSetNodeData& d = side.data();
    d.autoDelete = AutoDelete::Zero;
    const bool y = parentAxis == LayoutAxis::Y;
    d.gravity = Gravity(before ? (y ? 7 : 13) : (y ? 11 : 14));
    setAutoDelRecursive(side, AutoDelete::One);
    WindowSetNode extra = before ? side.prev() : side.next();
    while (extra.isValid()) {
        // The next sibling is fetched first because extra can no longer be followed once its
        // subtree is deleted.
        const WindowSetNode following = before ? extra.prev() : extra.next();
        deleteSubtree(extra);
        extra = following;
    }
}

// Climbs from the main layout to just below the dock container and puts each node on that path,
// and its neighbours, into the shape the integrity check asks for. With siblings A, B, C, main, D
// the nearest ones, C and D, stay as side layouts while B and A are deleted.
void WindowSet::normaliseDockPath() {
    WindowSetNode p = node(dockContainerMain);
    while (p.isValid() && p.getHandle() != dockContainer) {
        const WindowSetNode parent = p.parentNode();
        // Stops at the top of the tree when the main layout is not below the dock container; the
        // integrity check runs afterwards.
        if (!parent.isValid()) break;
        WindowSetNodeData& d = p.data();
        // The main layout must outlive its content, so it never deletes itself; the layouts
        // between it and the dock container may go once one child is left.
        d.autoDelete = p.getHandle() == dockContainerMain ? AutoDelete::Never : AutoDelete::One;
        d.gravity = Gravity::All;
        const LayoutAxis axis = parent.data().axis;
        if (const WindowSetNode before = p.prev(); before.isValid()) keepSideLayout(before, axis, true);
        if (const WindowSetNode after = p.next(); after.isValid()) keepSideLayout(after, axis, false);
        p = parent;
    }
}

// Replaces the content of the set. The result has to be checked, since on failure the set may be
// left partly filled.
bool WindowSet::readWindowSet(ZRNode& source, WindowRegistry& registry) {
    clear();
    setName(source.getValue().getAsString().view());
    if (!readItems(rootNode(), source, registry, false, 0)) return false;
    // Both handles are needed before normaliseDockPath can walk from one to the other.
    if (dockContainer == kNone || dockContainerMain == kNone) return false;
    if (dockContainer != dockContainerMain) normaliseDockPath();
    // The check comes last because reading and normalising establish part of what it demands, such
    // as gravities and single side layouts.
    return testIntegrity(ZRSystem::getLogger());
}

// If the text cannot be parsed, the set keeps its former content, because clearing it is left to
// readWindowSet. loadFromFile behaves the same way for a file it cannot read.
bool WindowSet::fromStringData(std::string_view text, WindowRegistry& registry) {
    ZRNode node;
    if (!node.readStringData(text, NodeReadFlags::None)) return false;
    return readWindowSet(node, registry);
}

bool WindowSet::loadFromFile(std::string_view path, WindowRegistry& registry) {
    ZRNode node;
    if (!node.readFile(path, NodeReadFlags::None)) return false;
    return readWindowSet(node, registry);
}

} // namespace zr
