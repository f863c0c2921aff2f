/*
 * Lists the properties of the primary selected widget and carries edits made there to the resource
 * text. Data flows from the property source through a filtering proxy into the tree view, while
 * edits come back through the source's valueSet signal. An intermediate edit only touches the
 * other selected widgets in memory; a final one is written to the document for the target and the
 * others inside one undo group. Those writes name this pane as their origin, so showPrimary
 * ignores the notifications that carry it back.
 */
#include "resource_editor/window_properties.h"

#include "resource_editor/pane_widget_registrations.h"
#include "resource_editor/resource_editor_data.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "resource_editor/item_source_css_var_list.h"
#include "zr/model/item_source_font_list.h"
#include "zr/model/property/property_editor_text.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/animation_manager.h"
#include "zr/text/zr_edit_field.h"
#include "zr/tree/zr_tree_view.h"

#include <optional>
#include <utility>

namespace zr {

namespace {

constexpr ZRID kList = makeZRID("property_list");
constexpr ZRID kFilter = makeZRID("filter");
constexpr ZRID kGrouping = makeZRID("grouping");

constexpr const char* kContent = R"(WindowInfo
	title Properties
ZRBoxLayout
	axis y
	css-class container-layout
	ZRBoxLayout
		css-class container-layout
		padding 0
		parent-background 1
		ZREditField
			id filter
			css-class no-border-rectangular
			gravity left top right
			type search
		ZRComboBox
			id grouping
			text: "..."
			css-class ZRMenuButton
			update-text 0
			items
				item Flat
				item Category
				item: "Class Hierarchy"
	ZRTreeView
		id property_list
		tree true
		lp
			pref-width 269
		selectable false
		row-spacing 1
		column-spacing 10
		paint-row-spaces true
		paint-column-spaces false
		show-header false
		gravity all
		column-sizing full-fixed
		click-expand true
		single-click-expand true
		no-key-focus-items false
		consume-arrows false
		no-key-focus true
		stick-to-top true
		select-mode none
		cache-extent 300
)";

bool isWidgetTarget(const PropertyContext& context) {
    return context.target != nullptr && context.property != nullptr && context.targetType == PropertyContext::Widget;
}

// A null property passes because a context without a parent property has nothing to rule out at
// that level.
bool carriesOver(const PropertyBase* p) { return p == nullptr || !(p->isArray || p->topLevelArray || p->inArray); }

} // namespace

WindowProperties::WindowProperties(ResourceEditorData& doc) : ResEditWindowBase(doc) {
    registerPaneWidgets();
    // Setting the grouping value below could raise a Changed event; the flag keeps onEvent from
    // treating it as a user's choice.
    const bool was = std::exchange(updating, true);
    loadResourceString(qk::ImmutableString(kContent));
    tree = findWidget<ZRTreeView>(kList);
    grouping = findWidget<ZRComboBox>(kGrouping);
    source.setGroupBy(PropertyTreeItemSource::GroupBy::ClassHierarchy);
    proxy.setFilterAcceptChildrenOfAccepted(true);
    proxy.setFilterIsRecursive(true);
    proxy.setInputSource(&source);
    if (tree != nullptr) tree->setSource(&proxy);
    valueSetSlot.setCallback(this, &WindowProperties::onEditorSetPropertyValue);
    valueSetSlot.connect(source.valueSet);
    // The combo box value is the GroupBy number itself and onEvent casts it back, so the items in
    // kContent have to stay in line with that enum.
    if (grouping != nullptr) grouping->setValue(int(source.getGroupBy()));
    registerEditors();
    updating = was;
}

// Taken apart from the view inwards: the tree drops the proxy, then the proxy drops the source, so
// neither keeps a pointer to a member that is about to be destroyed.
WindowProperties::~WindowProperties() {
    if (tree != nullptr) tree->setSource(nullptr);
    proxy.setInputSource(nullptr);
    valueSetSlot.disconnect();
}

// Picks editors by property kind plus keyword: Id properties called skin get a dropdown of the CSS
// variable list, String properties called name one of the font list. The lambdas hold plain
// pointers to lists obtained from the document, so those lists must outlive the editors.
void WindowProperties::registerEditors() {
    ItemSource* cssVars = &document.getCSSVarList();
    ItemSource* fonts = &document.getFontList();
    source.getEditorDb().registerEditorForMapped(
        PropertyKind::Id, qk::ImmutableString("skin"), 0,
        [cssVars](const PropertyBase*, const PropertyContext&) -> PropertyEditorBase* {
            return new PropertyEditorIdEditDropdown(cssVars);
        },
        PropertyEditorIdEditDropdown::staticTypeId());
    source.getEditorDb().registerEditorForMapped(
        PropertyKind::String, qk::ImmutableString("name"), 0,
        [fonts](const PropertyBase*, const PropertyContext&) -> PropertyEditorBase* {
            return new PropertyEditorStringEditDropdown(fonts);
        },
        PropertyEditorStringEditDropdown::staticTypeId());
}

bool WindowProperties::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Changed && !updating) {
        const ZRID id = event.targetId();
        if (id == kGrouping && grouping != nullptr) {
            source.setGroupBy(PropertyTreeItemSource::GroupBy(grouping->getValue()));
            return true;
        }
        if (id == kFilter && event.target != nullptr) {
            proxy.setFilterStringDeferred(event.target->getText());
            return true;
        }
    }
    return ResEditWindowBase::onEvent(event);
}

