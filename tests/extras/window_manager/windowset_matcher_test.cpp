#include "window_manager/zr_window_registry.h"
#include "window_manager/zr_windowset_matcher.h"

#include "support/runtime_fixture.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zr {
namespace {

using Kind = WindowSetNodeKind;
namespace match = windowset_match;

// The tree in one line: kinds by letter (R D M T C L W), windows by their
// type's name, '+' new, '-' deleted, children in brackets. In full, also
// what else the matcher set: layouts with their axis ("x", "y") and
// auto-delete mode ("n" never, "z" zero, "o" one), "O" for a layout
// between the dock and the main area, 'r' reconstructed and '*' for a node
// that carries a live widget.
std::string outline(const WindowSetNode& node, const WindowRegistry& registry, bool full) {
    static const char kLetters[] = "RDMTCLW";
    static const char kModes[] = "nzo";
    const WindowSetNodeData& d = node.data();
    std::string out = d.kind == Kind::Window ? registry.findName(d.regId).toString()
                                             : std::string(1, kLetters[int(d.kind)]);
    if (full && d.kind == Kind::Layout) {
        out += d.axis == LayoutAxis::Y ? "y" : "x";
        out += kModes[int(d.autoDelete)];
        if (d.regId == makeZRID("Outer")) out += "O";
    }
    if (d.matchFlags & match::kNew) out += "+";
    if (d.matchFlags & match::kDeleted) out += "-";
    if (full && (d.matchFlags & match::kReconstructed)) out += "r";
    if (full && d.widget.get() != nullptr) out += "*";
    if (node.childCount() == 0) return out;
    out += "[";
    for (WindowSetNode c = node.first(); c.isValid(); c = c.next()) {
        if (!(c == node.first())) out += " ";
        out += outline(c, registry, full);
    }
    return out + "]";
}

std::string shape(const WindowSetNode& node, const WindowRegistry& registry) { return outline(node, registry, false); }
std::string detail(const WindowSetNode& node, const WindowRegistry& registry) { return outline(node, registry, true); }

// Tabs and layouts of windows A to F, written as resource text.
struct Sets : test::RuntimeFixture {
    void SetUp() override {
        test::RuntimeFixture::SetUp();
        for (const char* name : {"A", "B", "C", "D", "E", "F"}) registry.registerInternal(name, {}, nullptr, {});
    }
    void TearDown() override {
        widgets.clear();
        test::RuntimeFixture::TearDown();
    }

    WindowSet read(const std::string& content) {
        WindowSet set;
        EXPECT_TRUE(set.fromStringData("item DockContainer\n\titem DockContainerMain\n" + content, registry));
        return set;
    }
    // Gives every window of the set a live widget, remembered by type.
    void giveWidgets(WindowSet& set) {
        for (WindowSetNode n = set.rootNode(); n.isValid(); n = n.nextPreOrder()) {
            if (n.kind() != Kind::Window) continue;
            widgets.push_back(std::make_unique<ZRWidget>());
            n.data().widget = widgets.back().get();
            byType[n.data().regId] = widgets.back().get();
        }
    }

