#pragma once

#include "qk/container/signal.h"
#include "qk/string/immutable_string.h"
#include "resource_editor/build_container.h"
#include "resource_editor/button_glyphs.h"
#include "resource_editor/node_reconcile.h"
#include "resource_editor/property_writer.h"
#include "zr/file/replace_file.h"
#include "zr/resource/parser/zr_node.h"
#include "zr/resource/property/property_context.h"
#include "zr/text/style_edit.h"
#include "zr/widget/inflate_info.h"
#include "zr/widget/zr_widget.h"

#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zr {

class ItemSourceCSSVarList;
class ItemSourceFontList;
class ItemSourceRegisteredWidgetList;
class PropertyBase;
class ResEditWindowBase;
class ResourceEditorHost;
class WindowManager;
class WidgetEvent;
struct WidgetRegistryEntry;

// The resource editor's document: one resource text, the node tree read
// from it, the widgets built from the tree and the selection among them. It
// is the text engine the source pane shows, so typing there and edits made
// elsewhere share one text and one undo history. The text is the truth:
// every edit is written into it and the tree and widgets follow by a
// refresh. Each change names the pane that caused it (or none).
class ResourceEditorData : public StyleEdit {
public:
    using Origin = ResEditWindowBase*;

    // A widget pointer that clears itself when the widget dies.
    struct WidgetHolder {
        WidgetSafePtr widget;
    };

    // Results of tryIncrementalRefresh.
    enum RefreshResult : int { Refreshed = 0, NotAttempted = 1, Failed = 2 };

    ResourceEditorData();
    ~ResourceEditorData() override;

    const qk::ImmutableString& getFilePath() const { return filePath; }
    void setFilePath(std::string_view path) { filePath = qk::ImmutableString(path); }
    const qk::ImmutableString& getSource() const { return source; }
    ZRNode& getRoot() { return root; }
    BuildContainer& getBuildContainer() { return *buildContainer; }
    ButtonGlyphs& getButtonGlyphs() { return glyphs; }
    ZRWidget& getObsoleteWidgets() { return *obsoleteWidgets; }
    const std::vector<int>& getCommentLines() const { return commentLines; }
    bool isModified() const { return modified; }
    bool getShowAll() const { return showAll; }
    void setShowAll(bool on) { showAll = on; }
    bool getPasteAsSibling() const { return pasteAsSibling; }

    // The owning window; null once it has died.
    void setMainWindow(ResourceEditorHost* host);
    ResourceEditorHost* getMainWindow() const;
    WindowManager* getWindowManager() const;
    // The lists the panes offer: widget classes, theme variables, fonts.
    ItemSourceRegisteredWidgetList& getRegisteredWidgets();
    ItemSourceCSSVarList& getCSSVarList();
    ItemSourceFontList& getFontList();

    // A writer for structural edits (96 to 96 DPI) or for one widget's units.
    PropertyWriter getPropertyWriter();
    PropertyWriter getPropertyWriter(const ZRWidget* widget);

    // ---- Lookups ---------------------------------------------------------------
    ZRNode* getNodeFromWidget(const ZRWidget* widget) const;
    ZRWidget* getWidgetFromNode(const ZRNode* node) const;
    void addWidgetNodeLookup(ZRWidget* widget, ZRNode* node);
    void addNodeWidgetLookup(ZRNode* node, ZRWidget* widget);
    void clearWidgetNodeLookup() { widgetToNode.clear(); }
    void clearNodeWidgetLookup() { nodeToWidget.clear(); }
    ZRNode* getNextWidgetNode(const ZRNode* node) const;
    ZRNode* getPrevWidgetNode(const ZRNode* node) const;
    static bool isNodeAncestor(const ZRNode* ancestor, const ZRNode* node);
    bool isNodeInSelectedWidgets(const ZRNode* node) const;
    void clearObsoleteWidgets();

