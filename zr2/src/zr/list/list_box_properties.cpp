/*
 * Connects the settings of list boxes, rows and columns to resource nodes and to property tables.
 * Each staticTypeProperties builds its table once, starting from a copy of the base class's table.
 * Each onInflate reads the same keys straight from a node, calls the ordinary setters and hands
 * over to its base class. Columns are a special case: the table edits the records in place, while
 * inflating goes through setColumnParams, which marks the layout dirty. A key added to one route
 * has to be added to the other as well.
 */
#include "zr/layout/layout_inflate.h"
#include "zr/layout/layout_properties.h"
#include "zr/list/zr_list_box.h"
#include "zr/list/zr_list_row.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_array.h"
#include "zr/widget/inflate_info.h"

#include <vector>

namespace zr {

// The settings of a column that a "columns" element shows.
template <> struct RegisterTypeT<ListColumn> {
    // A column is shown through the sub-properties that registerProperties attaches, not as one
    // plain value.
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
};

namespace {

// Plain functions over a column record, in the form makeSubProperty takes. They change just the
// record: setHidden here skips the invalidation that ZRListBoxBase::setColumnVisible does.
struct ColumnAccess {
    static void setName(ListColumn& c, const qk::ImmutableString& name) { c.setName(name); }
    static qk::ImmutableString getName(const ListColumn& c) { return c.getName(); }
    static void setExpand(ListColumn& c, bool on) { c.setExpand(on); }
    static bool getExpand(const ListColumn& c) { return c.getExpand(); }
    static void setHidden(ListColumn& c, bool on) { c.setHidden(on); }
    static bool getHidden(const ListColumn& c) { return c.getHidden(); }
    static void setNoTextSelect(ListColumn& c, bool on) { c.setNoTextSelect(on); }
    static bool getNoTextSelect(const ListColumn& c) { return c.getNoTextSelect(); }
};

// The column vector in place: writing an element copies the whole column
// and, like the sub-properties, leaves the layout to the next change that
// marks the columns dirty.
std::vector<ListColumn>* columnsOf(ZRListBoxBase* box) {
    return &box->getColumnVector();
}
void setColumn(ZRListBoxBase* box, int index, const ListColumn& column) {
    std::vector<ListColumn>& v = box->getColumnVector();
    // An index outside the vector is ignored rather than growing it. The copy replaces measured
    // sizes and the gap scale too, not only the settings shown.
    if (index >= 0 && index < int(v.size())) v[size_t(index)] = column;
}

// The row's cell settings, lent to its children.
struct SetGetColumnExclude {
    // The flag is kept by the row, not by the cell, so the access goes through the parent. Under a
    // parent that is not a list row the write is dropped and get reports false.
    static void set(ZRWidget* child, bool on) {
        if (auto* row = typedCast<ZRListRow>(child->getParent())) row->setExcludeFromColumnLayout(child, on);
    }
    static bool get(ZRWidget* child) {
        auto* row = typedCast<ZRListRow>(child->getParent());
        return row != nullptr && row->getExcludeFromColumnLayout(child);
    }
};

struct SetGetColumnSpan {
    static void set(ZRWidget* child, int span) {
        if (auto* row = typedCast<ZRListRow>(child->getParent())) row->setChildColumnSpan(child, span);
    }
    static int get(ZRWidget* child) {
        auto* row = typedCast<ZRListRow>(child->getParent());
        // Outside a list row a child counts as spanning one column.
        return row != nullptr ? row->getChildColumnSpan(child) : 1;
    }
};

// A member widget that a resource block of its name configures.
template <class Owner, class Part> class MemberPart : public InflateTargetBase {
public:
    MemberPart(std::string_view name, Part& (Owner::*get)())
        : InflateTargetBase(name, name, {}, {}, false), get(get) {}
    // Returns the address of a widget that lives inside its owner, so the caller must not delete
    // it. A widget of another type gives null.
    ZRWidget* getTarget(ZRWidget* widget) const override {
        Owner* owner = typedCast<Owner>(widget);
        return owner != nullptr ? &(owner->*get)() : nullptr;
    }
    // Holds a getter rather than a widget, because one static part serves every list of the type.
    Part& (Owner::*get)();
};

void setPaintRowSpacesVirtual(ZRListBoxBase* box, bool on) {
    box->setPaintRowSpaces(on);
}

constexpr const char* kBaseOwner = "ZRListBoxBase";

void addListBoxBaseProperties(WidgetTypeProperties& props) {
    // The property objects are static: they are built on the first call and last until the program
    // ends, so the table can keep referring to them after this function returns.
    static auto columnSpacing =
        makeProperty("column-spacing", &ZRListBoxBase::setColumnSpacing, &ZRListBoxBase::getColumnSpacing, kBaseOwner);
    // kUnset stands for the skin's spacing. It has to differ from 0, which is a real spacing of no
    // pixels.
    columnSpacing.emptyValue = ZRListBoxBase::kUnset;
    columnSpacing.hints |= HintScaledDimension;
    describeLayoutProperty(props, columnSpacing, "Column Spacing", "Spacing between columns. Default uses skin spacing.");
    static auto rowSpacing =
        makeProperty("row-spacing", &ZRListBoxBase::setRowSpacing, &ZRListBoxBase::getRowSpacing, kBaseOwner);
    rowSpacing.emptyValue = ZRListBoxBase::kUnset;
    rowSpacing.hints |= HintScaledDimension;
    describeLayoutProperty(props, rowSpacing, "Row Spacing", "Spacing between rows. Default uses skin spacing.");
    static auto sizing =
        makeProperty("column-sizing", &ZRListBoxBase::setColumnSizing, &ZRListBoxBase::getColumnSizing, kBaseOwner);
    describeLayoutProperty(props, sizing, "Column Sizing", "Column resize mode via mouse.");
    static auto showHeader =
        makeProperty("show-header", &ZRListBoxBase::setShowHeader, &ZRListBoxBase::getShowHeader, kBaseOwner);
    describeLayoutProperty(props, showHeader, "Show Header", "Show the column header.");
    static auto rowSpaces =
        makeProperty("paint-row-spaces", &setPaintRowSpacesVirtual, &ZRListBoxBase::getPaintRowSpaces, kBaseOwner);
    describeLayoutProperty(props, rowSpaces, "Paint Row Spaces", "Paint row spaces if supported by the skin.");
    static auto columnSpaces = makeProperty("paint-column-spaces", &ZRListBoxBase::setPaintColumnSpaces,
                                            &ZRListBoxBase::getPaintColumnSpaces, kBaseOwner);
    describeLayoutProperty(props, columnSpaces, "Paint Column Spaces", "Paint column spaces if supported by the skin.");
    static auto distribution = makeProperty("column-distribution", &ZRListBoxBase::setColumnDistribution,
                                            &ZRListBoxBase::getColumnDistribution, kBaseOwner);
    describeLayoutProperty(props, distribution, "Column Distribution", "Column layout distribution.");
    // Reads go through columnsOf to the live vector and whole-element writes through setColumn.
    // Neither marks the columns dirty.
    static auto columns = makeArrayProperty<ListColumn, ZRListBoxBase>("columns", &setColumn, &columnsOf, kBaseOwner);
    // The same element name that readColumns looks for.
    columns.itemName = qk::ImmutableString("column");
    columns.published = false; // edited through the header, not the inspector
    describeLayoutProperty(props, columns, "Columns", "Column definitions for the list.");
    // Makes the embedded header reachable under the block name that onInflate reads below.
    static MemberPart<ZRListBoxBase, ZRListHeader> header("header", &ZRListBoxBase::getHeader);
    props.add(header);
}

// Reads "column" children of a "columns" node: name and three flag bits.
std::vector<ListColumn::Parameters> readColumns(ZRNode* columnsNode, Logger& logger) {
    // The order of the nodes gives the column indexes; children with another name are skipped and
    // take no index. A missing name becomes empty and a missing flag false, so a column with
    // expand and hidden set gets exactly those two bits.
    std::vector<ListColumn::Parameters> out;
    for (ZRNode* n = columnsNode->getFirstChild(); n != nullptr; n = n->getNextSibling()) {
        if (n->getName() != "column") continue;
        ListColumn::Parameters p;
        p.name = n->getValueString("name", {}, logger);
        if (n->getValueBool("expand", false, logger)) p.flags |= ListColumn::Parameters::Expand;
        if (n->getValueBool("hidden", false, logger)) p.flags |= ListColumn::Parameters::Hidden;
        if (n->getValueBool("no-text-select", false, logger)) p.flags |= ListColumn::Parameters::NoTextSelect;
        out.push_back(std::move(p));
    }
    return out;
}

int readSpacing(const ZRWidget& w, ZRNode* node, const char* key, Logger& logger, bool& present) {
    // The raw text is read first to tell a missing key from a present one. A missing key leaves
    // the widget's spacing alone, while a present one is applied even when the conversion falls
    // back to kUnset, which returns the list to the skin's spacing.
    const qk::ImmutableString text = node->getValueStringRaw(key, {}, logger);
    present = !text.empty();
    return present ? w.dimConv().getPxFromString(text.view(), ZRListBoxBase::kUnset) : ZRListBoxBase::kUnset;
}

// Passes on the reader and the logger but not the target, which belongs to the outer widget. A
// caller whose part needs a target sets it afterwards, as is done for the header.
InflateInfo childInfo(const InflateInfo& info, ZRNode* node) {
    InflateInfo out;
    out.reader = info.reader;
    out.logger = info.logger;
    out.node = node;
    return out;
}

} // namespace

void RegisterTypeT<ListColumn>::registerProperties(MultiPropertyBase& parent) {
    constexpr const char* kOwner = "ListColumn";
    using A = ColumnAccess;
    static auto name = makeSubProperty<ListColumn>("name", &A::setName, &A::getName, kOwner);
    name.displayName = qk::ImmutableString("Name");
    // The empty values here and below match the fallbacks in readColumns, so a column without
    // attributes and one with empty properties mean the same.
    name.emptyValue = qk::ImmutableString();
    static auto expand = makeSubProperty<ListColumn>("expand", &A::setExpand, &A::getExpand, kOwner);
    expand.displayName = qk::ImmutableString("Expand");
    expand.emptyValue = false;
    static auto hidden = makeSubProperty<ListColumn>("hidden", &A::setHidden, &A::getHidden, kOwner);
    hidden.displayName = qk::ImmutableString("Hidden");
    hidden.emptyValue = false;
    static auto noTextSelect =
        makeSubProperty<ListColumn>("no-text-select", &A::setNoTextSelect, &A::getNoTextSelect, kOwner);
    noTextSelect.displayName = qk::ImmutableString("No Text-Select");
    noTextSelect.emptyValue = false;
    // The properties differ in value type, so they are cast to their common base to fit one list.
    // They are attached in the order written.
    for (PropertyBase* member : {static_cast<PropertyBase*>(&name), static_cast<PropertyBase*>(&expand),
                                 static_cast<PropertyBase*>(&hidden), static_cast<PropertyBase*>(&noTextSelect)})
        attachSubProperty(parent, *member);
}

// ---- ZRListRow -------------------------------------------------------------------------

WidgetTypeProperties& ZRListRow::staticTypeProperties() {
    // The lambda runs once, on first use, and the language makes that initialization thread-safe.
    // Starting from a copy of the ZRWidget table keeps the inherited properties without changing
    // the base's own table.
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRListRow";
        WidgetTypeProperties built(ZRWidget::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::Bool;
        static auto crossSize =
            makeProperty("cross-axis-size", &ZRListRow::setCrossAxisSize, &ZRListRow::getCrossAxisSize, kOwner);
        describeLayoutProperty(built, crossSize, "Cross-Axis Size", "Cross-axis size of child widgets.");
        static auto crossAlign =
            makeProperty("cross-axis-align", &ZRListRow::setCrossAxisAlign, &ZRListRow::getCrossAxisAlign, kOwner);
        describeLayoutProperty(built, crossAlign, "Cross-Axis Alignment", "Cross-axis alignment of child widgets.");
        // This property and the next are listed with the row but act on a child: their accessors
        // take the cell and look up the row through its parent.
        static auto exclude = makeProperty("column-exclude", &SetGetColumnExclude::set, &SetGetColumnExclude::get);
        describeLayoutProperty(built, exclude, "Column Exclude", "", true);
        static auto span = makeProperty("column-span", &SetGetColumnSpan::set, &SetGetColumnSpan::get);
        describeLayoutProperty(built, span, "Column Span", "", true);
        return built;
    }();
    return properties;
}

void ZRListRow::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // The current value serves as the fallback, so a missing attribute leaves the setting as
        // it was.
        setCrossAxisSize(inflateEnum(node, "cross-axis-size", getCrossAxisSize(), logger));
        setCrossAxisAlign(inflateEnum(node, "cross-axis-align", getCrossAxisAlign(), logger));
    }
    ZRWidget::onInflate(info);
}

