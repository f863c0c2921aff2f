/*
 * Builds the rows of a property tree from an own and a lent property list, and serves their text,
 * flags and editor widgets to a viewer. Arrays, flag sets and composites get child rows
 * recursively. setPropertyList picks between swapping the context in place, a partial update and a
 * full reset; a reset has to run between its before and after notices because rows and handles are
 * thrown away. Values of nested rows are reached through treeWalkAccess, which climbs the same
 * tree. After an editor has written, change notices run from its row up to the root.
 */
#include "zr/model/property/property_tree_item_source.h"

#include "zr/model/property/property_editor_base.h"
#include "zr/model/property/zr_property_text_field_multiline.h"
#include "zr/resource/property/multi_property_base.h"
#include "zr/resource/property/property_list.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cstdio>

namespace zr {

namespace {

// Hint bits the tree reads: a row hidden from the inspector, a value shown
// as text even when an editor exists.
constexpr uint32_t kHintHiddenRow = 0x80;
constexpr uint32_t kHintNoEditor = 0x400;
// Caps the contexts treeWalkAccess collects, the starting row included, so a row can have at most
// 31 more levels to pass through.
constexpr int kMaxWalkDepth = 32;

// Indexes the table by the numeric value of kind without a range check, so the entries must stay
// in the order of ColumnKind.
const ColumnParameters& availableColumn(PropertyTreeItemSource::ColumnKind kind) {
    static const ColumnParameters kColumns[] = {
        {qk::ImmutableString("Name"), 0},
        {qk::ImmutableString("Value"), ColumnParameters::Expand},
        {qk::ImmutableString("Kind"), 0},
        {qk::ImmutableString("Target Class"), 0},
    };
    return kColumns[int(kind)];
}

ZRValue textValue(std::string_view text) { return ZRValue(qk::ImmutableString(text)); }
ZRValue copyValue(const qk::ImmutableString& text) { return ZRValue(qk::ImmutableString(text)); }

// The names must follow the numeric order of PropertyKind; a value outside 0 to 9 gives empty text
// instead of reading past the table. An int array's header reads "[] Int " with a trailing space,
// its items "Int".
ZRValue kindName(const PropertyBase& property, bool arrayHeader) {
    static const char* const kNames[] = {"Void", "Id",    "String", "Bool",  "Float",
                                         "Int",  "Color", "Enum",   "Flags", "Multi"};
    const int kind = int(property.kind);
    if (kind < 0 || kind > 9) return textValue("");
    if (!arrayHeader) return textValue(kNames[kind]);
    return textValue(std::string("[] ") + kNames[kind] + " ");
}

// A callback, when the property has one, decides alone from the context; the published flag is
// then not looked at.
bool isPublished(const PropertyBase& property, const PropertyContext& context) {
    if (property.publishedCallback) return property.publishedCallback(context);
    return property.published;
}

int32_t overrideOf(const PropertyList* list, const PropertyBase* property) {
    const int i = list != nullptr ? list->find(property) : -1;
    if (i < 0) return -1;
    const uint32_t index = list->entry(i).overrideIndex;
    return index == PropertyList::kNoOverride ? -1 : int32_t(index);
}

} // namespace

PropertyTreeItemSource::PropertyTreeItemSource() {
    invokeBeforeSourceReset();
    setTree(&tree);
    invokeAfterSourceReset();
    registerEditors();
}

PropertyTreeItemSource::~PropertyTreeItemSource() {
    invokeBeforeSourceDelete();
    stopListeners();
}

// ---- Columns ----------------------------------------------------------------

void PropertyTreeItemSource::setColumns(std::span<const ColumnKind> kinds) {
    invokeBeforeSourceReset();
    // Keeps at most four kinds, the size of the column table; of six requested kinds the last two
    // are dropped.
    columns.assign(kinds.begin(), kinds.begin() + std::min<size_t>(kinds.size(), 4));
    invokeAfterSourceReset();
}

void PropertyTreeItemSource::getColumnParams(int column, ColumnParameters& params) {
    if (column < 0 || column >= int(columns.size())) return;
    params = availableColumn(columns[size_t(column)]);
}

// ---- What is shown ----------------------------------------------------------

void PropertyTreeItemSource::setPropertyListOfWidget(ZRWidget* widget, GroupBy mode) {
    InstanceProperties instance = WidgetRegistry::instance().getInstanceProperties(widget);
    setPropertyList(&instance.ownProps, &instance.lentProps, instance.context, mode);
}

// Tries the smaller updates first: the context alone is replaced when the lists are unchanged and
// the targets are alike, then a partial update is tried if the lists share a run, and otherwise
// everything is rebuilt. The first two keep existing rows, so they require the same grouping and
// vendFiltered() to be false.
void PropertyTreeItemSource::setPropertyList(const PropertyList* own, const PropertyList* lent,
                                             const PropertyContext& context, GroupBy mode) {
    if (mode == groupBy && !vendFiltered()) {
        if (own == ownList && lent == lentList && context.target != nullptr) {
            const TypedObject* current = typedTargetOf(rootContext);
            const TypedObject* next = typedTargetOf(context);
            const bool sameClass = int(rootContext.targetType) > 0 && current != nullptr && next != nullptr &&
                                   next->typeId() == current->typeId();
            // For a new target type below 1 the equal lists are enough; otherwise both targets
            // must be typed objects with the same type id.
            if (int(context.targetType) < 1 || sameClass) {
                setContext(context);
                return;
            }
        }
        if (own != nullptr && ownList != nullptr) {
            if (const int n = sharedLeadingRun(own); n > 0) {
                if (mode == GroupBy::Flat) setListPartialFlat(own, lent, context, n);
                else setListPartial(own, lent, context, n);
                return;
            }
        }
    }
    fullReset(own, lent, context, mode);
}

int PropertyTreeItemSource::sharedLeadingRun(const PropertyList* own) const {
    const int m = std::min(own->count(), ownList->count());
    // Counts down from the shorter length, so n - 1 is a valid index in both lists. For [a, b, c]
    // against [a, b, d, e] it tries 3, finds c and d different, and returns 2 at b.
    for (int n = m; n >= 1; --n) {
        if (own->get(n - 1) == ownList->get(n - 1)) return n;
    }
    return 0;
}

// context must not be a reference to rootContext, because clearData resets that member before it
// is copied here. The members are set before rebuildTree, which reads them, and the listeners
// attach to the new rootContext, so they start after it is set.
void PropertyTreeItemSource::fullReset(const PropertyList* own, const PropertyList* lent,
                                       const PropertyContext& context, GroupBy mode) {
    invokeBeforeSourceReset();
    clearData();
    ownList = own;
    lentList = lent;
    rootContext = context;
    groupBy = mode;
    rebuildTree();
    startListeners();
    invokeAfterSourceReset();
}

// The handle tables and parentGroupRow refer to rows of tree, so they have to go together with it.
// The lists and rootContext survive, which lets setGroupBy rebuild from them.
void PropertyTreeItemSource::clearRows() {
    parentGroupRow = kNone;
    tree.clear();
    groups.clear();
    ownHandles.clear();
    lentHandles.clear();
}

// Sends no notices itself; callers wrap it in a reset pair, as fullReset and clear do.
void PropertyTreeItemSource::clearData() {
    stopListeners();
    clearRows();
    rootContext = PropertyContext();
    ownList = nullptr;
    lentList = nullptr;
}

void PropertyTreeItemSource::setGroupBy(GroupBy mode) {
    if (mode == groupBy) return;
    if (ownList == nullptr && lentList == nullptr) {
        groupBy = mode;
        return;
    }
    invokeBeforeSourceReset();
    clearRows();
    groupBy = mode;
    rebuildTree();
    startListeners();
    invokeAfterSourceReset();
}

// The resolver is asked while top-level rows are built, so rows already in the tree keep their
// targets until they are rebuilt. userData must stay valid as long as the resolver is set.
void PropertyTreeItemSource::setTargetResolver(TargetResolver resolver, void* userData) {
    targetResolver = resolver;
    targetResolverData = userData;
}

void PropertyTreeItemSource::clear() {
    invokeBeforeSourceReset();
    clearData();
    invokeAfterSourceReset();
}

// The widget matters in two roles, as the target or as owner of the lent child properties. Either
// clears the whole source, since contexts derived from rootContext would keep pointing at it.
void PropertyTreeItemSource::widgetDeleting(ZRWidget* widget) {
    if (widget == nullptr) return;
    const bool isTarget = rootContext.targetType == PropertyContext::Widget && rootContext.target == widget;
    if (!isTarget && rootContext.childPropsOwner != widget) return;
    clear();
}

// Stops first, so a repeated call, as from setGroupBy, does not register a listener twice.
void PropertyTreeItemSource::startListeners() {
    stopListeners();
    if (rootContext.targetType == PropertyContext::Widget && rootContext.target != nullptr)
        static_cast<ZRWidget*>(rootContext.target)->addListener(&targetListener);
    if (rootContext.childPropsOwner != nullptr) rootContext.childPropsOwner->addListener(&parentListener);
}

void PropertyTreeItemSource::stopListeners() {
    targetListener.stopListening();
    parentListener.stopListening();
}

// ---- Building rows ----------------------------------------------------------

void PropertyTreeItemSource::rebuildTree() {
    // Assumes the rows are cleared, since it only adds. Groups are computed before the rows that
    // refer to them by index, and ownHandles is sized first because addTopLevelProperty drops
    // handles beyond its end.
    const Handle root = tree.getRoot();
    if (groupBy == GroupBy::ClassHierarchy) groups.makeClassHierarchyGroups(ownList, rootContext);
    else if (groupBy == GroupBy::Category) groups.makeCategoryGroups(ownList);
    ownHandles.assign(size_t(ownList != nullptr ? ownList->count() : 0), kNone);
    if (groupBy == GroupBy::Flat) {
        addExtPropsFlat(kNone);
        addOwnPropsFlat(0);
        return;
    }
    addExtGroupNodes(root);
    const int groupCount = int(groups.getGroups().size());
    // vendGroupAt maps a display position to a group index and vendGroup can refuse the group, so
    // groups may be reordered or left out; an index out of range is skipped.
    for (int i = 0; i < groupCount; ++i) {
        const int g = vendGroupAt(i);
        if (g >= 0 && g < groupCount && vendGroup(g)) addGroupNodes(root, g, kNone);
    }
}

PropertyTreeItemSource::Handle PropertyTreeItemSource::newRow(const PropertyContext& context, Handle parent,
                                                              Handle before) {
    const Handle h = tree.allocNode();
    if (h == kNone) return kNone;
    PropertyTreeData& data = tree.getData(h);
    // The node comes from a pool and may still hold the fields of an earlier row.
    data = PropertyTreeData();
    data.context = context;
    tree.insertChildBefore(parent, h, before);
    return h;
}

// Adds one property of a root list and files its row under its list position. scratch and
// scratchTarget must live across the caller's whole loop: they carry the context from one property
// to the next, so neighbours on the same target become siblings.
void PropertyTreeItemSource::addTopLevelProperty(PropertyContext& scratch, void*& scratchTarget,
                                                 const PropertyBase* property, Handle parent, Handle before,
                                                 std::vector<uint16_t>& handles, int listIndex) {
    void* target = rootContext.target;
    if (targetResolver != nullptr && property != nullptr) {
        void* resolved = targetResolver(property, targetResolverData);
        if (resolved != nullptr && resolved != rootContext.target) target = resolved;
    }
    if (target != scratchTarget) {
        // Another object than the previous property's: start a new context.
        scratch = target == rootContext.target ? PropertyContext()
                                               : PropertyContext(target, rootContext.targetType, nullptr, 0);
        scratchTarget = target;
    }
    // After a switch to the root target scratch is empty, so the callee derives it from
    // rootContext; for a resolved target it already names the object and only the property is set.
    const Handle h = addPropertyRecursive(scratch, property, parent, rootContext, before);
    if (listIndex >= 0 && listIndex < int(handles.size())) handles[size_t(listIndex)] = h;
}

PropertyTreeItemSource::Handle PropertyTreeItemSource::addPropertyRecursive(PropertyContext& scratch,
                                                                            const PropertyBase* property,
                                                                            Handle parent,
                                                                            const PropertyContext& parentContext,
                                                                            Handle before) {
    if (property == nullptr) return kNone;
    // An empty scratch marks the first property of a run, whose context is derived from the
    // parent. Later ones step sideways, which relies on scratch still describing the previous
    // sibling.
    if (scratch.target == nullptr) {
        const bool child = parentContext.parentProperty == nullptr &&
                           (parentContext.property == nullptr || parentContext.property->parent == nullptr);
        scratch = child ? parentContext.getChildContext(property, 0) : parentContext.getTopLevelContext(property, 0);
    } else {
        scratch.setToSibling(property, 0);
    }
    const Handle h = newRow(scratch, parent, before);
    if (h == kNone) return kNone;
    tree.getData(h).metadataHandle = property->parent == nullptr ? lookupMetadataHandle(property) : -1;
    addChildRows(h, false);
    return h;
}

// The order of the tests matters. Flag items carry the same Flags property as their parent and
// must return early, or they would add flag rows without end. The header test precedes the kind,
// so an array of flags first gets its item rows, and each item then gets its flag rows.
void PropertyTreeItemSource::addChildRows(Handle row, bool notify) {
    const PropertyTreeData& data = tree.getData(row);
    const PropertyBase* property = data.context.property;
    if (property == nullptr || data.isFlagItem || data.isGroup()) return;
    if (data.isArrayHeader()) addArrayItemNodes(row, notify);
    else if (property->kind == PropertyKind::Flags) addFlagsItemNodes(row, notify);
    else if (property->kind == PropertyKind::Multi) addSubPropertyNodes(row, data.context, notify);
}

void PropertyTreeItemSource::addArrayItemNodes(Handle row, bool notify) {
    const PropertyContext context = tree.getData(row).context;
    const PropertyBase* property = context.property;
    // The array lies inside a parent value whose address is unknown here, so its size is not asked
    // for and the row gets no items.
    if (context.immediateTarget == nullptr && property->parent != nullptr && context.parentProperty == nullptr) return;
    const int count = property->arraySize(context);
    if (count <= 0) return;
    if (notify) invokeBeforeItemsInsert(indexFromNode(row), RowInsertion{{0, count}});
    const int32_t metadata = tree.getData(row).metadataHandle;
    for (int i = 0; i < count; ++i) {
        PropertyContext item = context;
        item.setArrayIdx(i);
        const Handle h = newRow(item, row, kNone);
        if (h == kNone) break;
        PropertyTreeData& data = tree.getData(h);
        // Must be set before addChildRows, or the item would pass for an array header and expand
        // into items again.
        data.isArrayItem = true;
        data.metadataHandle = metadata;
        addChildRows(h, false);
    }
    if (notify) invokeAfterItemsInserted();
}

const VirtualEnumInfoI* PropertyTreeItemSource::enumInfoOf(const PropertyBase* property) const {
    const auto* enumProperty = typedCast<EnumPropertyBase>(property);
    return enumProperty != nullptr ? enumProperty->getEnumInfo() : nullptr;
}

// Flag rows reuse the parent's context unchanged and are told apart by flagIndex alone. Without
// enum information the row stays a leaf.
void PropertyTreeItemSource::addFlagsItemNodes(Handle row, bool notify) {
    const PropertyContext context = tree.getData(row).context;
    const VirtualEnumInfoI* info = enumInfoOf(context.property);
    const int count = info != nullptr ? info->count() : 0;
    if (count <= 0) return;
    if (notify) invokeBeforeItemsInsert(indexFromNode(row), RowInsertion{{0, count}});
    for (int i = 0; i < count; ++i) {
        const Handle h = newRow(context, row, kNone);
        if (h == kNone) break;
        PropertyTreeData& data = tree.getData(h);
        data.isFlagItem = true;
        data.flagIndex = uint16_t(i);
    }
    if (notify) invokeAfterItemsInserted();
}

void PropertyTreeItemSource::addSubPropertyNodes(Handle row, const PropertyContext& context, bool notify) {
    const auto* composite = typedCast<MultiPropertyBase>(context.property);
    const PropertyList* subs = composite != nullptr ? composite->getSubProps() : nullptr;
    if (subs == nullptr) return;
    int count = 0;
    // addPropertyRecursive makes no row for a null entry, so nulls must not count either: four
    // entries with one null announce three rows.
    for (int i = 0; i < subs->count(); ++i) count += subs->get(i) != nullptr ? 1 : 0;
    if (count == 0) return;
    if (notify) invokeBeforeItemsInsert(indexFromNode(row), RowInsertion{{0, count}});
    PropertyContext scratch;
    for (int i = 0; i < subs->count(); ++i) addPropertyRecursive(scratch, subs->get(i), row, context, kNone);
    if (notify) invokeAfterItemsInserted();
}

void PropertyTreeItemSource::addGroupNodes(Handle root, int group, Handle before) {
    const Handle row = newRow(rootContext, root, before);
    if (row == kNone) return;
    // Group indices have to stay below 0xFFFE, because that value and 0xFFFF are taken by
    // kParentGroup and kNoGroup.
    tree.getData(row).groupIndex = uint16_t(group);
    const GroupedPropertyList::Group& g = groups.getGroups()[size_t(group)];
    PropertyContext scratch;
    // Starts as the address of scratch itself, which no property target equals, so the first
    // property counts as a new target.
    void* scratchTarget = &scratch;
    for (int k = 0; k < g.count; ++k) {
        // Handles are filed by position in ownList, not within the group: if the group's first
        // property is seventh in the list, its row goes to ownHandles[6].
        addTopLevelProperty(scratch, scratchTarget, groups.getProperty(g, k), row, kNone, ownHandles,
                            groups.getPropertyIdx(g, k));
    }
}

void PropertyTreeItemSource::addExtGroupNodes(Handle root) {
    if (lentList == nullptr || lentList->count() == 0) return;
    const Handle row = newRow(rootContext, root, tree.firstChildOf(root));
    if (row == kNone) return;
    // Not an index into groups, so getValue and computeFlags test for it before they look a group
    // up.
    tree.getData(row).groupIndex = PropertyTreeData::kParentGroup;
    parentGroupRow = row;
    lentHandles.assign(size_t(lentList->count()), kNone);
    PropertyContext scratch;
    void* scratchTarget = &scratch;
    for (int i = 0; i < lentList->count(); ++i)
        addTopLevelProperty(scratch, scratchTarget, lentList->get(i), row, kNone, lentHandles, i);
}

void PropertyTreeItemSource::addExtPropsFlat(Handle before) {
    const int count = lentList != nullptr ? lentList->count() : 0;
    lentHandles.assign(size_t(count), kNone);
    PropertyContext scratch;
    void* scratchTarget = &scratch;
    for (int i = 0; i < count; ++i)
        addTopLevelProperty(scratch, scratchTarget, lentList->get(i), tree.getRoot(), before, lentHandles, i);
}

// from is a position in ownList. Handles of earlier properties are left alone, so ownHandles must
// already have the list's length.
void PropertyTreeItemSource::addOwnPropsFlat(int from) {
    const int count = ownList != nullptr ? ownList->count() : 0;
    PropertyContext scratch;
    void* scratchTarget = &scratch;
    for (int i = from; i < count; ++i)
        addTopLevelProperty(scratch, scratchTarget, ownList->get(i), tree.getRoot(), kNone, ownHandles, i);
}

// ---- Values and metadata ----------------------------------------------------

int32_t PropertyTreeItemSource::lookupMetadataHandle(const PropertyBase* property) const {
    if (property == nullptr || property->parent != nullptr) return -1;
    return overrideOf(property->isChild ? lentList : ownList, property);
}

// Runs op on the value behind a row; data is the operand op expects, such as a ZRValue for
// GetVariant. Direct access is used where the context allows it, and otherwise an ancestor starts
// the walk. False also covers a row from another tree.
bool PropertyTreeItemSource::treeWalkAccess(const PropertyTreeNode& node, PropertyBase::TreeWalkOp op, void* data) {
    if (!node.isValid() || node.getTree() != &tree) return false;
    const Handle row = node.getHandle();
    const PropertyContext& context = tree.getData(row).context;
    const PropertyBase* property = context.property;
    if (property == nullptr) return false;
    const bool writes = op == PropertyBase::SetValue || op == PropertyBase::SetFromVariant;
    // A write needs directRead as well as directWrite; a property lacking either falls through to
    // the routes below even when its address is known.
    if (context.immediateTarget != nullptr && property->directRead && (!writes || property->directWrite))
        return property->directAccess(context, op, data);
    if (property->parent == nullptr || context.parentProperty != nullptr)
        return property->directAccess(context, op, data);
    // A nested value without an address: walk down from the nearest row
    // that knows where its value lives.
    PropertyContext chain[kMaxWalkDepth];
    // The chain runs from the row outwards. Take a top-level property P holding Q, which holds R,
    // with no address for Q or R: for R the chain becomes {R, Q}, and P, not being nested,
    // receives it in treeWalkStart with count 2.
    int count = 0;
    chain[count++] = context;
    for (Handle up = tree.parentOf(row); up != kNone && up != tree.getRoot(); up = tree.parentOf(up)) {
        const PropertyTreeData& upData = tree.getData(up);
        const PropertyContext& upContext = upData.context;
        if (upContext.property == nullptr) return false;
        const bool nested = upContext.property->parent != nullptr && upContext.parentProperty == nullptr;
        if (!nested) return upContext.property->treeWalkStart(upContext, chain, count, op, data);
        // The item row below has already put this property into the chain with its index; adding
        // the header would list the same level twice.
        if (upData.isArrayHeader()) continue;
        if (count == kMaxWalkDepth) return false;
        chain[count++] = upContext;
    }
    return false;
}

ZRValue PropertyTreeItemSource::getVariantForNode(const PropertyTreeNode& node, bool) {
    ZRValue value;
    if (!node.isValid() || !treeWalkAccess(node, PropertyBase::GetVariant, &value)) return ZRValue();
    return value;
}

bool PropertyTreeItemSource::setVariantForNode(const PropertyTreeNode& node, const ZRValue& value) {
    if (!node.isValid()) return false;
    // Reads and writes share one untyped pointer parameter, hence the cast. Code handling
    // SetFromVariant has to treat the value as read-only, since callers pass const objects.
    return treeWalkAccess(node, PropertyBase::SetFromVariant, const_cast<ZRValue*>(&value));
}

bool PropertyTreeItemSource::isDeepNestedNode(const PropertyTreeNode& node) const {
    return node.isValid() && node.data().context.isDeepNested();
}

PropertyMetadata PropertyTreeItemSource::getMetadataForNode(const PropertyTreeNode& node) const {
    if (!node.isValid()) return PropertyMetadata();
    const PropertyTreeData& data = node.data();
    return resolvePropertyMetadata(data.context.property, uint32_t(data.metadataHandle));
}

// An array header stays empty because its items show the values, and a lent property needs its
// childPropsOwner. Deep nested rows go through the tree walk, while the others are read from the
// property directly.
ZRValue PropertyTreeItemSource::valueCell(Handle h) {
    const PropertyTreeData& data = tree.getData(h);
    const PropertyContext& context = data.context;
    if (context.target == nullptr || context.property == nullptr || data.isArrayHeader()) return ZRValue();
    if (context.property->isChild && context.childPropsOwner == nullptr) return ZRValue();
    if (context.isDeepNested()) return getVariantForNode(nodeOf(h), false);
    return context.property->getVariant(context, false);
}

// Rows are told apart in the order group, flag item, property. A flag item also has a property and
// would otherwise show the name and value of the whole flag set.
ZRValue PropertyTreeItemSource::getValue(const ItemIndex& index, int column) {
    const Handle h = nodeFromIndex(index);
    if (h == kNone || h == tree.getRoot()) return ZRValue();
    const PropertyTreeData& data = tree.getData(h);
    if (data.isGroup()) {
        if (column != 0) return ZRValue();
        if (data.groupIndex == PropertyTreeData::kParentGroup) return textValue("Parent");
        const auto& all = groups.getGroups();
        return data.groupIndex < all.size() ? copyValue(all[data.groupIndex].name) : ZRValue();
    }
    const PropertyBase* property = data.context.property;
    if (property == nullptr) return ZRValue();
    if (data.isFlagItem) {
        const VirtualEnumInfoI* info = enumInfoOf(property);
        if (info == nullptr || data.flagIndex >= info->count()) return ZRValue();
        if (column == 0) return textValue(info->getKeywordFromIndex(data.flagIndex));
        const auto* flags = typedCast<FlagsPropertyBase>(property);
        if (column == 1 && flags != nullptr && data.context.target != nullptr &&
            flags->getFlag(data.context, info->getValueFromIndex(data.flagIndex), false))
            return textValue("true");
        return ZRValue();
    }
    switch (column) {
    case 0: {
        if (!data.isArrayItem) return copyValue(property->displayName);
        char buffer[96];
        // With the item name "stop" the third item reads "stop [2]", without one "item [2]"; text
        // beyond the buffer is cut.
        std::snprintf(buffer, sizeof buffer, "%s [%d]", property->itemName.empty() ? "item" : property->itemName.data(),
                      int(data.context.arrayIdx));
        return textValue(buffer);
    }
    case 1: return valueCell(h);
    case 2: return kindName(*property, data.isArrayHeader());
    case 3: return copyValue(property->ownerClassName);
    default: return ZRValue();
    }
}

// kParentGroup is tested before isGroup(), which is true for it too: as a plain index it would be
// out of range and mark the row disabled.
uint32_t PropertyTreeItemSource::computeFlags(Handle h) {
    PropertyTreeData& data = tree.getData(h);
    uint32_t flags = 0;
    if (data.groupIndex == PropertyTreeData::kParentGroup) {
        const bool any = lentList != nullptr && lentList->count() > 0;
        flags = any ? 0x600u : 0x620u;
    } else if (data.isGroup()) {
        const auto& all = groups.getGroups();
        const bool empty = data.groupIndex >= all.size() || all[data.groupIndex].count == 0;
        flags = 0x600u | (empty ? uint32_t(Disabled) : 0u);
    } else if (const PropertyBase* property = data.context.property) {
        // Reasons for hiding add up: an unpublished property or the hidden-row hint hides the row,
        // and a flag item also hides when its enum entry is not shown in editors.
        bool hidden = !isPublished(*property, data.context) || (property->hints & kHintHiddenRow) != 0;
        if (data.isFlagItem) {
            const VirtualEnumInfoI* info = enumInfoOf(property);
            hidden = hidden || (info != nullptr && data.flagIndex < info->count() &&
                                !info->getShowInEditor(data.flagIndex));
        }
        flags = hidden ? uint32_t(Hidden) : 0u;
    }
    data.cachedFlags = flags;
    return flags;
}

uint32_t PropertyTreeItemSource::getFlags(const ItemIndex& index) {
    const Handle h = nodeFromIndex(index);
    if (h == kNone || h == tree.getRoot()) return 0;
    return computeFlags(h);
}

// ---- Cell widgets -----------------------------------------------------------

const PropertyEditorDb::Entry* PropertyTreeItemSource::editorEntryFor(const PropertyTreeNode& node) {
    return editorDb.findBestMatch(node);
}

PropertyEditorBase* PropertyTreeItemSource::createEditor(const ItemIndex& index) {
    const PropertyTreeNode node = nodeOf(index);
    if (!node.isValid() || node.getHandle() == tree.getRoot()) return nullptr;
    return createEditor(node, index, editorEntryFor(node));
}

PropertyEditorBase* PropertyTreeItemSource::createEditor(const PropertyTreeNode& node, const ItemIndex& index,
                                                         const PropertyEditorDb::Entry* entry) {
    if (entry == nullptr || !node.isValid() || node.data().context.property == nullptr) return nullptr;
    PropertyEditorBase* editor = editorDb.createEditor(node, entry);
    if (editor == nullptr) return nullptr;
    editor->setPropertySource(this);
    editor->setRowHandle(node.getHandle());
    editor->assignProperty(node.data().context, index.row);
    return editor;
}

// Returns the reused editor brought up to date, else a new editor, else a text cell. Editors are
// offered in column 1 only, and a null from createEditor, as when no entry matches, leads to the
// text cell.
ZRWidget* PropertyTreeItemSource::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse,
                                                   ItemSourceViewer* viewer, int& columnSpan) {
    const Handle h = nodeFromIndex(index);
    if (h == kNone || h == tree.getRoot()) return ItemSource::createItemWidget(index, column, reuse, viewer, columnSpan);
    const PropertyTreeData& data = tree.getData(h);
    const PropertyBase* property = data.context.property;
    if (column == 1 && property != nullptr && !data.isGroup() && (property->hints & kHintNoEditor) == 0) {
        const PropertyTreeNode node = nodeOf(h);
        const PropertyEditorDb::Entry* entry = editorEntryFor(node);
        auto* old = typedCast<PropertyEditorBase>(reuse);
        // Reuse needs the same property and the exact editor type chosen now. The row may still
        // differ, so context, handle and row number are rebound.
        if (old != nullptr && entry != nullptr && old->getRowContext().property == property &&
            old->typeId() == entry->editorType) {
            old->setRowContext(data.context);
            old->setRowHandle(h);
            old->setRowNumber(index.row);
            if (old->getMetadataHandle() != data.metadataHandle) {
                old->setMetadataHandle(data.metadataHandle);
                old->onPropertyAssigned();
            }
            // An editor in use is not refreshed, or the input in progress could be replaced by the
            // stored value.
            if (!old->isEditing()) old->updateFromProperty();
            return old;
        }
        if (PropertyEditorBase* editor = createEditor(node, index, entry)) return editor;
    }
    auto* cell = typedCast<ZRPropertyTextFieldMultiline>(reuse);
    if (cell == nullptr) {
        cell = new ZRPropertyTextFieldMultiline();
        cell->setTextAlign(TextAlign::Left);
        cell->setSqueezable(true);
        cell->setTextSelectable(false);
    }
    // A reused cell may carry the description and keyword of another row, so both are emptied
    // before column 0 sets them again.
    cell->setDescription({});
    cell->setKeyword({});
    cell->setText(getString(index, column));
    if (column == 0 && property != nullptr && !data.isGroup() && !data.isFlagItem) {
        cell->setDescription(property->description);
        cell->setKeyword(property->keyword);
    }
    if (column == 0 && data.isGroup()) columnSpan = 0;
    return cell;
}

