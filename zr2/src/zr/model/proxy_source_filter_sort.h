#pragma once

#include "qk/string/immutable_string.h"
#include "zr/model/item_source.h"
#include "zr/model/item_source_viewer.h"
#include "zr/runtime/message_handler.h"

#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace zr {

// Shows another source (its input) filtered by a text and sorted by a
// column, for lists and trees. Every shown row is an input row and every row
// operation goes to the input. For each input parent whose children a view
// has asked for, the proxy keeps a mapping between input rows and its own
// rows; it follows every change of the input with notifications of its own.
//
// UI thread only; a deferred filter text arrives as a message of that thread.
class ProxySourceFilterSort : public ItemSource, public MessageHandler {
    ZR_TYPED_OBJECT(ProxySourceFilterSort, ItemSource)

public:
    enum class FilterChange { None = 0, Changed = 1, Narrowed = 2, Widened = 3 };
    // How long a deferred filter text waits, so typing does not re-filter on
    // every key.
    static constexpr double kDeferredFilterDelay = 0.05;

    ProxySourceFilterSort();
    ~ProxySourceFilterSort() override;

    void setInputSource(ItemSource& source) { setInputSource(&source); }
    void setInputSource(ItemSource* source);
    ItemSource* getInputSource() const { return inputViewer.getSource(); }

    void setFilterString(const qk::ImmutableString& text);
    void setFilterStringDeferred(const qk::ImmutableString& text);
    // The pending text while a deferred one waits, else the applied one.
    qk::ImmutableString getFilterString() const;
    qk::ImmutableString getAppliedFilterString() const { return appliedFilter; }
    bool getFilterAlwaysAccepts() const { return filterAlwaysAccepts; }
    // A row also passes when one of its descendants does.
    void setFilterIsRecursive(bool on);
    bool getFilterIsRecursive() const { return filterIsRecursive; }
    // A row also passes when one of its ancestors does.
    void setFilterAcceptChildrenOfAccepted(bool on);
    bool getFilterAcceptChildrenOfAccepted() const { return filterAcceptChildrenOfAccepted; }
    // When off, new rows keep the input order and data changes only repaint.
    void setLiveFilterSort(bool on) { liveFilterSort = on; }
    bool getLiveFilterSort() const { return liveFilterSort; }
    SortOrder getSortOrder() const { return SortOrder(sortOrder); }
    int getSortColumn() const { return sortColumn; }

    ItemIndex mapToInputIndex(const ItemIndex& index) const;
    ItemIndex mapFromInputIndex(const ItemIndex& inputIndex);
    ItemIndex mapFromInputRow(const ItemIndex& inputParent, int row);

    static FilterChange compareFilters(std::string_view oldText, std::string_view newText);

    // ---- ItemSource --------------------------------------------------------------
    ZRValue getValue(const ItemIndex& index, int column) override;
    int getNumColumns() override;
    void getColumnParams(int column, ColumnParameters& params) override;
    uint32_t getFlags(const ItemIndex& index) override;
    ItemSource* getSubSource(const ItemIndex& index) override;
    ZRID getImage(const ItemIndex& index, int column) override;
    ZRID getID(const ItemIndex& index) override;
    ZRValue getTag(const ItemIndex& index) override;
    ZRWidget* createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse, ItemSourceViewer* viewer,
                               int& columnSpan) override;
    ItemIndex getInputIndex(const ItemIndex& index) override { return mapToInputIndex(index); }
    void onBeforeAddItemChildWidgets(const ItemIndex& index) override;
    void onUpdateItemRowWidget(uint32_t update, const ItemIndex& index, ZRWidget* row,
                               ItemSourceViewer* viewer) override;
    uint32_t getRowCompanions(const ItemIndex& index) override;
    ZRWidget* createRowCompanionWidget(const ItemIndex& index, uint32_t which, ZRWidget* reuse,
                                       ItemSourceViewer* viewer) override;
    bool onItemClick(const ItemIndex& index, ZRWidget* widget, ItemSourceViewer* viewer,
                     ModifierKeys modifiers) override;
    uint32_t getCapabilities() override;
    bool setValue(const ItemIndex& index, int column, const ZRValue& value) override;
    bool canSort() override { return true; }
    // Order and column (-1 keeps the input order); false without an input,
    // whose next attachment then uses them.
    bool sort(SortOrder order, int column) override;
    ItemIndex getIndexChild(int row, const ItemIndex& parent) override;
    ItemIndex getIndexNext(const ItemIndex& index) override;
    ItemIndex getIndexPrev(const ItemIndex& index) override;
    ItemIndex getIndexParent(const ItemIndex& index) override;
    ItemIndex getIndexFirstChild(const ItemIndex& parent) override;
    ItemIndex getIndexLastChild(const ItemIndex& parent) override;
    int getNumChildren(const ItemIndex& parent) override;
    bool getHasChildren(const ItemIndex& parent) override { return getNumChildren(parent) > 0; }

    // The row's own test; by default the filter text, ASCII case folded,
    // somewhere in the column-0 text.
    virtual bool onFilterAcceptsRow(const ItemIndex& inputIndex) const;
    // Whether a text lets every row through without testing.
    virtual bool onFilterAlwaysAccepts(std::string_view filterText) const { return filterText.empty(); }
    void onMessageReceived(Message* message) override;

    // How often a mapping was built; lets tests see that mappings are
    // built lazily and once.
    int getMappingBuildCount() const { return mappingBuilds; }

