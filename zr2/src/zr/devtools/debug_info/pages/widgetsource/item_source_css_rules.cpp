/*
 * Collects the rules that match a widget, filters them and flattens them into one row array that
 * is served as a two-level tree. Each rule row is followed directly by its declaration rows, while
 * a second list holds the row numbers of headings and rules, the children of the root. Every
 * navigation method turns an index into a row number, finds the wanted neighbour and turns that
 * number back into an index. The label, colour cell and text search helpers at the top also serve
 * the computed values table.
 */
#include "zr/devtools/debug_info/pages/widgetsource/item_source_css_rules.h"

#include "qk/string/format.h"
#include "zr/controls/value/zr_color_swatch.h"
#include "zr/controls/zr_label.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/styling/css_paint/css_widget_inspection.h"

#include <algorithm>

namespace zr {

namespace {

// All classes that cssRulesMakeLabel may put on a cell. A class used for a cell but absent here
// would stay on a recycled label when it moves to another kind of row.
constexpr const char* kCellClasses[] = {"css-inspect-section", "css-inspect-selector",
                                        "css-inspect-origin",  "css-inspect-prop",
                                        "css-inspect-value",   "css-inspect-overridden"};

// Works on single bytes without the locale, so the bytes of non-ASCII UTF-8 characters pass
// through unchanged.
char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// Unpacks three 8-bit counts from one integer, highest first: 0x010203 is shown as (1,2,3) after
// the origin.
qk::ImmutableString originAndSpecificity(const css::CSSInspectRule& rule) {
    const uint32_t s = rule.specificity;
    return qk::formatImmutable("{} ({},{},{})", rule.origin, (s >> 16) & 0xFF, (s >> 8) & 0xFF, s & 0xFF);
}

// The "!important" suffix becomes part of the value, so the filter finds it too: "red" turns into
// "red !important" and matches the filter "import".
CssRulesBuildDecl buildDecl(const css::CSSInspectDecl& d) {
    CssRulesBuildDecl decl;
    decl.name = qk::ImmutableString(d.name);
    decl.value = d.important != 0 ? qk::formatImmutable("{} !important", d.value) : d.value;
    decl.overridden = d.overridden != 0;
    decl.isColor = d.isColor != 0;
    decl.color = d.color;
    return decl;
}

} // namespace

// An empty filter matches every text, which is how an unset filter shows all rows. Otherwise each
// start position that leaves room for the filter is tried: "LO" in "Color" is tried at 0, 1 and 2,
// and matches at 2.
bool cssInspectTextContains(std::string_view text, std::string_view filter) {
    if (filter.empty()) return true;
    if (filter.size() > text.size()) return false;
    for (size_t at = 0; at + filter.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < filter.size() && asciiLower(text[at + i]) == asciiLower(filter[i]))
            ++i;
        if (i == filter.size()) return true;
    }
    return false;
}

// Layout settings are made once for a new label, but classes and text are set on each call because
// a recycled label still carries those of its former row.
ZRLabel* cssRulesMakeLabel(ZRWidget* reuse, const qk::ImmutableString& text, const char* cssClass,
                           bool overridden) {
    ZRLabel* label = typedCast<ZRLabel>(reuse);
    if (label == nullptr) {
        label = new ZRLabel();
        label->setSqueezable(true);
        label->setTextAlign(TextAlign::Left);
    }
    for (const char* cls : kCellClasses)
        label->removeCSSClass(makeZRID(cls));
    if (cssClass != nullptr) label->addCSSClass(makeZRID(cssClass));
    if (overridden) label->addCSSClass(makeZRID("css-inspect-overridden"));
    label->setText(text);
    return label;
}

// Adding Before a null sibling appends to the box, so the swatch comes first and the text second.
ZRWidget* cssMakeColourCell(const qk::ImmutableString& text, qk::Color color, bool overridden) {
    auto* box = new ZRBoxLayout();
    box->setAxis(LayoutAxis::X);
    box->setSpacing(4);
    auto* swatch = new ZRColorSwatch();
    swatch->setColor(color);
    swatch->setIgnoreInput(true);
    LayoutParams size;
    size.setWidth(22);
    size.setHeight(12);
    swatch->setLayoutParams(size);
    box->addChildRelative(swatch, WidgetZRel::Before, nullptr);
    box->addChildRelative(cssRulesMakeLabel(nullptr, text, "css-inspect-value", overridden),
                          WidgetZRel::Before, nullptr);
    return box;
}

// Announced in this destructor's body, while the row arrays still exist for anyone who reads them
// in response.
ItemSourceCSSRules::~ItemSourceCSSRules() {
    invokeBeforeSourceDelete();
}

// The filter is applied during this rebuild and nowhere else, so a new filter needs another call
// to take effect. Indexes made earlier must not be kept across it, since their ids are row
// numbers.
void ItemSourceCSSRules::setWidget(ZRWidget* widget) {
    invokeBeforeSourceReset();
    rows.clear();
    topLevel.clear();
    buildFromWidget(widget);
    invokeAfterSourceReset();
}