void WindowProperties::showPrimary(ResEditWindowBase* origin, bool withoutAnimations) {
    if (origin == this) return;
    // Held in an optional so that the blocker, when wanted, lasts until the function returns and
    // covers the property list change.
    std::optional<AnimationBlocker> blocker;
    if (withoutAnimations) blocker.emplace(true);
    source.setPropertyListOfWidget(document.getPrimarySelectedWidget());
}

// With A, B and C selected and B as target this gives A and C. With one widget or none selected it
// is empty, and the edit stays on the target alone.
std::vector<ZRWidget*> WindowProperties::otherSelected(const ZRWidget* target) const {
    std::vector<ZRWidget*> others;
    if (document.getSelectedWidgetCount() <= 1) return others;
    for (ZRWidget* w : document.getSelectedWidgets())
        if (w != target) others.push_back(w);
    return others;
}

// Receives both kinds of edit from the row editors. The target's own value is never set here; it
// is only read, to be copied to the others and written to the text.
void WindowProperties::onEditorSetPropertyValue(PropertyTreeNode node, bool intermediate) {
    if (!node.isValid()) return;
    const PropertyContext& context = node.data().context;
    if (!isWidgetTarget(context)) return;
    ZRWidget* target = context.getWidget();
    const std::vector<ZRWidget*> others = otherSelected(target);
    // Read once before any other widget is touched, so all of them receive the same value; skipped
    // when there is nobody to copy to.
    const ZRValue value = others.empty() ? ZRValue() : context.property->getVariant(context, false);
    // Nothing reaches the document in this branch, so a drag through many values leaves no text
    // changes or undo steps behind. Widgets that lack the property are passed over.
    if (intermediate) {
        for (ZRWidget* w : others) {
            PropertyContext clone;
            if (!clonePropertyContextForWidget(context, w, clone)) continue;
            clone.property->setFromVariant(clone, value);
            w->invalidate();
        }
        return;
    }
    // An id typed in the row goes into the text as the name typed.
    const PropertySerializer::IdNameLookup typedName = [typed = node.data().typedName](ZRID) { return typed.view(); };
    // No path returns between here and endUndoGroup, which keeps the pair balanced; an early exit
    // added in between would leave the group open.
    document.beginUndoGroup();
    PropertySerializer::ContextChain chain;
    source.buildContextChain(node, chain);
    writeUpdatedPropertyValue(chain, typedName);
    for (ZRWidget* w : others) {
        PropertyContext clone;
        if (!clonePropertyContextForWidget(context, w, clone)) continue;
        // The write below takes a context and no value, so the clone's widget must already hold
        // the new value.
        clone.property->setFromVariant(clone, value);
        writeUpdatedPropertyValue(clone, typedName);
    }
    document.endUndoGroup();
}

void WindowProperties::writeUpdatedPropertyValue(const PropertySerializer::ContextChain& chain,
                                                 const PropertySerializer::IdNameLookup& idNames) {
    document.writeChangedProperty(chain, this, false, idNames);
    if (!chain.empty()) writeGravityRectFollowUp(chain[0]);
}

void WindowProperties::writeUpdatedPropertyValue(const PropertyContext& context,
                                                 const PropertySerializer::IdNameLookup& idNames) {
    document.writeChangedProperty(context, this, false, idNames);
    writeGravityRectFollowUp(context);
}

// After a gravity edit the rect is written too, unless the parent sets the lowest hint bit for
// this child. A widget without a parent gets the rect write as well. It calls the document
// directly, so it cannot trigger itself again.
void WindowProperties::writeGravityRectFollowUp(const PropertyContext& context) {
    if (context.property == nullptr || context.property->keyword != "gravity") return;
    ZRWidget* widget = context.getWidget();
    if (widget == nullptr) return;
    ZRWidget* parent = widget->getParent();
    if (parent != nullptr && (parent->getEditorHintsForChild(widget) & 1) != 0) return;
    document.writeChangedProperty("rect", context, this, true);
}

bool WindowProperties::clonePropertyContextForWidget(const PropertyContext& context, ZRWidget* widget,
                                                     PropertyContext& out) {
    if (widget == nullptr || context.target == nullptr || context.property == nullptr) return false;
    // An index of 0 proves little, since plain properties have it too. The first element of an
    // array is turned away by the flags tested on the next line.
    if (context.arrayIdx != 0 || context.parentArrayIdx != 0) return false;
    if (!carriesOver(context.property) || !carriesOver(context.parentProperty)) return false;
    // For a nested property the lookup uses the enclosing one, because that is what the widget's
    // property list is searched for. A property with isChild set is looked up among the lent
    // properties instead of the widget's own.
    const PropertyBase* outer = context.parentProperty != nullptr ? context.parentProperty : context.property;
    const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(widget);
    const PropertyList& list = outer->isChild ? props.lentProps : props.ownProps;
    if (list.find(outer) < 0) return false;
    // The output is written only after every check has passed, so a false return leaves it as it
    // was. The copy keeps the property and its parent; the fields replaced below are those tied to
    // one widget, and without them the clone would still reach into the original.
    out = context;
    out.target = widget;
    out.childPropsOwner = props.context.childPropsOwner;
    out.immediateTarget = props.context.getChildContext(outer, 0).immediateTarget;
    return true;
}

} // namespace zr