    WindowRegistry registry;
    std::vector<std::unique_ptr<ZRWidget>> widgets;
    std::map<ZRID, ZRWidget*> byType;
};

// "\t\titem Window\n\t\t\tid A\n" for each letter, at a depth.
std::string windows(const std::string& letters, int depth) {
    std::string out;
    const std::string tabs(size_t(depth), '\t');
    for (char c : letters) out += tabs + "item Window\n" + tabs + "\tid " + std::string(1, c) + "\n";
    return out;
}

std::string tabs(const std::string& letters) { return "\t\titem Tabs\n" + windows(letters, 3); }

std::string layout(const char* axis, const std::string& left, const std::string& right) {
    return std::string("\t\titem Layout\n\t\t\taxis ") + axis + "\n\t\t\titem Tabs\n" + windows(left, 4) +
           "\t\t\titem Tabs\n" + windows(right, 4);
}

// A set as a program builds it, every record left at its defaults: the
// layouts keep themselves (AutoDelete::Never), as the builder records the
// containers a program made. "dock", "main", "tabs", "lay" (axis x) or
// "lay:y", windows by their type's name; children in brackets.
class Built {
public:
    explicit Built(std::string_view spec) : text(spec) {
        WindowSetNode root = set.rootNode();
        children(root);
    }
    WindowSet set;

private:
    void children(WindowSetNode& parent) {
        while (at < text.size() && text[at] != ']') {
            if (text[at] == ' ') {
                ++at;
                continue;
            }
            size_t end = at;
            while (end < text.size() && text[end] != ' ' && text[end] != '[' && text[end] != ']') ++end;
            WindowSetNode n = node(parent, text.substr(at, end - at));
            at = end;
            if (at < text.size() && text[at] == '[') {
                ++at;
                children(n);
                ++at;
            }
        }
    }
    WindowSetNode node(WindowSetNode& parent, std::string_view word) {
        Kind kind = Kind::Window;
        if (word == "dock") kind = Kind::DockContainer;
        else if (word == "main") kind = Kind::DockContainerMain;
        else if (word == "tabs") kind = Kind::Tabs;
        else if (word.substr(0, 3) == "lay") kind = Kind::Layout;
        WindowSetNode n = set.appendNode(parent, kind);
        if (kind == Kind::Window) n.data().regId = makeZRID(word);
        if (word == "lay:y") n.data().axis = LayoutAxis::Y;
        if (kind == Kind::DockContainer) set.setDockContainer(n);
        if (kind == Kind::DockContainerMain) set.setDockContainerMain(n);
        return n;
    }
    std::string_view text;
    size_t at = 0;
};

TEST_F(Sets, NormalizeGivesEverySetTheSameFrame) {
    WindowSet empty;
    WindowSetMatcher::normalize(empty);
    EXPECT_EQ(shape(empty.rootNode(), registry), "R[D+[L[M+]]]");
    EXPECT_EQ(empty.dockContainerNode().first().data().regId, makeZRID("Outer"));
    EXPECT_EQ(empty.dockContainerNode().first().data().autoDelete, WindowSetNodeData::AutoDelete::One);

    WindowSet single = read(windows("A", 2));
    WindowSetMatcher::normalize(single);
    EXPECT_EQ(shape(single.rootNode(), registry), "R[D[L[M[L[A]]]]]");
}

TEST_F(Sets, CleanupDropsEmptyContainersAndMergesReinsertedWindows) {
    WindowSet set = read("\t\titem Layout\n\t\titem Layout\n" + tabs("A") + windows("BB", 2));
    const WindowSetNode main = set.dockContainerMainNode();
    main.first().data().autoDelete = WindowSetNodeData::AutoDelete::Zero;         // empty: goes
    main.first().next().data().autoDelete = WindowSetNodeData::AutoDelete::Never; // stays
    WindowSetNode b1 = main.last().prev();
    WindowSetNode b2 = main.last();
    b1.data().matchFlags = match::kDeleted;
    b2.data().matchFlags = match::kNew;
    main.first().next().next().data().autoDelete = WindowSetNodeData::AutoDelete::One; // tabs of one window
    WindowSetMatcher::cleanup(set);
    EXPECT_EQ(shape(set.rootNode(), registry), "R[D[M[L A B]]]");
}

struct MatchCase {
    const char* name;
    std::string current;
    std::string target;
    std::set<std::string> kept; // windows that surely keep their place and widget
    int created;                // windows flagged new, without reconstruction
    int removed;                // windows flagged deleted, without reconstruction
    bool axisChanges = false;   // reconstruction rebuilds the old layout, doubling its windows
};

std::string nameOf(const WindowRegistry& registry, const WindowSetNode& n) {
    return registry.findName(n.data().regId).toString();
}

TEST_F(Sets, MatchingKeepsSharedWindowsWithEverySwitchSetting) {
    const MatchCase cases[] = {
        {"same", tabs("AB"), tabs("AB"), {"A", "B"}, 0, 0},
        {"one more", tabs("AB"), tabs("ABC"), {"A", "B"}, 1, 0},
        {"one fewer", tabs("ABC"), tabs("AC"), {"A", "C"}, 0, 1},
        {"swap type", tabs("AB"), tabs("AD"), {"A"}, 1, 1},
        // A window that changes its tab group is removed and made again
        // (the manager then hands the widget over); the others stay.
        {"regrouped", layout("x", "AB", "C"), layout("y", "A", "BC"), {"A", "C"}, 1, 1, true},
        {"into tabs", layout("x", "AB", "CD"), tabs("ABCD"), {"C", "D"}, 2, 2},
        {"unrelated", tabs("AB"), tabs("EF"), {}, 2, 2},
    };
    for (int switches = 0; switches < 8; ++switches) {
        g_windowmatch_del_recon = (switches & 1) != 0;
        g_windowmatch_ins_recon = (switches & 2) != 0;
        g_windowmatch_reorder = (switches & 4) != 0;
        for (const MatchCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " switches " + std::to_string(switches));
            WindowSet current = read(c.current);
            giveWidgets(current);
            const WindowSet target = read(c.target);
            WindowSet output;
            WindowSetMatcher matcher(current, target, registry);
            matcher.computeTransform(output, false);

            std::set<std::string> kept;
            int created = 0, removed = 0;
            std::set<ZRWidget*> carried;
            for (WindowSetNode n = output.rootNode(); n.isValid(); n = n.nextPreOrder()) {
                if (n.kind() != Kind::Window) continue;
                const WindowSetNodeData& d = n.data();
                if (d.widget.get() != nullptr) {
                    EXPECT_EQ(d.widget.get(), byType[d.regId]) << nameOf(registry, n);
                    EXPECT_TRUE(carried.insert(d.widget.get()).second) << "widget used twice";
                }
                if (d.matchFlags & match::kNew) {
                    ++created;
                    EXPECT_EQ(d.widget.get(), nullptr);
                } else if (d.matchFlags & match::kDeleted) {
                    ++removed;
                } else {
                    kept.insert(nameOf(registry, n));
                }
            }
            const bool mayDouble = c.axisChanges && g_windowmatch_ins_recon;
            for (const std::string& name : c.kept) {
                if (!mayDouble) {
                    EXPECT_EQ(kept.count(name), 1u) << name << " " << shape(output.rootNode(), registry);
                }
            }
            EXPECT_EQ(carried.size(), widgets.size()) << "a live widget lost its node";
            // Reconstruction may double a kept window: its widget then stays
            // in the old place, flagged deleted, and the new place is made.
            if (g_windowmatch_del_recon || g_windowmatch_ins_recon) {
                EXPECT_EQ(created - removed, c.created - c.removed) << shape(output.rootNode(), registry);
            } else {
                EXPECT_EQ(created, c.created) << shape(output.rootNode(), registry);
                EXPECT_EQ(removed, c.removed) << shape(output.rootNode(), registry);
            }
            // The target's windows all stand in the output's live part.
            std::multiset<std::string> wanted, live;
            for (WindowSetNode n = matcher.getTarget().rootNode(); n.isValid(); n = n.nextPreOrder())
                if (n.kind() == Kind::Window) wanted.insert(nameOf(registry, n));
            for (WindowSetNode n = output.rootNode(); n.isValid(); n = n.nextPreOrder())
                if (n.kind() == Kind::Window && !(n.data().matchFlags & match::kDeleted))
                    live.insert(nameOf(registry, n));
            EXPECT_EQ(live, wanted) << shape(output.rootNode(), registry);
            widgets.clear();
            byType.clear();
        }
    }
    g_windowmatch_del_recon = g_windowmatch_ins_recon = g_windowmatch_reorder = true;
}

