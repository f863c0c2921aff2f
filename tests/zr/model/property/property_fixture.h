/*
 * Gives property tree tests a small target object, a set of properties bound to its accessors, and
 * a source that a recording viewer already watches. A test hands a property list and a target to
 * the source, which turns them into rows; two helpers walk those rows in pre-order, one to print
 * them as text and one to find a row by name. The property set is a static instance shared by the
 * tests, so a test that needs another list builds or copies its own. What the viewer is told lands
 * in a string log, which tests clear before the step they measure.
 */
#pragma once

#include "recording_viewer.h"
#include "support/runtime_fixture.h"
#include "zr/model/property/property_tree_item_source.h"
#include "zr/resource/property/property_array.h"
#include "zr/resource/property/property_detail.h"
#include "zr/resource/property/property_list.h"
#include "zr/resource/property/property_value_types.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace zr {
namespace test {

enum class Tone : int { Warm = 0, Cool = 1, Secret = 2 };
// Both is Top | Bottom (1 | 2 = 3) and so overlaps the single flags: with just Top set, the tests
// expect top and both to read true and bottom to have no value.
enum class Edges : int { None = 0, Top = 1, Bottom = 2, Both = 3, Inner = 4 };

} // namespace test

template <> struct EnumInfoDef<test::Tone> {
    static constexpr EnumInfoEntry kInfo[] = {{0, 0, "warm"}, {0, 1, "cool"}, {EnumInfoEntry::Hidden, 2, "secret"}};
    static constexpr bool kIsFlags = false;
    static constexpr int kUnderlying = 6;
};

template <> struct EnumInfoDef<test::Edges> {
    // The Hidden mark on inner shows up in the dumps as 0x40 on its row; the row itself stays in
    // the tree.
    static constexpr EnumInfoEntry kInfo[] = {
        {0, 0, "none"}, {0, 1, "top"}, {0, 2, "bottom"}, {0, 3, "both"}, {EnumInfoEntry::Hidden, 4, "inner"}};
    static constexpr bool kIsFlags = true;
    static constexpr int kUnderlying = 6;
};

namespace test {

// A target with one property of most kinds; FancyPanel adds one more.
class Panel : public TypedObject {
    ZR_TYPED_OBJECT(Panel, TypedObject)

public:
    void setCount(int v) { count = v; }
    int getCount() const { return count; }
    void setOn(bool v) { on = v; }
    bool getOn() const { return on; }
    void setTone(Tone v) { tone = v; }
    Tone getTone() const { return tone; }
    void setEdges(Edges v) { edges = v; }
    Edges getEdges() const { return edges; }
    void setFrame(const qk::RectT<int>& v) { frame = v; }
    const qk::RectT<int>& getFrame() const { return frame; }
    void setTitle(const qk::ImmutableString& v) { title = v; }
    const qk::ImmutableString& getTitle() const { return title; }
    void setRatio(double v) { ratio = v; }
    double getRatio() const { return ratio; }

    int count = 0;
    bool on = false;
    Tone tone = Tone::Warm;
    Edges edges = Edges::None;
    qk::RectT<int> frame;
    qk::ImmutableString title;
    double ratio = 0;
    std::vector<int> sizes;
};

class FancyPanel : public Panel {
    ZR_TYPED_OBJECT(FancyPanel, Panel)
};

inline std::vector<int>* sizesOf(Panel* p) { return &p->sizes; }
// The index must lie within the vector, since operator[] does not grow it.
inline void setSize(Panel* p, int i, const int& v) { p->sizes[size_t(i)] = v; }

// The properties, built once like every class's.
struct PanelProps {
    static PanelProps& get() {
        static PanelProps props;
        return props;
    }
    // The properties are members with initializers, so they are complete before this body sets
    // their categories and fills the lists. Edges, frame and sizes get no category and therefore
    // land in the group with the empty name.
    PanelProps() {
        count.category = qk::ImmutableString("Numbers");
        ratio.category = qk::ImmutableString("Numbers");
        on.category = qk::ImmutableString("Looks");
        tone.category = qk::ImmutableString("Looks");
        count.description = qk::ImmutableString("How many");
        for (PropertyBase* p : std::initializer_list<PropertyBase*>{&count, &on, &tone, &edges, &frame, &sizes})
            base.add(*p);
        // Copied after the base rows are in and before ratio is added, so fancy lists the same
        // properties in the same order with ratio last. The partial update tests rely on this
        // shared start.
        fancy = base;
        fancy.add(ratio);
        weight.isChild = true;
        lent.add(weight);
    }

