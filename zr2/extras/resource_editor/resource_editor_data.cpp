/*
 * Keeps one resource text in step with the node tree, the widgets and the selection made from it.
 * A load stores the text in source, hands it to the text engine, refreshes the tree and widgets,
 * picks a first selection, and only then signals the panes and deletes the parked widgets. A
 * property write runs the other way: the widget leads to its node, a writer returns the new text,
 * and a signal tells whether a value changed or a node was added. Selection entries and
 * node-to-widget entries are safe pointers, so either can read null once its widget has died.
 */
#include "resource_editor/resource_editor_data.h"

#include "resource_editor/res_edit_window_base.h"
#include "resource_editor/resource_editor_host.h"
#include "resource_editor/item_source_css_var_list.h"
#include "resource_editor/item_source_registered_widget_list.h"
#include "zr/model/item_source_font_list.h"

#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/model/item_source_font_list.h"
#include "zr/resource/property/property_base.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/logger.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <functional>
#include <new>

namespace zr {

// Both containers are made up front, which is why the rest of the class dereferences them without
// a null check.
ResourceEditorData::ResourceEditorData()
    : buildContainer(std::make_unique<BuildContainer>()), obsoleteWidgets(std::make_unique<ZRWidget>()) {
    setMultiline(true);
    setWrapping(false);
    setWhitespaceVisibility(WhiteSpaceVisibility::Trailing);
}

// The first call builds the list and later calls hand back the same one; the two getters below
// work the same way.
ItemSourceRegisteredWidgetList& ResourceEditorData::getRegisteredWidgets() {
    if (registeredWidgets == nullptr) registeredWidgets = std::make_unique<ItemSourceRegisteredWidgetList>();
    return *registeredWidgets;
}

ItemSourceCSSVarList& ResourceEditorData::getCSSVarList() {
    if (cssVars == nullptr) cssVars = std::make_unique<ItemSourceCSSVarList>();
    return *cssVars;
}

ItemSourceFontList& ResourceEditorData::getFontList() {
    if (fonts == nullptr) fonts = std::make_unique<ItemSourceFontList>();
    return *fonts;
}

// The lookups and the selection are emptied first, so none of them refers to a widget while the
// widgets are being deleted.
ResourceEditorData::~ResourceEditorData() {
    primary = nullptr;
    selection.clear();
    nodeToWidget.clear();
    widgetToNode.clear();
    buildContainer->deleteAllChildren();
    // The container is owned by a unique_ptr here but may also sit in a window's widget tree. It
    // has to leave that parent before the pointer frees it, or the parent would keep a dangling
    // child.
    if (ZRWidget* parent = buildContainer->getParent()) parent->removeChild(buildContainer.get());
    obsoleteWidgets->deleteAllChildren();
}

// host is a plain pointer that cannot tell when its window dies. The safe pointer to the window is
// kept beside it as the sign of life, and getMainWindow checks that one before giving out host.
void ResourceEditorData::setMainWindow(ResourceEditorHost* window) {
    host = window;
    hostWindow = window != nullptr ? window->hostWindow() : nullptr;
}

ResourceEditorHost* ResourceEditorData::getMainWindow() const {
    return hostWindow.get() != nullptr ? host : nullptr;
}

WindowManager* ResourceEditorData::getWindowManager() const {
    ResourceEditorHost* h = getMainWindow();
    return h != nullptr ? h->getWindowManager() : nullptr;
}

// Gives null once the window is gone, so signals sent with this origin then name no pane.
ResEditWindowBase* ResourceEditorData::mainOrigin() const {
    ResourceEditorHost* h = getMainWindow();
    return h != nullptr ? h->hostWindow() : nullptr;
}

void ResourceEditorData::withSourcePaneSuppressed(void (*fn)(ResourceEditorData&)) {
    ResourceEditorHost* h = getMainWindow();
    ResEditWindowBase* pane = h != nullptr ? h->findOpenPane("WindowSourceEditor") : nullptr;
    // The earlier state is kept and put back after fn, so a call made while changes are already
    // suppressed does not switch them on again too early. Without an open source pane, fn simply
    // runs.
    const bool before = pane != nullptr && pane->setSuppressSourceChanges(true);
    fn(*this);
    if (pane != nullptr) pane->setSuppressSourceChanges(before);
}

PropertyWriter ResourceEditorData::getPropertyWriter() {
    return PropertyWriter(qk::DimensionConverter{96, 96}, *this);
}

PropertyWriter ResourceEditorData::getPropertyWriter(const ZRWidget* widget) {
    return PropertyWriter(widget != nullptr ? widget->dimConv() : qk::DimensionConverter{96, 96}, *this);
}

// ---- Lookups ---------------------------------------------------------------------

ZRNode* ResourceEditorData::getNodeFromWidget(const ZRWidget* widget) const {
    if (widget == nullptr) return nullptr;
    const auto found = widgetToNode.find(widget);
    return found != widgetToNode.end() ? found->second : nullptr;
}

// A found entry can still give null: the map keeps the holder after its widget has died, and the
// safe pointer inside then reads null.
ZRWidget* ResourceEditorData::getWidgetFromNode(const ZRNode* node) const {
    if (node == nullptr) return nullptr;
    const auto found = nodeToWidget.find(node);
    return found != nodeToWidget.end() ? found->second->widget.get() : nullptr;
}

void ResourceEditorData::addWidgetNodeLookup(ZRWidget* widget, ZRNode* node) {
    if (widget == nullptr || node == nullptr) return;
    widgetToNode[widget] = node;
}

void ResourceEditorData::addNodeWidgetLookup(ZRNode* node, ZRWidget* widget) {
    if (node == nullptr || widget == nullptr) return;
    // Adding a node a second time reuses its holder and only points it at the new widget.
    std::unique_ptr<WidgetHolder>& holder = nodeToWidget[node];
    if (holder == nullptr) holder = std::make_unique<WidgetHolder>();
    holder->widget = widget;
}

ZRNode* ResourceEditorData::getNextWidgetNode(const ZRNode* node) const {
    for (ZRNode* n = node != nullptr ? node->getNextSibling() : nullptr; n != nullptr; n = n->getNextSibling())
        if (getWidgetFromNode(n) != nullptr) return n;
    return nullptr;
}

// Walks forward from the first sibling and keeps the latest match, stopping at node itself. With
// siblings A, B, C, D where only A and C have widgets, asking for D gives C, and asking for A
// gives null.
ZRNode* ResourceEditorData::getPrevWidgetNode(const ZRNode* node) const {
    if (node == nullptr || node->getParent() == nullptr) return nullptr;
    ZRNode* found = nullptr;
    for (ZRNode* n = node->getParent()->getFirstChild(); n != nullptr && n != node; n = n->getNextSibling())
        if (getWidgetFromNode(n) != nullptr) found = n;
    return found;
}

// A node counts as its own ancestor here, since the walk starts at node and not at its parent.
bool ResourceEditorData::isNodeAncestor(const ZRNode* ancestor, const ZRNode* node) {
    for (const ZRNode* n = node; n != nullptr; n = n->getParent())
        if (n == ancestor) return true;
    return false;
}

// Matches only the very nodes of the selected widgets; a node nested below one of them gives
// false.
bool ResourceEditorData::isNodeInSelectedWidgets(const ZRNode* node) const {
    if (node == nullptr) return false;
    for (const WidgetSafePtr& w : selection)
        if (w.get() != nullptr && getNodeFromWidget(w.get()) == node) return true;
    return false;
}

void ResourceEditorData::clearObsoleteWidgets() {
    obsoleteWidgets->deleteAllChildren();
}

// Takes the widget out of the live tree without deleting it, so pointers to it stay valid until
// clearObsoleteWidgets runs.
void ResourceEditorData::parkObsolete(ZRWidget* widget) {
    if (widget == nullptr) return;
    if (ZRWidget* parent = widget->getParent()) parent->removeChild(widget);
    obsoleteWidgets->addChildRelative(widget, WidgetZRel::Before, nullptr);
}

// ---- Loading and saving ----------------------------------------------------------------

namespace {

// The whole file; false when it cannot be opened, its buffer cannot be
// reserved, or it reads short.
bool readWholeFile(std::string_view path, std::unique_ptr<char[]>& bytes, size_t& length) {
    File file;
    if (!file.openRead(FilePath(path))) return false;
    const size_t size = size_t(file.size());
    // The nothrow form turns a size that cannot be reserved into a plain false instead of an
    // exception. bytes stays null if opening or reserving fails, while a short read leaves the
    // buffer set and length at what arrived; loadFile relies on this difference.
    bytes.reset(new (std::nothrow) char[size + 1]);
    if (bytes == nullptr) return false;
    length = file.read(bytes.get(), 1, size);
    return length == size;
}

} // namespace

bool ResourceEditorData::loadFile(std::string_view path) {
    std::unique_ptr<char[]> bytes;
    size_t length = 0;
    if (!readWholeFile(path, bytes, length) && bytes == nullptr) return false;
    const std::string_view text(bytes.get(), length);
    filePath = qk::ImmutableString(path);
    diskPath = filePath;
    // The hash is taken from the bytes as read, before the text goes through the engine, so
    // changedOnDisk later compares like with like.
    rememberDiskBytes(text);
    loadFromString(text);
    return true;
}

void ResourceEditorData::loadFromString(std::string_view text) {
    source = qk::ImmutableString(text);
    modified = false;
    // New lines are written the way the file's first line ends.
    const size_t lf = text.find('\n');
    // For "a\r\nb" the first line feed is at 2 and the character at 1 is a carriage return, so the
    // flag is set. The lf > 0 test keeps a text that starts with a line feed from reading before
    // its beginning. A text without line breaks gives false.
    crlfLineBreaks = lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r';
    updateStyleEditFromSource();
    refreshFromSource();
    for (ZRNode* n = root.getFirstChild(); n != nullptr; n = n->getNextSibling()) {
        if (ZRWidget* w = getWidgetFromNode(n)) {
            // The first top-level node with a widget is selected silently, because the
            // sourceLoaded signal that follows already tells the panes to look again.
            setSelectedWidget(w, nullptr, false);
            break;
        }
    }
    sourceLoaded.emit(mainOrigin());
    // Parked widgets are deleted only after the signal, so a pane still holding one can let go of
    // it while handling sourceLoaded.
    clearObsoleteWidgets();
}

ReplaceFileResult ResourceEditorData::saveFile(std::string_view requested) {
    // The path may be a view of the document's own path text.
    const std::string path(requested);
    const ReplaceFileResult saved = replaceFile(path, source.view());
    // Returning here leaves the path, the remembered hash and the modified flag as they were, so
    // the document still counts as unsaved.
    if (!saved) return saved;
    filePath = qk::ImmutableString(path);
    diskPath = filePath;
    rememberDiskBytes(source.view());
    modified = false;
    return saved;
}

void ResourceEditorData::rememberDiskBytes(std::string_view bytes) {
    diskHash = std::hash<std::string_view>()(bytes);
}

bool ResourceEditorData::changedOnDisk(std::string_view path) const {
    // Paths are compared as text, so only the spelling last loaded or saved can give true.
    if (diskPath.empty() || diskPath.view() != path || !File::fileExists(path)) return false;
    std::unique_ptr<char[]> bytes;
    size_t length = 0;
    // What cannot be read back counts as changed: better asked than lost.
    if (!readWholeFile(path, bytes, length)) return true;
    return std::hash<std::string_view>()(std::string_view(bytes.get(), length)) != diskHash;
}

// Takes the same route as a load, with an empty text, but reports structureChanged. diskPath and
// diskHash are kept, so changedOnDisk still answers for the last file.
void ResourceEditorData::clear() {
    filePath = qk::ImmutableString();
    source = qk::ImmutableString();
    modified = false;
    updateStyleEditFromSource();
    refreshFromSource();
    structureChanged.emit(mainOrigin());
    clearObsoleteWidgets();
}

void ResourceEditorData::updateStyleEditFromSource() {
    withSourcePaneSuppressed([](ResourceEditorData& d) { d.setText(d.source); });
}

// The opposite direction of updateStyleEditFromSource: the engine's text replaces source. modified
// is set without comparing the two texts.
void ResourceEditorData::updateSourceFromStyleEdit() {
    modified = true;
    getText(source);
}

// ---- Caret and offsets -------------------------------------------------------------------

namespace {

int valueEnd(const ZRNode* node) {
    return node->getPosition().valueOffset + node->getPosition().valueLength;
}

} // namespace

// Returns the first child whose value ends at or after offset, or goes down into a child when
// offset lies past its value but before the next sibling's name. If A's value ends at 10 and its
// next sibling starts at 50, offset 30 searches A's children. Null comes back only for a null or
// childless parent, as the last child takes whatever is left.
ZRNode* ResourceEditorData::findClosestNodeFromGlobalOffset(int offset, ZRNode* parent) {
    if (parent == nullptr) return nullptr;
    for (ZRNode* child = parent->getFirstChild(); child != nullptr; child = child->getNextSibling()) {
        if (valueEnd(child) >= offset) return child;
        ZRNode* next = child->getNextSibling();
        if (next == nullptr || offset < next->getPosition().nameOffset) {
            ZRNode* inner = findClosestNodeFromGlobalOffset(offset, child);
            // The inner search can return a node that starts at or after offset; the caret then
            // still belongs to child.
            return inner != nullptr && inner->getPosition().nameOffset < offset ? inner : child;
        }
    }
    return nullptr;
}

ZRNode* ResourceEditorData::findClosestNodeFromGlobalOffset(int offset) {
    ZRNode* node = findClosestNodeFromGlobalOffset(offset, &root);
    if (node == nullptr) return nullptr;
    const int end = valueEnd(node);
    const int length = int(source.size());
    if (end >= offset || end >= length) return node;
    // Tabs between the line start and the caret say which level it is on.
    int tabs = 0;
    // Scans backwards from the caret to the end of the node's value. Clamping offset to the text's
    // length keeps the index in range.
    for (int i = std::min(offset, length) - 1; i >= end && i >= 0; --i) {
        const char c = source.view()[size_t(i)];
        if (c == '\t') {
            ++tabs;
        } else if (c == '\n') {
            // Fewer tabs than the node's depth means the caret has moved out of it. With a node at
            // depth 2 and one tab before the caret, the walk climbs to the parent at depth 1. Only
            // the line break nearest the caret counts, hence the break after it.
            while (tabs < node->getDepth() && node->getParent() != nullptr)
                node = node->getParent();
            break;
        } else if (c == ',' && node->getPosition().hasColonValue) {
            // A comma on the caret's own line closes a value written after a colon, so what
            // follows belongs to the enclosing node.
            return node->getParent();
        }
    }
    return node;
}

// Climbs from the caret's node to the nearest one with a live widget, so a caret inside a property
// finds the widget that has it.
ZRWidget* ResourceEditorData::findWidgetFromCaretPosition() {
    for (ZRNode* n = findClosestNodeFromGlobalOffset(caretGetGlobalOfs()); n != nullptr; n = n->getParent())
        if (ZRWidget* w = getWidgetFromNode(n)) return w;
    return nullptr;
}

// ---- Selection --------------------------------------------------------------------------

ZRWidget* ResourceEditorData::findSelectableWidget(ZRWidget* widget) const {
    if (widget == nullptr || widget == buildContainer.get() || !buildContainer->isAncestorOf(widget)) return nullptr;
    if (showAll) return widget;
    for (ZRWidget* w = widget; w != nullptr && w != buildContainer.get(); w = w->getParent())
        if (getNodeFromWidget(w) != nullptr) return w;
    return nullptr;
}

void ResourceEditorData::setSelectionRaw(ZRWidget* widget) {
    primary = widget;
    selection.clear();
    if (widget != nullptr) selection.emplace_back(widget);
}

void ResourceEditorData::setSelectedWidget(ZRWidget* widget, Origin origin, bool notify) {
    widget = findSelectableWidget(widget);
    // Selecting the sole selected widget again does nothing, except while pasteAsSibling is set:
    // the call must then go through to reset that flag.
    if (!pasteAsSibling && primary.get() == widget && selection.size() == 1) return;
    pasteAsSibling = false;
    setSelectionRaw(widget);
    if (notify) selectedWidgetChanged.emit(origin);
}

// Takes the widget as given, without findSelectableWidget, leaves pasteAsSibling alone and emits
// nothing.
void ResourceEditorData::setPrimarySelectionOnly(ZRWidget* widget) {
    setSelectionRaw(widget);
}

void ResourceEditorData::addSelectedWidget(ZRWidget* widget, Origin origin, bool notify) {
    widget = findSelectableWidget(widget);
    if (widget == nullptr) return;
    pasteAsSibling = false;
    if (primary.get() != widget) {
        // A widget that is already selected becomes primary but keeps its place. With A, B
        // selected and B primary, adding A leaves the order A, B and makes A primary.
        if (!isWidgetSelected(widget)) selection.emplace_back(widget);
        primary = widget;
    }
    if (notify) selectedWidgetChanged.emit(origin);
}

void ResourceEditorData::removeSelectedWidget(ZRWidget* widget, Origin origin, bool notify) {
    widget = findSelectableWidget(widget);
    const auto found = std::find_if(selection.begin(), selection.end(),
                                    [widget](const WidgetSafePtr& w) { return w.get() == widget; });
    // A null widget can match an entry whose widget has died, so the search result alone is not
    // enough.
    if (widget == nullptr || found == selection.end()) return;
    selection.erase(found);
    // The most recently added remaining entry takes over: removing primary C from A, B, C makes B
    // primary. Removing a widget that is not primary leaves primary alone.
    if (primary.get() == widget) primary = selection.empty() ? nullptr : selection.back().get();
    pasteAsSibling = false;
    if (notify) selectedWidgetChanged.emit(origin);
}

void ResourceEditorData::toggleSelectedWidget(ZRWidget* widget, Origin origin, bool notify) {
    widget = findSelectableWidget(widget);
    if (isWidgetSelected(widget)) removeSelectedWidget(widget, origin, notify);
    else addSelectedWidget(widget, origin, notify);
}

void ResourceEditorData::clearSelectedWidgets(Origin origin, bool notify) {
    setSelectionRaw(nullptr);
    pasteAsSibling = false;
    if (notify) selectedWidgetChanged.emit(origin);
}

// A node without a widget clears the selection, since setSelectedWidget then receives null.
void ResourceEditorData::setSelectedNode(ZRNode* node, Origin origin, bool notify) {
    setSelectedWidget(getWidgetFromNode(node), origin, notify);
}

bool ResourceEditorData::isWidgetSelected(const ZRWidget* widget) const {
    if (widget == nullptr) return false;
    return std::any_of(selection.begin(), selection.end(),
                       [widget](const WidgetSafePtr& w) { return w.get() == widget; });
}

int ResourceEditorData::getSelectedWidgetCount() const {
    return int(std::count_if(selection.begin(), selection.end(),
                             [](const WidgetSafePtr& w) { return w.get() != nullptr; }));
}

std::vector<ZRWidget*> ResourceEditorData::getSelectedWidgets() const {
    std::vector<ZRWidget*> out;
    for (const WidgetSafePtr& w : selection)
        if (w.get() != nullptr) out.push_back(w.get());
    return out;
}

// ---- Property writes ------------------------------------------------------------------------

const PropertyBase* ResourceEditorData::findProperty(ZRWidget* widget, std::string_view name) {
    if (widget == nullptr) return nullptr;
    // The widget's own properties are searched before the lent ones, so its own wins if both lists
    // hold the keyword.
    const InstanceProperties props = WidgetRegistry::instance().getInstanceProperties(widget);
    for (const PropertyList* list : {&props.ownProps, &props.lentProps})
        for (int i = 0; i < list->count(); ++i)
            if (const PropertyBase* p = list->get(i); p != nullptr && p->keyword.view() == name) return p;
    return nullptr;
}

namespace {

bool holdsNul(const ZRValue& value) {
    if (value.getType() == ZRValue::String) return value.stringValue().view().find('\0') != std::string_view::npos;
    const ZRValueArray* items = value.getType() == ZRValue::Array ? value.getArray() : nullptr;
    // Arrays are searched at every depth, so a NUL in a string two arrays down is found too.
    for (int i = 0; items != nullptr && i < items->count(); ++i)
        if (holdsNul(*items->getValue(i))) return true;
    return false;
}

bool subtreeHoldsNul(const ZRNode& node) {
    if (holdsNul(node.getValue())) return true;
    for (const ZRNode* child = node.getFirstChild(); child != nullptr; child = child->getNextSibling())
        if (subtreeHoldsNul(*child)) return true;
    return false;
}

// The reader ends a text at a NUL byte, however it is written, so a value
// holding one cannot come back from the text: it is refused with a message
// instead of being written cut short.
bool fitsResourceText(const PropertySerializer& writer, const PropertyContext& context) {
    // The value is first written into a scratch node, so the check sees what the writer would
    // produce, nested members included, while the document's tree stays untouched.
    ZRNode written;
    writer.setNodeValueRecursive(&written, context);
    if (!subtreeHoldsNul(written)) return true;
    const std::string_view keyword = context.property->keyword.view();
    ZRSystem::getLogger().logPrintf(LogLevel::Warning,
                                    "The value of \"%.*s\" holds a NUL byte, which resource text cannot keep; "
                                    "the text was left as it was.",
                                    int(keyword.size()), keyword.data());
    return false;
}

} // namespace

template <class Update>
bool ResourceEditorData::writePropertyOf(const PropertyContext& top, Origin origin,
                                         const PropertySerializer::IdNameLookup& idNames, Update&& update) {
    ZRWidget* widget = top.getWidget();
    ZRNode* node = getNodeFromWidget(widget);
    if (node == nullptr || top.property == nullptr) return false;
    // Must be read before the update, as it records whether the text already had this property; it
    // decides between valueChanged and nodeAdded below.
    const bool existed = node->getNodeInternal(top.property->keyword.view()) != nullptr;
    PropertyWriter writer = getPropertyWriter(widget);
    writer.idName = idNames;
    // Refusing comes before source and modified are assigned, so a false result leaves both
    // unchanged and emits no signal.
    if (!fitsResourceText(writer, top)) return false;
    source = update(writer, node);
    modified = true;
    (existed ? valueChanged : nodeAdded).emit(origin);
    return true;
}

bool ResourceEditorData::writeChangedProperty(const PropertyContext& context, Origin origin, bool flag,
                                              const PropertySerializer::IdNameLookup& idNames) {
    return writePropertyOf(context, origin, idNames, [&](PropertyWriter& writer, ZRNode* node) {
        return writer.updatePropertyInSource(source.view(), node, context, flag);
    });
}

bool ResourceEditorData::writeChangedProperty(const PropertySerializer::ContextChain& contexts, Origin origin,
                                              bool flag, const PropertySerializer::IdNameLookup& idNames) {
    // back() below needs at least one entry.
    if (contexts.empty()) return false;
    // The chain runs from the changed member out to the widget's property.
    return writePropertyOf(contexts.back(), origin, idNames, [&](PropertyWriter& writer, ZRNode* node) {
        return writer.updatePropertyInSource(source.view(), node, contexts, flag);
    });
}

bool ResourceEditorData::writeChangedProperty(std::string_view name, const PropertyContext& context, Origin origin,
                                              bool flag) {
    const PropertyBase* property = findProperty(context.getWidget(), name);
    if (property == nullptr) return false;
    // The found property is wrapped in a top-level context for the same widget, and the context
    // overload does the write.
    return writeChangedProperty(context.getTopLevelContext(property, 0), origin, flag);
}

} // namespace zr