struct ProgramMadeCase {
    const char* name;
    const char* current;
    const char* target;
    const char* output;
};

// Sets a program made, whose layouts never delete themselves, are matched
// as stored ones are: the matcher's own examples with such sets.
TEST_F(Sets, ProgramMadeSetsAreMatched) {
    const ProgramMadeCase cases[] = {
        // The kept nodes carry the current widgets; nothing new, nothing gone.
        {"identical", "dock[main[lay[A B]]]", "dock[main[lay[A B]]]", "R[D[M[Lxn[A* B*]]]]"},
        // The new window stands in the output node of its target parent.
        {"a window more", "dock[main[lay[A B]]]", "dock[main[lay[A B C]]]", "R[D[M[Lxn[A* B* C+]]]]"},
        // The deleted one keeps its widget, in its place among the kept.
        {"a window less", "dock[main[lay[A B C]]]", "dock[main[lay[A C]]]", "R[D[M[Lxn[A* B-* C*]]]]"},
        // Normalization makes the dock nodes, flagged new in the output too.
        {"no dock container", "", "dock[main[lay[A B]]]", "R[D+[M+[Lxn+[A+ B+]]]]"},
        {"no side layouts", "dock[main[tabs[A]]]", "dock[main[tabs[A B]]]", "R[D[M[T[A* B+]]]]"},
        // A left and a right side share one wrapper of axis x ...
        {"sides left and right", "dock[main[lay[A B]]]", "dock[lay[lay[C] main[lay[A B]] lay[D]]]",
         "R[D[LxoO[Lxn+[C+] M[Lxn[A* B*]] Lxn+[D+]]]]"},
        // ... and a third side on the top starts one of axis y around it.
        {"and a side on top", "dock[main[lay[A B]]]", "dock[lay:y[lay[E] lay[lay[C] main[lay[A B]] lay[D]]]]",
         "R[D[LyoO[Lxn+[E+] LxoO[Lxn+[C+] M[Lxn[A* B*]] Lxn+[D+]]]]]"},
    };
    for (const ProgramMadeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Built current(c.current);
        Built target(c.target);
        giveWidgets(current.set);
        for (WindowSetNode n = current.set.rootNode(); n.isValid(); n = n.nextPreOrder())
            if (n.kind() == Kind::Window) n.data().expansionX = 120 + double(n.data().regId % 7);
        WindowSet output;
        WindowSetMatcher matcher(current.set, target.set, registry);
        ASSERT_TRUE(matcher.isAccepted());
        const double distance = matcher.computeTransform(output, false);
        EXPECT_EQ(detail(output.rootNode(), registry), c.output);
        if (std::string_view(c.current) == c.target) {
            EXPECT_DOUBLE_EQ(distance, 0);
            for (const TedOperation& op : matcher.getOperations()) EXPECT_EQ(op.kind, TedOperationKind::Match);
        } else {
            EXPECT_GE(distance, 0);
        }
        for (WindowSetNode n = output.rootNode(); n.isValid(); n = n.nextPreOrder()) {
            if (n.kind() != Kind::Window) continue;
            const WindowSetNodeData& d = n.data();
            const double expansion = (d.matchFlags & match::kNew) ? WindowSetNodeData::kUnsetExpansion
                                                                  : 120 + double(d.regId % 7);
            EXPECT_EQ(d.expansionX, expansion) << nameOf(registry, n) << " keeps the current expansion, a new one none";
        }
        widgets.clear();
        byType.clear();
    }
}