void ZRListRow::onInflateChild(ZRWidget* child, const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        // Must be read before the check at the end, which decides by the new value whether the
        // base class handles the child. The child must already belong to the row, as the row keeps
        // the setting.
        setExcludeFromColumnLayout(child, node->getValueBool("column-exclude", getExcludeFromColumnLayout(child), logger));
        setChildColumnSpan(child, node->getValueInt("column-span", getChildColumnSpan(child), logger));
    }
    // Cells in the column layout are placed by the row; excluded ones by gravity.
    if (getExcludeFromColumnLayout(child)) ZRWidget::onInflateChild(child, info);
}

// ---- ZRListBoxBase ------------------------------------------------------------------------

WidgetTypeProperties& ZRListBoxBase::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        WidgetTypeProperties built(ZRScrollContainerBase::staticTypeProperties());
        // The copied table also brings the base's value kind, so it is set anew; a list has no
        // single value of its own, while a row uses Bool.
        built.valueKind = WidgetTypeProperties::None;
        addListBoxBaseProperties(built);
        return built;
    }();
    return properties;
}

void ZRListBoxBase::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        bool present = false;
        // The spacings are set only when their key is present, since a value was converted from
        // text. The settings below are set each time, with their current value as the fallback.
        if (const int v = readSpacing(*this, node, "column-spacing", logger, present); present) setColumnSpacing(v);
        if (const int v = readSpacing(*this, node, "row-spacing", logger, present); present) setRowSpacing(v);
        // Has to come before the columns are read: setColumnParams gives new columns a gap scale
        // that depends on the sizing mode. With the order turned round, the columns would start
        // from the old mode's scale.
        setColumnSizing(inflateEnum(node, "column-sizing", getColumnSizing(), logger));
        setColumnDistribution(inflateEnum(node, "column-distribution", getColumnDistribution(), logger));
        setShowHeader(node->getValueBool("show-header", getShowHeader(), logger));
        setPaintRowSpaces(node->getValueBool("paint-row-spaces", getPaintRowSpaces(), logger));
        setPaintColumnSpaces(node->getValueBool("paint-column-spaces", getPaintColumnSpaces(), logger));
        if (ZRNode* headerNode = node->getNode("header")) {
            InflateInfo headerInfo = childInfo(info, headerNode);
            // childInfo leaves the target out, so the header gets its actual parent here.
            headerInfo.target = header.getParent();
            // The qualified name calls ZRWidget's version directly and bypasses virtual dispatch,
            // so only the general widget settings are read for the header.
            header.ZRWidget::onInflate(headerInfo);
        }
        if (ZRNode* columnsNode = node->getNode("columns")) {
            const std::vector<ListColumn::Parameters> read = readColumns(columnsNode, logger);
            // An empty "columns" block changes nothing, and one with fewer entries than the list
            // has columns updates just the first ones. Neither can be used to remove columns.
            if (!read.empty()) setColumnParams(read);
        }
    }
    // Runs even when there is no node, so the base class gets its turn in either case.
    ZRScrollContainer::onInflate(info);
}