void PropertyTreeItemSource::onUpdateItemRowWidget(uint32_t, const ItemIndex& index, ZRWidget* rowWidget,
                                                   ItemSourceViewer*) {
    if (rowWidget == nullptr) return;
    static const ZRID kLevels[] = {makeZRID("level1"), makeZRID("level2"), makeZRID("level3")};
    // A row widget may have served another row before, so earlier styling is undone: level classes
    // here, the group class or the fixed height in the branches below.
    for (ZRID level : kLevels) rowWidget->removeCSSClass(level);
    const Handle h = nodeFromIndex(index);
    const bool groupRow = h != kNone && h != tree.getRoot() && tree.getData(h).isGroup();
    rowWidget->addCSSClass(makeZRID("property"));
    if (groupBy != GroupBy::Flat && groupRow) {
        rowWidget->addCSSClass(makeZRID("group"));
        rowWidget->clearLayoutParams();
    } else {
        rowWidget->removeCSSClass(makeZRID("group"));
        // Depths 1 to 3 map to kLevels[0] to kLevels[2]; deeper rows get no level class.
        const int depth = getDepth(index);
        if (depth >= 1 && depth <= 3) rowWidget->addCSSClass(kLevels[depth - 1]);
        LayoutParams params;
        params.setHeight(rowHeight);
        rowWidget->setLayoutParams(params);
    }
    rowWidget->setPaintParentBackground(true);
}