// A container of the current set that the script takes apart comes back as
// a whole around its most valuable kept window, for layouts a program made
// as for stored ones; with the switches off the output is the script's.
TEST_F(Sets, ProgramMadeContainersAreReconstructed) {
    struct Case {
        const char* name;
        const char* current;
        const char* target;
        const char* reconstructed;
        const char* scriptOnly;
    };
    const Case cases[] = {
        // B weighs more than A: the old layout comes back around B and is
        // no longer deleted; A leaves a deleted copy with its widget in it
        // and is made anew in its new place.
        {"a deleted layout of two kept windows", "dock[main[lay[lay:y[A B] C]]]", "dock[main[lay[A B C]]]",
         "R[D[M[Lxn[A+r Lynr[A-r* B*] C*]]]]", "R[D[M[Lxn[A* B* Lyn- C*]]]]"},
        // Its one child is matched: nothing to rebuild.
        {"a deleted layout of one kept window", "dock[main[lay[lay:y[A] B]]]", "dock[main[lay[A B]]]",
         "R[D[M[Lxn[A* Lxn- B*]]]]", "R[D[M[Lxn[A* Lxn- B*]]]]"},
        // No window to keep: the deleted windows go back under it.
        {"a deleted layout of deleted windows", "dock[main[lay[lay:y[D E] A]]]", "dock[main[lay[A]]]",
         "R[D[M[Lxo[Lyn-r[D-r* E-r*] A*]]]]", "R[D[M[Lxo[D-* E-* Lyn- A*]]]]"},
        // A kept layout left with one child keeps its old axis.
        {"a kept layout left with one window", "dock[main[lay[lay:y[A B] C]]]", "dock[main[lay[lay[A] C]]]",
         "R[D[M[Lxn[Lyn[A* B-*] C*]]]]", "R[D[M[Lxn[Lyn[A* B-*] C*]]]]"},
    };
    for (const Case& c : cases) {
        for (bool on : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (on ? "" : ", switches off"));
            g_windowmatch_del_recon = g_windowmatch_ins_recon = g_windowmatch_reorder = on;
            Built current(c.current);
            Built target(c.target);
            giveWidgets(current.set);
            WindowSet output;
            WindowSetMatcher matcher(current.set, target.set, registry);
            EXPECT_GT(matcher.computeTransform(output, false), 0);
            EXPECT_EQ(detail(output.rootNode(), registry), on ? c.reconstructed : c.scriptOnly);
            widgets.clear();
            byType.clear();
        }
    }
    g_windowmatch_del_recon = g_windowmatch_ins_recon = g_windowmatch_reorder = true;
}