private:
    struct Mapping;
    struct IndexDataAndMarker {
        uint64_t id = 0;
        int32_t extra = 0;
    };
    struct MappingRef {
        ItemIndex index = ItemIndex::kInvalidIndex;
        Mapping* mapping = nullptr;
    };
    // The rows of one input parent: which are shown, and where.
    struct Mapping {
        std::vector<int> outputToInput;
        std::vector<int> inputToOutput; // -1 for hidden rows
        std::vector<IndexDataAndMarker> inputIndexData;
        ItemIndex inputParent = ItemIndex::kInvalidIndex;
        std::vector<MappingRef> childMappings;
        Mapping* parent = nullptr;
        bool childMappingsSorted = true;
    };
    struct IndexPair {
        SafeItemIndex input;
        ItemIndex output;
    };
    struct IndexHash {
        size_t operator()(const ItemIndex& index) const;
    };
    using MappingTable = std::unordered_map<ItemIndex, Mapping*, IndexHash>;

    class InputViewer : public ItemSourceViewer {
    public:
        explicit InputViewer(ProxySourceFilterSort& proxy) : proxy(proxy) {}
        void onBeforeSourceDelete() override { proxy.onBeforeInputSourceDelete(); }
        void onBeforeSourceChange() override { proxy.onBeforeInputSourceChange(); }
        void onAfterSourceChanged() override { proxy.onAfterInputSourceChanged(); }
        void onBeforeSourceReset() override { proxy.onBeforeInputSourceChange(); }
        void onAfterSourceReset() override { proxy.onAfterInputSourceChanged(); }
        void onAfterItemDataChanged(const ItemIndex& parent, const RowDataChange& change) override {
            proxy.onAfterInputItemDataChanged(parent, change);
        }
        void onBeforeItemsInsert(const ItemIndex& parent, const RowInsertion& insertion) override {
            proxy.onBeforeInputItemsInsert(parent, insertion);
        }
        void onAfterItemsInserted(const ItemIndex& parent, const RowInsertion& insertion) override {
            proxy.onAfterInputItemsInserted(parent, insertion);
        }
        void onBeforeItemsRemove(const ItemIndex& parent, const RowRemoval& removal) override {
            proxy.onBeforeInputItemsRemove(parent, removal);
        }
        void onAfterItemsRemoved(const ItemIndex& parent, const RowRemoval& removal) override {
            proxy.onAfterInputItemsRemoved(parent, removal);
        }
        void onBeforeItemsSort(std::span<const SafeItemIndex> parents) override {
            proxy.onBeforeInputItemsSort(parents);
        }
        void onAfterItemsSorted(std::span<const SafeItemIndex>) override { proxy.onAfterInputItemsSorted(); }

    private:
        ProxySourceFilterSort& proxy;
    };

    // Starts a filter pass when one may start; ends it when it goes.
    class FilterPass {
    public:
        explicit FilterPass(const ProxySourceFilterSort& proxy);
        ~FilterPass();
        FilterPass(const FilterPass&) = delete;
        FilterPass& operator=(const FilterPass&) = delete;

    private:
        const ProxySourceFilterSort& proxy;
        bool started = false;
    };

    ItemSource* input() const { return inputViewer.getSource(); }
    Mapping* mappingOfOutput(const ItemIndex& index) const;
    // The input index of output row `row` of m, or invalid.
    ItemIndex inputIndexOfOutputRow(const Mapping* m, int row) const;
    ItemIndex inputIndexOfInputRow(const Mapping* m, int inputRow) const;
    ItemIndex inputParentOf(const ItemIndex& inputIndex) const;
    // The proxy index of the row that shows m's input parent (the root for
    // the input root); invalid when it is not shown.
    ItemIndex outputIndexOfMappingParent(const Mapping* m);
    ItemIndex makeOutputIndex(const Mapping* m, int inputRow) const;

    Mapping* getMapping(const ItemIndex& inputIndex) const;
    Mapping* getOrCreateMapping(const ItemIndex& inputIndex, Mapping* parentMapping);
    Mapping* createMapping(const ItemIndex& inputParent, Mapping* parentMapping);
    Mapping* createMappingRecursive(const ItemIndex& inputIndex);
    Mapping* mappingForOutputParent(const ItemIndex& parent);
    Mapping* ensureRootMapping();
    void filterAndBuildMapping(Mapping* m);
    void deleteMapping(Mapping* m);
    void createMap();
    void deleteMap();
    void deleteAllMappings();

    bool filterAcceptsRow(const ItemIndex& row, const ItemIndex& excludedChild) const;
    bool subtreeAcceptsRow(const ItemIndex& row) const;
    bool filterAcceptsParentRecursive(const ItemIndex& row) const;
    bool filterAcceptsChildrenRecursive(const ItemIndex& row, const ItemIndex& excludedChild) const;
    void sortInputRows(std::span<int> rows, const Mapping* m) const;
    bool lessThan(const ItemIndex& a, const ItemIndex& b, int column) const;
    bool precedes(const Mapping* m, int a, int b) const;

    void switchFilterOption(bool& option, bool on);
    void filterChanged(const ItemIndex& inputIndex, FilterChange change);
    void filterChanged(Mapping* m, FilterChange change);
    void applyFilter(Mapping* m, FilterChange change);
    RowInsertion outputRangesForInputRowsToAdd(const Mapping* m, std::span<const int> inputRows) const;
    static RowRemoval outputRowsForInputRowsToRemove(std::span<const int> inputToOutput, std::span<const int> inputRows);
    void insertInputRowsIntoOutput(Mapping* m, std::span<const int> inputRows, bool notify);
    void removeInputRowsFromOutput(Mapping* m, std::span<const int> inputRows, bool notify);
    void removeChildMappings(Mapping* m, std::span<const int> inputRows);
    void sortChildMappingReferences(Mapping* m);
    void rekeyChildMappings(std::span<MappingRef> moved);
    void doSort();
    void storeSafeIndexes(std::vector<IndexPair>& pairs);
    void restoreSafeIndexes(std::span<const IndexPair> pairs);
    static void updateInputToOutIndices(std::span<const int> outputToInput, std::span<int> inputToOutput, int fromRow);

    // Input changes.
    void onBeforeInputSourceDelete();
    void onBeforeInputSourceChange();
    void onAfterInputSourceChanged();
    void onAfterInputItemDataChanged(const ItemIndex& parent, const RowDataChange& change);
    void inputItemDataChanged(const ItemIndex& inputParent, int first, int last);
    void refilterDescendants(Mapping* m, int first, int last);
    bool needsSort(std::span<const int> inputRows, const ItemIndex& inputParent);
    void getMappedOutputIndicesRecursive(const Mapping* m, std::vector<SafeItemIndex>& list);
    void onBeforeInputItemsSort(std::span<const SafeItemIndex> parents);
    void onAfterInputItemsSorted();
    void onBeforeInputItemsInsert(const ItemIndex& parent, const RowInsertion& insertion);
    void onAfterInputItemsInserted(const ItemIndex& parent, const RowInsertion& insertion);
    void inputRowsInserted(const ItemIndex& parent, const RowInsertion& insertion);
    void moveChildMappings(Mapping* m, const RowInsertion& insertion);
    void onBeforeInputItemsRemove(const ItemIndex& parent, const RowRemoval& removal);
    void onAfterInputItemsRemoved(const ItemIndex& parent, const RowRemoval& removal);
    void removeChildMappingsAndUpdateIndices(Mapping* m, const RowRemoval& removal);

    std::vector<IndexPair> sortPairs;
    InputViewer inputViewer{*this};
    const RowRemoval* pendingRemoval = nullptr;
    ItemIndex pendingRemovalParent = ItemIndex::kInvalidIndex;
    qk::ImmutableString appliedFilter;
    qk::ImmutableString pendingFilter;
    SafeItemIndex pendingInsertAncestor;
    std::unique_ptr<MappingTable> mappings;
    // Every mapping alive, so indexes naming a freed one read as invalid.
    std::unordered_set<const Mapping*> liveMappings;
    int sortOrder = int(SortOrder::Ascending);
    int sortColumn = -1;
    bool liveFilterSort = true;
    bool filterIsRecursive = false;
    bool filterAcceptChildrenOfAccepted = false;
    bool filterAlwaysAccepts = true;
    bool insertPrepared = false;
    bool skipInputSortEnd = false;
    // Subtree answers of one filter pass.
    mutable std::unordered_map<ItemIndex, bool, IndexHash> subtreeCache;
    mutable bool filterPassActive = false;
    int mappingBuilds = 0;
};

} // namespace zr