    // ---- Loading and saving ------------------------------------------------------
    bool loadFile(std::string_view path);
    void loadFromString(std::string_view text);
    // Saves over path as replaceFile does (through links, keeping the file's
    // permission bits); a failure changes nothing, here or on disk, and says
    // why.
    ReplaceFileResult saveFile(std::string_view path);
    // Whether the file at path holds other bytes than this document last
    // read from or wrote to it there; false when nothing is there, or the
    // document never had that path.
    bool changedOnDisk(std::string_view path) const;
    void clear();
    void updateStyleEditFromSource();
    void updateSourceFromStyleEdit();

    // ---- Refresh ---------------------------------------------------------------
    void refreshFromSource();
    bool refreshFromSourceIncremental();
    RefreshResult tryIncrementalRefresh();
    void refreshFromSourceFull();
    bool onCreateWidgetFromNode(ZRWidget* widget, const WidgetRegistryEntry* entry, ZRNode* node);

    // ---- Caret and offsets -------------------------------------------------------
    static ZRNode* findClosestNodeFromGlobalOffset(int offset, ZRNode* parent);
    ZRNode* findClosestNodeFromGlobalOffset(int offset);
    ZRWidget* findWidgetFromCaretPosition();

    // ---- Selection ---------------------------------------------------------------
    ZRWidget* findSelectableWidget(ZRWidget* widget) const;
    void setSelectedWidget(ZRWidget* widget, Origin origin, bool notify);
    void setPrimarySelectionOnly(ZRWidget* widget);
    void addSelectedWidget(ZRWidget* widget, Origin origin, bool notify);
    void removeSelectedWidget(ZRWidget* widget, Origin origin, bool notify);
    void toggleSelectedWidget(ZRWidget* widget, Origin origin, bool notify);
    void clearSelectedWidgets(Origin origin, bool notify);
    void setSelectedNode(ZRNode* node, Origin origin, bool notify);
    bool isWidgetSelected(const ZRWidget* widget) const;
    int getSelectedWidgetCount() const;
    ZRWidget* getPrimarySelectedWidget() const { return primary.get(); }
    // The live selected widgets in the order they were selected.
    std::vector<ZRWidget*> getSelectedWidgets() const;

    // ---- Edits ---------------------------------------------------------------------
    // Reads text as nodes and writes them into parent before `before` (last
    // when null); the widget at the first inserted node, or null.
    ZRWidget* insertString(std::string_view text, ZRNode* parent, ZRNode* before);
    // The nodes without a listed ancestor as text, in document order.
    qk::ImmutableString serializeNodes(const std::vector<ZRNode*>& nodes);
    // The text of the selected nodes, else of the primary one.
    qk::ImmutableString createCopyString();
    // Cuts removedNodes and inserts text; the widget at the first inserted
    // node, or null. One undo step.
    ZRWidget* applyDrop(std::string_view text, const std::vector<ZRNode*>& removedNodes, ZRNode* parent,
                        ZRNode* before);
    // Moves (or copies) nodes into parent before `before`; null, with
    // nothing changed, for a drop into one of the nodes themselves.
    ZRWidget* dropNodes(const std::vector<ZRNode*>& nodes, ZRNode* parent, ZRNode* before, bool copy);
    void cmdCopy();
    void cmdCut(Origin origin);
    void cmdPaste(Origin origin);
    void cmdDuplicate(Origin origin);
    void cmdDelete(Origin origin);
    void cmdUndo(Origin origin);
    void cmdRedo(Origin origin);
    void cmdNew();
    void cmdOpen();
    void cmdSave();
    void cmdSaveAs();
    void cmdFind();
    // The shortcuts and command ids every pane shares; true when handled.
    bool handleShortcut(const WidgetEvent& event, Origin origin);