// keepEmpty leaves the auto-delete layouts that cleanup would take out
// (here the one normalization put around a tab group).
TEST_F(Sets, KeepEmptyLeavesTheLayoutsCleanupWouldTakeOut) {
    Built current("dock[main[tabs[A B]]]");
    giveWidgets(current.set);
    for (bool keepEmpty : {true, false}) {
        SCOPED_TRACE(keepEmpty);
        WindowSet output;
        WindowSetMatcher matcher(current.set, current.set, registry);
        EXPECT_DOUBLE_EQ(matcher.computeTransform(output, keepEmpty), 0);
        EXPECT_EQ(detail(output.rootNode(), registry), keepEmpty ? "R[D[M[Lxo[T[A* B*]]]]]" : "R[D[M[T[A* B*]]]]");
    }
}

TEST_F(Sets, IdenticalSetsMatchEveryNode) {
    WindowSet current = read(layout("y", "AB", "C"));
    giveWidgets(current);
    WindowSet output;
    WindowSetMatcher matcher(current, current, registry);
    EXPECT_DOUBLE_EQ(matcher.computeTransform(output, false), 0);
    for (const TedOperation& op : matcher.getOperations()) EXPECT_EQ(op.kind, TedOperationKind::Match);
    EXPECT_EQ(shape(output.rootNode(), registry), "R[D[M[L[T[A B] T[C]]]]]");
}

TEST_F(Sets, SideLayoutsGoIntoOuterWrappers) {
    WindowSet current = read(tabs("A"));
    const std::string sides = "item DockContainer\n"
                              "\titem Layout\n"
                              "\t\titem Layout\n" +
                              windows("B", 3) +
                              "\t\titem DockContainerMain\n" + tabs("A").substr(0) /* inside main */ +
                              "\t\titem Layout\n" + windows("C", 3);
    WindowSet target;
    ASSERT_TRUE(target.fromStringData(sides, registry)) << sides;
    WindowSet output;
    WindowSetMatcher matcher(current, target, registry);
    matcher.computeTransform(output, false);
    const WindowSetNode wrapper = output.dockContainerMainNode().parentNode();
    ASSERT_EQ(wrapper.kind(), Kind::Layout);
    EXPECT_EQ(wrapper.data().regId, makeZRID("Outer"));
    EXPECT_EQ(wrapper.childCount(), 3);
    EXPECT_EQ(wrapper.first().next(), output.dockContainerMainNode());
}

} // namespace
} // namespace zr