// ---- After an editor wrote --------------------------------------------------

void PropertyTreeItemSource::notifyChildrenChanged(Handle parent) {
    // Both ends of the range are included, so three children give {0, 2}; a childless row sends
    // nothing.
    const int count = tree.childCountOf(parent);
    if (count > 0) invokeAfterItemDataChanged(indexFromNode(parent), RowDataChange{{0, count - 1}});
}

// Expects the value to be stored already. The target widget is invalidated and valueSet emitted
// before the row notices; intermediate is only passed on to valueSet.
void PropertyTreeItemSource::editorHasSetPropertyValue(const PropertyTreeNode& node, bool intermediate) {
    if (!node.isValid() || node.getTree() != &tree) return;
    const PropertyContext& context = node.data().context;
    if (context.targetType == PropertyContext::Widget && context.target != nullptr)
        static_cast<ZRWidget*>(context.target)->invalidate();
    valueSet.emit(node, intermediate);
    const Handle row = node.getHandle();
    const Handle parent = tree.parentOf(row);
    if (parent == kNone) return;
    const PropertyTreeData& parentData = tree.getData(parent);
    const PropertyBase* parentProperty = parentData.context.property;
    // A composite array item is written as a whole: its siblings changed too.
    if (parent != tree.getRoot() && parentProperty != nullptr && parentProperty->kind == PropertyKind::Multi &&
        (parentData.isArrayItem || parentProperty->isArray))
        notifyChildrenChanged(parent);
    // Ancestors are announced too, as their cells may depend on the written part. Editing x of a
    // point that sits at top level sends a notice for x's row under the point, then one for the
    // point's row under the root, where the loop ends.
    for (Handle child = row, up = parent; up != kNone; child = up, up = tree.parentOf(up)) {
        invokeAfterItemDataChanged(indexFromNode(up), RowDataChange{{rowOf(child), rowOf(child)}});
        if (up == tree.getRoot()) break;
    }
}

} // namespace zr
