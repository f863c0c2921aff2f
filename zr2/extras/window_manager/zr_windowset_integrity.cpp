// The structural check of a window set: one dock container with a single
// path of layouts down to the main layout, at most one side layout on each
// side of that path, and content made of layouts, tab groups and windows.
#include "window_manager/zr_windowset.h"

#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"

#include <string>

namespace zr {

using Kind = WindowSetNodeKind;
using AutoDelete = WindowSetNodeData::AutoDelete;

namespace {

// Logs failures with the set's name in the prefix; every report returns
// false so that a check reads `return fail(...)`.
class Reporter {
public:
    // Each format starts with "[WindowSet%s%s]", which takes the separator and the name: a set
    // called main logs as "[WindowSet main]", an unnamed one as "[WindowSet]". The logger is held
    // by reference and must outlive the reporter.
    Reporter(Logger& logger, const qk::ImmutableString& name)
        : logger(logger), separator(name.empty() ? "" : " "), name(name.toString()) {}

    bool fail(const char* format) const {
        logger.logPrintf(LogLevel::Error, format, separator, name.c_str());
        return false;
    }
    // The format needs one more %s after the two of the prefix, and the next overload needs two
    // more; a mismatch would make the logger read wrong arguments.
    bool fail(const char* format, const std::string& a) const {
        logger.logPrintf(LogLevel::Error, format, separator, name.c_str(), a.c_str());
        return false;
    }
    bool fail(const char* format, const std::string& a, const std::string& b) const {
        logger.logPrintf(LogLevel::Error, format, separator, name.c_str(), a.c_str(), b.c_str());
        return false;
    }

private:
    Logger& logger;
    const char* separator;
    std::string name;
};

std::string kindText(Kind kind) { return std::string(WindowSetNodeData::kindToStr(kind)); }

std::string gravityText(Gravity gravity) {
    qk::ImmutableString out;
    EnumInfo<Gravity>::toString(gravity, out, " ");
    return out.toString();
}

// Checks everything below node, but not node itself, whose kind and settings are the caller's
// concern. Stops at the first violation, so one call logs at most one error.
bool checkContent(const WindowSetNode& node, const Reporter& report) {
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next()) {
        const WindowSetNodeData& d = c.data();
        switch (d.kind) {
        case Kind::Tabs:
            // Tab groups are stricter than layouts: their pages have to be windows, so neither
            // layouts nor further tab groups may be nested in them.
            for (WindowSetNode page = c.first(); page.isValid(); page = page.next()) {
                if (page.kind() != Kind::Window)
                    return report.fail("[WindowSet%s%s] Illegal node kind in tab container");
                if (page.childCount() != 0) return report.fail("[WindowSet%s%s] Windows cannot have children.");
            }
            break;
        case Kind::Layout:
            // Content layouts fill their space and vanish when a single child is left. readItems
            // forces the second of these settings below the main layout.
            if (d.gravity != Gravity::All) return report.fail("[WindowSet%s%s] Wrong gravity inside content layout.");
            if (d.autoDelete != AutoDelete::One) {
                return report.fail(
                    "[WindowSet%s%s] Layout node inside content layout needs to autodelete with one child.");
            }
            break;
        case Kind::Window:
            if (c.childCount() != 0)
                return report.fail("[WindowSet%s%s] Nodes of Kind::Window cannot have children.");
            break;
        // Dock containers, main layouts and container windows all end here, as they have no place
        // inside content.
        default: return report.fail("[WindowSet%s%s] Illegal node kind inside content layout.");
        }
        if (!checkContent(c, report)) return false;
    }
    return true;
}

// Checks one neighbour of the dock path. Being first or last among its siblings is what limits the
// path to one side layout per side.
bool checkSideLayout(const WindowSetNode& side, LayoutAxis axis, bool before, const Reporter& report) {
    const bool y = axis == LayoutAxis::Y;
    if ((before ? side.prev() : side.next()).isValid()) {
        return report.fail(before ? "[WindowSet%s%s] Side layout (%s) has to be first"
                                  : "[WindowSet%s%s] Side layout (%s) has to be last",
                           before ? (y ? "top" : "left") : (y ? "bottom" : "right"));
    }
    // The same values as in keepSideLayout; both have to change together. For a Y parent the
    // neighbour before the path is the top one and must have 7; for an X parent the neighbour
    // after it is the right one and must have 14.
    const Gravity expected = Gravity(before ? (y ? 7 : 13) : (y ? 11 : 14));
    const Gravity found = side.data().gravity;
    if (found != expected) {
        const char* format =
            before ? (y ? "[WindowSet%s%s] Side layout (top) has wrong gravity (%s). Should be (%s)"
                        : "[WindowSet%s%s] Side layout (left) has wrong gravity (%s). Should be (%s)")
                   : (y ? "[WindowSet%s%s] Side layout (bottom) has wrong gravity (%s). Should be (%s)"
                        : "[WindowSet%s%s] Side layout (right) has wrong gravity (%s). Should be (%s)");
        return report.fail(format, gravityText(found), gravityText(expected));
    }
    // From here on the ordinary content rules apply. The side layout itself is exempt from them,
    // as its gravity differs from All by design.
    return checkContent(side, report);
}

// Climbs from the main layout to the dock container, which is not examined itself. The main layout
// skips the tests on kind and sibling count, but its neighbours are checked like those of the
// other nodes on the path.
bool checkDockPath(const WindowSetNode& main, const WindowSetNode& dock, const Reporter& report) {
    for (WindowSetNode p = main; p.isValid() && !(p == dock); p = p.parentNode()) {
        const WindowSetNode parent = p.parentNode();
        if (!(p == main)) {
            if (p.kind() != Kind::Layout) {
                return report.fail("[WindowSet%s%s] Illegal Node Type %s. Nodes between dock container and dock "
                                   "container must be of Kind::Layout,",
                                   kindText(p.kind()));
            }
            // Counts the node together with its siblings: the path node alone, or with a side
            // layout on one or both sides.
            const uint16_t count = parent.childCount();
            if (count == 0 || count > 3) {
                return report.fail(
                    "[WindowSet%s%s] Nodes between dock container and dock container root may only have 1 to 3 "
                    "children");
            }
            // With three children the path node must be the middle one, so it needs a neighbour on
            // both sides. With two, either position is fine.
            if (count == 3 && (!p.prev().isValid() || !p.next().isValid())) {
                return report.fail(
                    "[WindowSet%s%s] Nodes between dock container and dock container root need to be in the "
                    "center");
            }
        }
        if (!parent.isValid()) break;
        // The parent's axis decides whether the neighbours are top and bottom or left and right.
        const LayoutAxis axis = parent.data().axis;
        if (const WindowSetNode s = p.prev(); s.isValid() && !checkSideLayout(s, axis, true, report)) return false;
        if (const WindowSetNode s = p.next(); s.isValid() && !checkSideLayout(s, axis, false, report)) return false;
    }
    return true;
}

} // namespace