std::vector<CssRulesBuildItem> ItemSourceCSSRules::collectItems(const ZRWidget& widget) {
    std::vector<css::CSSInspectRule> rules;
    css::cssCollectMatchedRules(widget, rules);
    std::vector<CssRulesBuildItem> items;
    items.reserve(rules.size() + 4);
    const qk::ImmutableString* previous = nullptr;
    for (const css::CSSInspectRule& rule : rules) {
        // A heading starts each run of rules with the same ancestor. With the origins "", "A",
        // "A", "B", headings go before the second and fourth rules; the widget's own rules have an
        // empty origin and get none.
        if (!rule.inheritedFrom.empty() && (previous == nullptr || *previous != rule.inheritedFrom)) {
            CssRulesBuildItem heading;
            heading.isSection = true;
            heading.first = qk::formatImmutable("Inherited from {}", rule.inheritedFrom);
            items.push_back(std::move(heading));
        }
        // Points into the rules vector, which does not change during the loop, so the pointer
        // stays valid.
        previous = &rule.inheritedFrom;
        CssRulesBuildItem item;
        item.first = rule.selector;
        item.second = originAndSpecificity(rule);
        item.declarations.reserve(rule.declarations.size());
        for (const css::CSSInspectDecl& d : rule.declarations)
            item.declarations.push_back(buildDecl(d));
        items.push_back(std::move(item));
    }
    return items;
}

void ItemSourceCSSRules::buildFromWidget(ZRWidget* widget) {
    if (widget == nullptr) return;
    const std::vector<CssRulesBuildItem> items = collectItems(*widget);
    const CssRulesBuildItem* pendingSection = nullptr;
    for (const CssRulesBuildItem& item : items) {
        if (item.isSection) {
            // The heading is held back until one of its rules passes the filter. If none does, the
            // next heading replaces it or the loop ends, and no empty heading is shown.
            pendingSection = &item;
            continue;
        }
        // With the filter "color", a rule ".a" holding color and width is shown with color alone,
        // while ".color-box" keeps all its declarations because the selector itself matches.
        const bool selectorMatches = cssInspectTextContains(item.first, filter);
        const bool anyShown =
            selectorMatches ||
            std::any_of(item.declarations.begin(), item.declarations.end(), [&](const auto& d) {
                return cssInspectTextContains(d.name, filter) || cssInspectTextContains(d.value, filter);
            });
        if (!anyShown) continue;
        if (pendingSection != nullptr) {
            Row heading;
            heading.kind = Kind::Section;
            heading.first = pendingSection->first;
            appendTopLevel(std::move(heading));
            pendingSection = nullptr;
        }
        appendRule(item, selectorMatches);
    }
}

int32_t ItemSourceCSSRules::appendTopLevel(Row row) {
    // Both numbers are taken before the pushes, so they are the places the row is about to get in
    // the two arrays.
    const int32_t number = int32_t(rows.size());
    row.parent = -1;
    row.position = int32_t(topLevel.size());
    rows.push_back(std::move(row));
    topLevel.push_back(number);
    return number;
}

void ItemSourceCSSRules::appendRule(const CssRulesBuildItem& item, bool selectorMatches) {
    Row rule;
    rule.kind = Kind::Rule;
    rule.first = item.first;
    rule.second = item.second;
    // Kept as a number and not as a reference, because pushing the declarations may reallocate the
    // rows.
    const int32_t number = appendTopLevel(std::move(rule));
    int32_t count = 0;
    for (const CssRulesBuildDecl& d : item.declarations) {
        if (!selectorMatches && !cssInspectTextContains(d.name, filter) &&
            !cssInspectTextContains(d.value, filter))
            continue;
        Row decl;
        decl.kind = Kind::Declaration;
        decl.overridden = d.overridden;
        decl.isColor = d.isColor;
        decl.color = d.color;
        decl.parent = number;
        decl.position = count++;
        decl.first = d.name;
        decl.second = d.value;
        rows.push_back(std::move(decl));
    }
    // The declarations were pushed straight after their rule, so the first child is the next row:
    // a rule at row 3 with two kept declarations has children 4 and 5. Nothing else may be
    // appended in between.
    rows[size_t(number)].firstChild = count > 0 ? number + 1 : -1;
    rows[size_t(number)].childCount = count;
}

// ---- Indexes ---------------------------------------------------------------------

ItemIndex ItemSourceCSSRules::makeRowIndex(int row) {
    // Accepts the -1 that childRow gives for a missing child, so callers can pass its result on
    // unchecked. Ids are row numbers plus one, which leaves 0 to mean no row.
    if (row < 0 || size_t(row) >= rows.size()) return ItemIndex::kInvalidIndex;
    return ItemIndex{uint64_t(row) + 1, this, rows[size_t(row)].position, 0};
}

