#pragma once

#include "qk/math/color.h"
#include "qk/string/immutable_string.h"
#include "zr/model/item_source.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace zr {

class ZRLabel;

// One declaration of a rule while the rows are built.
struct CssRulesBuildDecl {
    qk::ImmutableString name;
    qk::ImmutableString value;
    bool overridden = false;
    bool isColor = false;
    qk::Color color;
};

// A rule, or the heading of an ancestor's rules, while the rows are built.
struct CssRulesBuildItem {
    bool isSection = false;
    qk::ImmutableString first;
    qk::ImmutableString second;
    std::vector<CssRulesBuildDecl> declarations;
};

// The CSS rules that match a widget, as a two-level tree: a row per rule
// (selector, origin and specificity) with its declarations below it, and a
// heading before the first shown rule of each ancestor that passes
// inherited properties down. Winning rules come first; declarations that
// lose are flagged so the cells can strike them through. A filter keeps
// rules whose selector contains it, and of the others only the
// declarations whose name or value does.
//
// A snapshot: rebuilt by setWidget, it does not follow later changes.
// UI thread only.
class ItemSourceCSSRules : public ItemSource {
    ZR_TYPED_OBJECT(ItemSourceCSSRules, ItemSource)

public:
    enum class Kind : uint8_t { Section = 0, Rule = 1, Declaration = 2 };

    struct Row {
        Kind kind = Kind::Section;
        bool overridden = false;
        bool isColor = false;
        qk::Color color;
        int32_t parent = -1;
        int32_t position = 0;
        int32_t firstChild = -1;
        int32_t childCount = 0;
        // Heading, selector or property name.
        qk::ImmutableString first;
        // Empty, origin and specificity, or value.
        qk::ImmutableString second;
    };

    ItemSourceCSSRules() = default;
    ~ItemSourceCSSRules() override;

    // Rebuilds the rows for the widget; null leaves none.
    void setWidget(ZRWidget* widget);
    void setFilter(const qk::ImmutableString& text) { filter = text; }
    const qk::ImmutableString& getFilter() const { return filter; }

    const std::vector<Row>& getRows() const { return rows; }
    const std::vector<int32_t>& getTopLevelRows() const { return topLevel; }
    ItemIndex makeRowIndex(int row);
    // The row number of an index; -1 for the root and anything else.
    int flatOf(const ItemIndex& index) const;

    ZRValue getValue(const ItemIndex& index, int column) override;
    int getNumColumns() override { return 2; }
    void getColumnParams(int column, ColumnParameters& params) override;
    uint32_t getFlags(const ItemIndex&) override { return 0; }
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;
    ItemIndex getIndexChild(int i, const ItemIndex& parent) override;
    ItemIndex getIndexNext(const ItemIndex& index) override;
    ItemIndex getIndexPrev(const ItemIndex& index) override;
    ItemIndex getIndexParent(const ItemIndex& index) override;
    ItemIndex getIndexFirstChild(const ItemIndex& index) override;
    ItemIndex getIndexLastChild(const ItemIndex& index) override;
    int getNumChildren(const ItemIndex& index) override;
    bool getHasChildren(const ItemIndex& index) override { return getNumChildren(index) > 0; }

private:
    void buildFromWidget(ZRWidget* widget);
    static std::vector<CssRulesBuildItem> collectItems(const ZRWidget& widget);
    void appendRule(const CssRulesBuildItem& item, bool selectorMatches);
    int32_t appendTopLevel(Row row);
    // The row number of the i-th child of the parent row (-1 the root); -1
    // when there is none.
    int32_t childRow(int32_t parent, int i) const;

    qk::ImmutableString filter;
    std::vector<int32_t> topLevel;
    std::vector<Row> rows;
};

// Whether `filter` occurs in `text`, ASCII letters compared without case.
bool cssInspectTextContains(std::string_view text, std::string_view filter);

// A left-aligned, squeezable label showing text with one of the inspector's
// cell classes (none when null), struck through when overridden; `reuse`
// when it is a label.
ZRLabel* cssRulesMakeLabel(ZRWidget* reuse, const qk::ImmutableString& text, const char* cssClass,
                           bool overridden);

// A value cell with a 22 x 12 swatch of the colour before its text.
ZRWidget* cssMakeColourCell(const qk::ImmutableString& text, qk::Color color, bool overridden);

} // namespace zr