// ---- ZRListBox -----------------------------------------------------------------------------

WidgetTypeProperties& ZRListBox::staticTypeProperties() {
    static WidgetTypeProperties properties = [] {
        constexpr const char* kOwner = "ZRListBox";
        // Builds on the ZRListBoxBase table, so the first call here also creates that one and,
        // through it, the scroll container's.
        WidgetTypeProperties built(ZRListBoxBase::staticTypeProperties());
        built.valueKind = WidgetTypeProperties::None;
        static auto distribution =
            makeProperty("row-distribution", &ZRListBox::setRowDistribution, &ZRListBox::getRowDistribution, kOwner);
        describeLayoutProperty(built, distribution, "Row Distribution", "");
        // Exposes the embedded row layout under the same block name that onInflate reads.
        static MemberPart<ZRListBox, ZRListBoxLayout> layout("list-layout", &ZRListBox::getListLayout);
        built.add(layout);
        return built;
    }();
    return properties;
}

void ZRListBox::onInflate(const InflateInfo& info) {
    if (ZRNode* node = info.node) {
        Logger& logger = inflateLogger(info);
        setRowDistribution(inflateEnum(node, "row-distribution", getRowDistribution(), logger));
        // The qualified call takes ZRBoxLayout's reading of the block and skips an override in a
        // more derived class. The block's info carries no target, unlike the header's.
        if (ZRNode* layoutNode = node->getNode("list-layout")) listLayout.ZRBoxLayout::onInflate(childInfo(info, layoutNode));
    }
    // The base comes last, so the list box's own keys are applied before the column, header and
    // spacing settings, and the scroll container's follow after those.
    ZRListBoxBase::onInflate(info);
}

} // namespace zr