namespace zr {
namespace {

TEST_F(Sets, ReorderingPutsTheLighterRunFirst) {
    WindowSet set = read(tabs("ABC"));
    WindowSetNode t = set.dockContainerMainNode().first();
    t.first().data().matchFlags = match::kDeleted;
    t.first().next().data().matchFlags = match::kDeleted;
    t.last().data().matchFlags = match::kNew;
    WindowSetMatcher matcher(registry);
    g_windowmatch_reorder = true;
    matcher.reorderWindowSet(set);
    EXPECT_EQ(shape(t, registry), "T[C+ A- B-]");
    matcher.reorderWindowSet(set); // the new run is lighter now: nothing moves
    EXPECT_EQ(shape(t, registry), "T[C+ A- B-]");
}

TEST_F(Sets, MissingDockNodesAreMadeAsNew) {
    WindowSet bare;
    WindowSet target = read(tabs("A"));
    WindowSet output;
    WindowSetMatcher matcher(bare, target, registry);
    matcher.computeTransform(output, true);
    EXPECT_TRUE(output.dockContainerNode().data().matchFlags & match::kNew);
    EXPECT_TRUE(output.dockContainerMainNode().data().matchFlags & match::kNew);
    const WindowSetNode window = WindowSet::findNodeOfKind(output.rootNode(), Kind::Window);
    ASSERT_TRUE(window.isValid());
    EXPECT_TRUE(window.data().matchFlags & match::kNew);
    EXPECT_EQ(window.data().widget.get(), nullptr);
    EXPECT_EQ(window.data().expansionX, WindowSetNodeData::kUnsetExpansion);
}

// A set read only in part that still holds its dock container and main
// area (the fault came after them) is matched with what it holds.
TEST_F(Sets, AHalfReadSetThatHoldsItsDockIsMatched) {
    WindowSet half;
    EXPECT_FALSE(half.fromStringData("item DockContainer\n\titem DockContainerMain\n\t\titem Tabs\n" + windows("A", 3) +
                                         "item Unknown\n",
                                     registry));
    WindowSet current = read(tabs("AB"));
    giveWidgets(current);
    WindowSet output;
    WindowSetMatcher matcher(current, half, registry);
    ASSERT_TRUE(matcher.isAccepted());
    EXPECT_GT(matcher.computeTransform(output, false), 0);
    EXPECT_EQ(detail(output.rootNode(), registry), "R[D[M[T[A* B-*]]]]");
}

// Sets that read only in part, or not as a whole, keep what came before
// the fault; matching one would edit through nodes that are not there.
TEST_F(Sets, SetsThatDoNotHoldTogetherAreRefusedEitherWay) {
    const struct {
        const char* name;
        const char* text;
    } broken[] = {
        {"main area alone", "item DockContainerMain\n"},
        {"main area outside the dock", "item Layout\n\titem DockContainerMain\nitem DockContainer\n"},
        {"two docks", "item DockContainer\n\titem DockContainerMain\nitem DockContainer\n"},
        {"tab with a window inside", "item DockContainer\n\titem DockContainerMain\n\t\titem Tabs\n"
                                     "\t\t\titem Window\n\t\t\t\tid A\n\t\t\t\titem Window\n\t\t\t\t\tid B\n"},
        {"floating window with children", "item DockContainer\n\titem DockContainerMain\nitem Window\n"
                                          "\tid A\n\titem Window\n\t\tid B\n"},
        {"a root inside the main area", "item DockContainer\n\titem DockContainerMain\n\t\titem Root\n"
                                        "\t\t\titem Window\n\t\t\t\tid A\n"},
    };
    WindowSet sound = read(tabs("AB"));
    giveWidgets(sound);
    for (const auto& c : broken) {
        SCOPED_TRACE(c.name);
        WindowSet half;
        EXPECT_FALSE(half.fromStringData(c.text, registry));
        for (bool halfIsTarget : {true, false}) {
            WindowSetMatcher matcher(halfIsTarget ? sound : half, halfIsTarget ? half : sound, registry);
            EXPECT_FALSE(matcher.isAccepted());
            WindowSet output;
            EXPECT_EQ(matcher.computeTransform(output, false), -1);
            EXPECT_EQ(output.rootNode().childCount(), 0);
        }
        EXPECT_FALSE(WindowSetMatcher::accepts(half));
    }
    // What tidying and normalization mend is not refused: an empty layout
    // in a tab group goes, a set without dock nodes gets them. The live
    // widgets of the sets tested stay alive.
    WindowSet emptyLayout;
    EXPECT_FALSE(emptyLayout.fromStringData(
        "item DockContainer\n\titem DockContainerMain\n\t\titem Tabs\n\t\t\titem Layout\n", registry));
    EXPECT_TRUE(WindowSetMatcher::accepts(emptyLayout));
    WindowSet bare;
    EXPECT_TRUE(WindowSetMatcher::accepts(bare));
    EXPECT_TRUE(WindowSetMatcher::accepts(sound));
    EXPECT_TRUE(WindowSetMatcher(bare, sound, registry).isAccepted());
    for (const auto& widget : widgets) EXPECT_FALSE(widget->isDying());
}

} // namespace
} // namespace zr
