#pragma once

#include "qk/container/data_tree.h"
#include "qk/string/immutable_string.h"
#include "zr/containers/dock/zr_dock_sub_layout.h"
#include "zr/file/zr_id.h"
#include "zr/resource/property/enum_info.h"
#include "zr/resource/property/widget_enum_keywords.h"
#include "zr/widget/widget_enums.h"
#include "zr/widget/widget_listener.h"

#include <cstdint>
#include <string_view>

namespace zr {

class Logger;
class ZRNode;
class ZRWidget;
class WindowRegistry;
class WindowSet;

enum class WindowSetNodeKind : uint8_t {
    Root = 0,
    DockContainer = 1,
    DockContainerMain = 2,
    Tabs = 3,
    ContainerWindow = 4,
    Layout = 5,
    Window = 6,
    None = 7,
};

template <> struct EnumInfoDef<WindowSetNodeKind> {
    static constexpr EnumInfoEntry kInfo[] = {
        {0, 0, "Root"},   {0, 1, "DockContainer"},   {0, 2, "DockContainerMain"}, {0, 3, "Tabs"},
        {0, 4, "ContainerWindow"}, {0, 5, "Layout"}, {0, 6, "Window"},
    };
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

// What the matcher learnt about a node; the manager and the loader read it.
namespace windowset_match {
inline constexpr uint8_t kNew = 1;
inline constexpr uint8_t kDeleted = 2;
inline constexpr uint8_t kReconstructed = 4;
inline constexpr uint8_t kSomeDescendantKept = 8;
inline constexpr uint8_t kSomeDescendantAlive = 16;
inline constexpr uint8_t kOnlyAutoDeleteLeft = 32;
} // namespace windowset_match

// The record of one node. The stored form is the "item" format of WindowSet;
// the live fields (widget down to animFlag) exist only in memory.
struct WindowSetNodeData {
    static constexpr double kUnsetExpansion = -99999.0;
    using AutoDelete = ZRDockSubLayout::AutoDelete;

    struct Rect {
        int32_t x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Rect&) const = default;
    };

    WindowSetNodeData() = default;
    WindowSetNodeData(const WindowSetNodeData& other) = default;
    WindowSetNodeData& operator=(const WindowSetNodeData& other) = default;
    // A move hands the widget reference and the state text over.
    WindowSetNodeData(WindowSetNodeData&& other) noexcept { *this = std::move(other); }
    WindowSetNodeData& operator=(WindowSetNodeData&& other) noexcept;

    static std::string_view kindToStr(WindowSetNodeKind kind);

    Rect rect;
    ZRID regId = 0;
    WindowSetNodeKind kind = WindowSetNodeKind::Window;
    Gravity gravity = Gravity::All;
    LayoutAxis axis = LayoutAxis::X;
    int32_t tabIndex = 0;
    double dragScale = 1.0;
    bool viewport = false;
    AutoDelete autoDelete = AutoDelete::Never;
    WidgetSafePtrT<ZRWidget> widget;
    double expansionX = kUnsetExpansion;
    double expansionY = kUnsetExpansion;
    double gapDragScale = 1.0;
    double animValue = 1.0;
    double animProgress = 0.0;
    int32_t parentAxis = 0;
    uint8_t animating = 0;
    uint8_t animFlag = 0;
    int32_t opIndex = -1;
    uint8_t matchFlags = 0;
    qk::ImmutableString uiState;
};

// One node of a set: the set and a handle. The default reference is invalid.
class WindowSetNode : public qk::TreeNodeOf<WindowSet, WindowSetNode> {
    using Base = qk::TreeNodeOf<WindowSet, WindowSetNode>;

public:
    using Base::Base;

    WindowSetNodeData& data() const;
    WindowSetNodeKind kind() const { return data().kind; }
    // The neighbours; invalid references when there are none.
    WindowSetNode parentNode() const;
    WindowSetNode first() const;
    WindowSetNode last() const;
    WindowSetNode next() const;
    WindowSetNode prev() const;
    uint16_t childCount() const;
    // The first node of the kind in pre-order from this one on (itself
    // included), running past its subtree to the end of the tree.
    WindowSetNode findOfKind(WindowSetNodeKind kind) const;
};

// A named arrangement of dock windows as a tree of node records. The root is
// always a Root node; the dock container and its main layout are remembered
// by handle once the tree has them.
class WindowSet : public qk::DataTreeT<WindowSet, WindowSetNodeData, WindowSetNode> {
    using Base = qk::DataTreeT<WindowSet, WindowSetNodeData, WindowSetNode>;

public:
    WindowSet();

    void clear();
    void setName(std::string_view text);
    const qk::ImmutableString& getName() const { return name; }
    ZRID getId() const { return id; }

    Handle getDockContainer() const { return dockContainer; }
    Handle getDockContainerMain() const { return dockContainerMain; }
    void setDockContainer(const WindowSetNode& node) { dockContainer = node.getHandle(); }
    void setDockContainerMain(const WindowSetNode& node) { dockContainerMain = node.getHandle(); }
    WindowSetNode dockContainerNode() { return node(dockContainer); }
    WindowSetNode dockContainerMainNode() { return node(dockContainerMain); }

    // A new node of the kind, appended as the last child of parent.
    WindowSetNode appendNode(const WindowSetNode& parent, WindowSetNodeKind kind);
    // Removes the node with its subtree.
    void deleteSubtree(const WindowSetNode& node) { deleteNode(node.getHandle()); }

    // The resource node "window_layout" holding the set (the caller owns it).
    ZRNode* writeWindowSet(const WindowRegistry& registry) const;
    qk::ImmutableString toString(const WindowRegistry& registry) const;
    bool saveToFile(std::string_view path, const WindowRegistry& registry) const;
    bool readWindowSet(ZRNode& node, WindowRegistry& registry);
    bool fromStringData(std::string_view text, WindowRegistry& registry);
    bool loadFromFile(std::string_view path, WindowRegistry& registry);

    bool testIntegrity(Logger& logger) const;
    bool testIntegrity() const;
    bool testIntegrityRecursive(const WindowSetNode& node, Logger& logger) const;

    void deleteFloatingWindows();
    void deleteOuterDockContainer();

    static WindowSetNode findNodeOfKind(const WindowSetNode& start, WindowSetNodeKind kind) {
        return start.findOfKind(kind);
    }
    static void setAutoDelRecursive(const WindowSetNode& node, WindowSetNodeData::AutoDelete mode);
    static void addPropertyNode(ZRNode& parent, std::string_view key, std::string_view text);
    static void addPropertyNodeInt(ZRNode& parent, std::string_view key, int value);
    static void addPropertyNodeDouble(ZRNode& parent, std::string_view key, double value);

    // Forgets a dock handle whose node goes away.
    void onNodeDeleted(Handle node);

private:
    void resetRoot();
    WindowSetNode nodeAt(Handle h) const { return WindowSetNode(const_cast<WindowSet*>(this), h); }
    static constexpr int kMaxDepth = 64;
    bool readItems(const WindowSetNode& target, ZRNode& source, WindowRegistry& registry, bool insideMain,
                   int depth);
    void writeItems(const WindowSetNode& source, ZRNode& target, const WindowRegistry& registry) const;
    void normaliseDockPath();
    void keepSideLayout(const WindowSetNode& side, LayoutAxis parentAxis, bool before);

    qk::ImmutableString name;
    ZRID id = 0;
    Handle dockContainer = kNone;
    Handle dockContainerMain = kNone;
};

inline WindowSetNodeData& WindowSetNode::data() const { return tree->getData(handle); }

} // namespace zr