    // ---- Property writes ------------------------------------------------------------
    static const PropertyBase* findProperty(ZRWidget* widget, std::string_view name);
    // Write a widget property's current value into the text as one undo
    // step. False, with the text unchanged, when the widget has no node or
    // the value holds a NUL byte (the text cannot keep one; a warning says so).
    // Ids are written as the names idNames gives for them.
    bool writeChangedProperty(const PropertyContext& context, Origin origin, bool flag,
                              const PropertySerializer::IdNameLookup& idNames = {});
    bool writeChangedProperty(const PropertySerializer::ContextChain& contexts, Origin origin, bool flag,
                              const PropertySerializer::IdNameLookup& idNames = {});
    bool writeChangedProperty(std::string_view name, const PropertyContext& context, Origin origin, bool flag);

    // Emitted with the pane that caused the change.
    qk::Signal<Origin> sourceLoaded;
    qk::Signal<Origin> structureChanged;
    qk::Signal<Origin> selectedWidgetChanged;
    qk::Signal<Origin> nodeAdded;
    qk::Signal<Origin> valueChanged;

private:
    // Reads the source into target, comment lines into lines.
    void parseSource(ZRNode& target, std::vector<int>& lines) const;
    void parkObsolete(ZRWidget* widget);
    // Moves widget into the content root of parent right after `after`, or
    // first without one.
    static void placeAfter(ZRWidget* parent, ZRWidget* widget, ZRWidget* after);
    // Steps of tryIncrementalRefresh once the plan holds.
    bool applyStructuralPlan(const ReconcilePlan& plan, ZRNode& newRoot);
    bool applyValuePlan(const ReconcilePlan& plan, ZRNode& newRoot);
    ZRWidget* parentWidgetFor(const ReconcileOp& op, const ZRNode& newRoot) const;
    InflateInfo::Callback creationCallback();
    ZRWidget* buildNode(ZRWidget* parent, ZRNode* node);
    void takeOverTree(ZRNode& newRoot, std::vector<int>& newComments);
    void setSelectionRaw(ZRWidget* widget);
    // Rewrites the property of the widget context top through update and
    // tells the panes; false when the widget has no node.
    template <class Update>
    bool writePropertyOf(const PropertyContext& top, Origin origin, const PropertySerializer::IdNameLookup& idNames,
                         Update&& update);
    // Parks the widgets of node's subtree and forgets their nodes, before the
    // node is cut from the text.
    void dropWidgetsOf(ZRNode* node);
    void afterUndoRedo(Origin origin);
    // Sets the engine's text (or runs fn) while the source pane knows the
    // change is not typing.
    void withSourcePaneSuppressed(void (*fn)(ResourceEditorData&));
    // The main window as the origin of the document's own changes.
    ResEditWindowBase* mainOrigin() const;
    void rememberDiskBytes(std::string_view bytes);
    std::vector<ZRNode*> topLevelNodes(const std::vector<ZRNode*>& nodes);
    // Selects what a paste or duplicate placed and tells the panes.
    void finishInsertion(ZRWidget* placed, Origin origin);

    qk::ImmutableString filePath;
    ResourceEditorHost* host = nullptr;
    WidgetSafePtr hostWindow;
    // The path and a hash of the bytes last read from or written to it.
    qk::ImmutableString diskPath;
    size_t diskHash = 0;
    qk::ImmutableString source;
    ZRNode root;
    std::vector<int> commentLines;
    std::unique_ptr<BuildContainer> buildContainer;
    ButtonGlyphs glyphs;
    std::unique_ptr<ZRWidget> obsoleteWidgets;
    bool pasteAsSibling = false;
    bool showAll = false;
    bool modified = false;
    WidgetSafePtr primary;
    std::vector<WidgetSafePtr> selection;
    std::unordered_map<const ZRWidget*, ZRNode*> widgetToNode;
    std::unordered_map<const ZRNode*, std::unique_ptr<WidgetHolder>> nodeToWidget;
    // Made on first use: the font list asks the system for its fonts.
    std::unique_ptr<ItemSourceRegisteredWidgetList> registeredWidgets;
    std::unique_ptr<ItemSourceCSSVarList> cssVars;
    std::unique_ptr<ItemSourceFontList> fonts;
};

} // namespace zr