    // A data member cannot be declared auto, so decltype repeats the call to name its type; that
    // operand is not evaluated. Both calls must stay alike.
    decltype(makeProperty("count", &Panel::setCount, &Panel::getCount, "Panel")) count =
        makeProperty("count", &Panel::setCount, &Panel::getCount, "Panel");
    decltype(makeProperty("on", &Panel::setOn, &Panel::getOn, "Panel")) on =
        makeProperty("on", &Panel::setOn, &Panel::getOn, "Panel");
    decltype(makeProperty("tone", &Panel::setTone, &Panel::getTone, "Panel")) tone =
        makeProperty("tone", &Panel::setTone, &Panel::getTone, "Panel");
    decltype(makeProperty("edges", &Panel::setEdges, &Panel::getEdges, "Panel")) edges =
        makeProperty("edges", &Panel::setEdges, &Panel::getEdges, "Panel");
    decltype(makeProperty("frame", &Panel::setFrame, &Panel::getFrame, "Panel")) frame =
        makeProperty("frame", &Panel::setFrame, &Panel::getFrame, "Panel");
    decltype(makeArrayProperty("sizes", &setSize, &sizesOf, "Panel")) sizes =
        makeArrayProperty("sizes", &setSize, &sizesOf, "Panel");
    decltype(makeProperty("ratio", &Panel::setRatio, &Panel::getRatio, "FancyPanel")) ratio =
        makeProperty("ratio", &Panel::setRatio, &Panel::getRatio, "FancyPanel");
    // Bound to the title accessors but declared for "Holder", a class Panel does not derive from.
    // That lets tests see where a property of a foreign class is grouped.
    decltype(makeProperty("title", &Panel::setTitle, &Panel::getTitle, "Holder")) weight =
        makeProperty("weight", &Panel::setTitle, &Panel::getTitle, "Holder");

    PropertyList base;
    PropertyList fancy;
    PropertyList lent;
};

// One line per row in pre-order: indentation by depth, the name, "=" and
// the value when there is one, and the flags in hex when not zero.
inline std::vector<std::string> dumpRows(ItemSource& source) {
    std::vector<std::string> out;
    const ItemIndex root = source.getRootIndex();
    for (ItemIndex i = source.getIndexFirstChild(root); i.isValid(); i = i.getNextPreOrder(false)) {
        // Rows directly below the root have depth 1 and get no indentation; depth 2 gives 2 * (2 -
        // 1) = 2 spaces.
        std::string line(size_t(2 * (source.getDepth(i) - 1)), ' ');
        line += source.getString(i, 0).view();
        const ZRValue value = source.getValue(i, 1);
        // A null value prints no "=", which keeps it apart from a value whose text is empty.
        if (value.getType() != ZRValue::Null) line += "=" + source.getString(i, 1).toString();
        if (const uint32_t flags = source.getFlags(i)) {
            // The longest text is a space, "0x" and eight digits, 11 characters plus the
            // terminator, so 16 bytes hold any 32-bit value.
            char buffer[16];
            std::snprintf(buffer, sizeof buffer, " %#x", flags);
            line += buffer;
        }
        out.push_back(line);
    }
    return out;
}

// The first row in pre-order whose name is `name`.
inline ItemIndex findRow(ItemSource& source, std::string_view name) {
    const ItemIndex root = source.getRootIndex();
    for (ItemIndex i = source.getIndexFirstChild(root); i.isValid(); i = i.getNextPreOrder(false)) {
        if (source.getString(i, 0).view() == name) return i;
    }
    // A missing name gives the invalid index, so callers check isValid() where the row may be
    // absent.
    return ItemIndex::kInvalidIndex;
}

class PropertyTreeFixture : public RuntimeFixture {
protected:
    using GroupBy = PropertyTreeItemSource::GroupBy;

    void SetUp() override {
        RuntimeFixture::SetUp();
        viewer.setSource(&source, nullptr);
        // Drops whatever attaching the viewer logged, so each test starts with an empty log.
        log.clear();
    }
    void TearDown() override {
        // The viewer lets go of the source while the runtime is still up; the base TearDown has to
        // come last.
        viewer.setSource(nullptr, nullptr);
        RuntimeFixture::TearDown();
    }
    PropertyContext contextOf(Panel& p) { return PropertyContext(static_cast<TypedObject*>(&p), nullptr, 0); }
    void show(const PropertyList& own, Panel& target, GroupBy mode, const PropertyList* lent = nullptr) {
        source.setPropertyList(&own, lent, contextOf(target), mode);
    }
    ItemIndex find(std::string_view name) { return findRow(source, name); }
    PropertyTreeNode nodeNamed(std::string_view name) { return source.nodeOf(find(name)); }

    PanelProps& props = PanelProps::get();
    PropertyTreeItemSource source;
    std::vector<std::string> log;
    // Declared after source and log, so it is destroyed before both; it holds a pointer to the
    // log.
    RecordingViewer viewer{"v", &log};
};

} // namespace test
} // namespace zr