// Applies only the content rules below node; the dock container and the path to the main layout
// are not looked at.
bool WindowSet::testIntegrityRecursive(const WindowSetNode& node, Logger& logger) const {
    return checkContent(node, Reporter(logger, name));
}

bool WindowSet::testIntegrity() const { return testIntegrity(ZRSystem::getLogger()); }

// Works from the outside in: the root, the dock container, the main layout, the root's children,
// the dock path and finally the main content. Later steps rely on earlier ones, since
// checkDockPath needs both nodes to have been found.
bool WindowSet::testIntegrity(Logger& logger) const {
    const Reporter report(logger, name);
    const WindowSetNode root = nodeAt(getRoot());
    if (root.kind() != Kind::Root) return report.fail("[WindowSet%s%s] Root is not root");
    const WindowSetNode dock = root.findOfKind(Kind::DockContainer);
    if (!dock.isValid()) return report.fail("[WindowSet%s%s] No DockContainer found");
    if (dockContainer == kNone)
        return report.fail("[WindowSet%s%s] WindowSet has a DockContainer but DockContainer not set");
    // The node found by searching and the stored handle have to agree; a handle left pointing at
    // another node is caught here, and likewise for the main layout below.
    if (dock.getHandle() != dockContainer)
        return report.fail("[WindowSet%s%s] DockContainer found != DockContainer set");
    // With one child at most, a single chain leads down from the dock container.
    if (dock.childCount() > 1) return report.fail("[WindowSet%s%s] DockContainer may only have one child");
    const WindowSetNode main = dock.findOfKind(Kind::DockContainerMain);
    if (!main.isValid()) return report.fail("[WindowSet%s%s] No DockContainerMain");
    if (dockContainerMain == kNone)
        return report.fail("[WindowSet%s%s] WindowSet has a DockContainerMain but DockContainerMain not set");
    if (main.getHandle() != dockContainerMain)
        return report.fail("[WindowSet%s%s] DockContainerMain found != DockContainerMain set");
    // Besides the one dock container, the root may hold floating windows without children and
    // container windows, whose content follows the same rules as docked content.
    for (WindowSetNode c = root.first(); c.isValid(); c = c.next()) {
        switch (c.kind()) {
        case Kind::DockContainer:
            if (!(c == dock)) return report.fail("[WindowSet%s%s] Multiple DockContainers");
            break;
        case Kind::Window:
            if (c.childCount() != 0)
                return report.fail("[WindowSet%s%s] Nodes of Kind::Window cannot have children");
            break;
        case Kind::ContainerWindow:
            if (!checkContent(c, report)) return false;
            break;
        default:
            return report.fail("[WindowSet%s%s] Illegal node type as child of root: %s", kindText(c.kind()));
        }
    }
    // This covers the side layouts; the content of the main layout itself is left for the last
    // call.
    if (!checkDockPath(main, dock, report)) return false;
    return checkContent(main, report);
}

} // namespace zr