int ItemSourceCSSRules::flatOf(const ItemIndex& index) const {
    if (index.source != this || !index.isValid() || index.isRoot()) return -1;
    if (index.id == 0 || index.id > rows.size()) return -1;
    return int(index.id - 1);
}

// Top-level rows are looked up in topLevel because declarations lie between them; declarations are
// found by adding to firstChild. If rule 0 has declarations 1 and 2 and the next rule is row 3,
// child 1 of the root is 3 and child 1 of rule 0 is 2.
int32_t ItemSourceCSSRules::childRow(int32_t parent, int i) const {
    if (i < 0) return -1;
    if (parent < 0) return size_t(i) < topLevel.size() ? topLevel[size_t(i)] : -1;
    const Row& row = rows[size_t(parent)];
    return i < row.childCount ? row.firstChild + i : -1;
}

ItemIndex ItemSourceCSSRules::getIndexChild(int i, const ItemIndex& parent) {
    // The root is tested first because flatOf gives -1 for it, just as for a foreign or invalid
    // index.
    if (parent.source == this && parent.isRoot()) return makeRowIndex(childRow(-1, i));
    const int r = flatOf(parent);
    return r < 0 ? ItemIndex::kInvalidIndex : makeRowIndex(childRow(r, i));
}

// A sibling is the parent's child one position further on; past the last one, childRow gives -1
// and the result is invalid. getIndexPrev relies in the same way on position -1 being refused.
ItemIndex ItemSourceCSSRules::getIndexNext(const ItemIndex& index) {
    const int r = flatOf(index);
    return r < 0 ? ItemIndex::kInvalidIndex
                 : makeRowIndex(childRow(rows[size_t(r)].parent, rows[size_t(r)].position + 1));
}

ItemIndex ItemSourceCSSRules::getIndexPrev(const ItemIndex& index) {
    const int r = flatOf(index);
    return r < 0 ? ItemIndex::kInvalidIndex
                 : makeRowIndex(childRow(rows[size_t(r)].parent, rows[size_t(r)].position - 1));
}

ItemIndex ItemSourceCSSRules::getIndexParent(const ItemIndex& index) {
    const int r = flatOf(index);
    if (r < 0) return ItemIndex::kInvalidIndex;
    const int32_t parent = rows[size_t(r)].parent;
    return parent < 0 ? getRootIndex() : makeRowIndex(parent);
}

ItemIndex ItemSourceCSSRules::getIndexFirstChild(const ItemIndex& index) {
    return getIndexChild(0, index);
}

// Without children this asks for child -1, which childRow turns into an invalid index.
ItemIndex ItemSourceCSSRules::getIndexLastChild(const ItemIndex& index) {
    return getIndexChild(getNumChildren(index) - 1, index);
}

int ItemSourceCSSRules::getNumChildren(const ItemIndex& index) {
    if (index.source == this && index.isRoot()) return int(topLevel.size());
    const int r = flatOf(index);
    return r < 0 ? 0 : rows[size_t(r)].childCount;
}

// ---- Cells -----------------------------------------------------------------------

void ItemSourceCSSRules::getColumnParams(int column, ColumnParameters& params) {
    if (column == 0) {
        params.name = qk::ImmutableString("Property");
        params.setExpand(true);
    } else if (column == 1) {
        params.name = qk::ImmutableString("Value");
    }
}

ZRValue ItemSourceCSSRules::getValue(const ItemIndex& index, int column) {
    const int r = flatOf(index);
    if (r < 0) return {};
    const Row& row = rows[size_t(r)];
    return ZRValue(qk::ImmutableString(column == 0 ? row.first : row.second));
}

ZRWidget* ItemSourceCSSRules::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse,
                                               ItemSourceViewer*, int&) {
    const int r = flatOf(index);
    if (r < 0) return nullptr;
    const Row& row = rows[size_t(r)];
    const bool first = column == 0;
    switch (row.kind) {
    case Kind::Section:
        return first ? cssRulesMakeLabel(reuse, row.first, "css-inspect-section", false)
                     : cssRulesMakeLabel(reuse, qk::ImmutableString(), nullptr, false);
    // Only declarations carry the overridden flag into their cells; headings and rules always pass
    // false.
    case Kind::Rule:
        return first ? cssRulesMakeLabel(reuse, row.first, "css-inspect-selector", false)
                     : cssRulesMakeLabel(reuse, row.second, "css-inspect-origin", false);
    case Kind::Declaration:
        if (first) return cssRulesMakeLabel(reuse, row.first, "css-inspect-prop", row.overridden);
        if (row.isColor) return cssMakeColourCell(row.second, row.color, row.overridden);
        return cssRulesMakeLabel(reuse, row.second, "css-inspect-value", row.overridden);
    }
    return nullptr;
}

} // namespace zr
