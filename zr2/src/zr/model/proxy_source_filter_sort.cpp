// The proxy's structure: mappings, navigation, forwarding, the filter test,
// filter changes and sorting. Following the input is in
// proxy_source_input_changes.cpp.

#include "zr/model/proxy_source_filter_sort.h"

#include "zr/model/temp_std_allocator.h"

#include <algorithm>

namespace zr {

namespace {

// Presents an input tree filtered and sorted without copying its items. For each input parent that
// is asked about, a Mapping holds the ids of its children and two tables, output row to input row
// and back, with -1 for a hidden row. An output index carries the address of its parent's Mapping
// as id and a position in that Mapping as row, so lookups in either direction go through these
// tables. Mappings are built on demand, ancestors first, and filter changes edit the existing ones
// and announce the difference. Mappings must therefore exist under the old filter before a new one
// is stored.
const ZRID kFilterMessageId = makeZRID("filter");

// Bytes outside a to z pass through unchanged, so accented letters have to match exactly.
char upperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

// Whether needle occurs in haystack, ASCII letters compared without case.
bool containsFolded(std::string_view haystack, std::string_view needle) {
    if (needle.size() > haystack.size()) return false;
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end(), [](char a, char b) {
               return upperAscii(a) == upperAscii(b);
           }) != haystack.end();
}

} // namespace

size_t ProxySourceFilterSort::IndexHash::operator()(const ItemIndex& index) const {
    // Id and row both feed the hash, since siblings may share an id, as this proxy's own output
    // indexes do. Source and extra stay out. The row goes through uint32_t first, so a row of -1
    // is not sign-extended across the upper half.
    uint64_t h = index.id + uint64_t(uint32_t(index.row)) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    h ^= h >> 31;
    return size_t(h);
}

ProxySourceFilterSort::FilterPass::FilterPass(const ProxySourceFilterSort& proxy) : proxy(proxy) {
    // Opens a span in which subtree verdicts are cached. A nested pass finds filterPassActive set
    // and leaves started alone, so its destructor does not end the outer pass. Clearing the cache
    // here drops verdicts reached under an earlier filter or input state. The filter and the input
    // must stay unchanged while a pass is open.
    if (!proxy.filterIsRecursive || proxy.filterAlwaysAccepts || proxy.filterPassActive) return;
    proxy.filterPassActive = true;
    proxy.subtreeCache.clear();
    started = true;
}

ProxySourceFilterSort::FilterPass::~FilterPass() {
    if (started) proxy.filterPassActive = false;
}

ProxySourceFilterSort::ProxySourceFilterSort() = default;

ProxySourceFilterSort::~ProxySourceFilterSort() {
    // Comes first, so that listeners can still resolve their indexes through the mappings and the
    // input.
    invokeBeforeSourceDelete();
    deleteMap();
    inputViewer.setSource(nullptr, nullptr, false);
    deleteAllMessages();
}

void ProxySourceFilterSort::setInputSource(ItemSource* source) { inputViewer.setSource(source); }

// ---- Index mapping ------------------------------------------------------------------

ProxySourceFilterSort::Mapping* ProxySourceFilterSort::mappingOfOutput(const ItemIndex& index) const {
    // The id is an address that may belong to a deleted mapping, so it is looked up in
    // liveMappings before anyone dereferences it. The root and id 0 carry no mapping and give
    // null.
    if (!index.isValid() || index.source != this || input() == nullptr) return nullptr;
    if (index.id == 0 || index.id == ItemIndex::kRootId) return nullptr;
    auto* m = reinterpret_cast<Mapping*>(static_cast<uintptr_t>(index.id));
    return liveMappings.count(m) != 0 ? m : nullptr;
}

ItemIndex ProxySourceFilterSort::inputIndexOfInputRow(const Mapping* m, int inputRow) const {
    if (m == nullptr || inputRow < 0 || size_t(inputRow) >= m->inputIndexData.size()) return ItemIndex::kInvalidIndex;
    // Rebuilds the input index from the stored id and extra, without a call to the input.
    const IndexDataAndMarker& data = m->inputIndexData[size_t(inputRow)];
    return ItemIndex{data.id, input(), inputRow, data.extra};
}

ItemIndex ProxySourceFilterSort::inputIndexOfOutputRow(const Mapping* m, int row) const {
    if (m == nullptr || row < 0 || size_t(row) >= m->outputToInput.size()) return ItemIndex::kInvalidIndex;
    return inputIndexOfInputRow(m, m->outputToInput[size_t(row)]);
}

ItemIndex ProxySourceFilterSort::mapToInputIndex(const ItemIndex& index) const {
    // The two roots stand for each other. Any other index takes two steps: with outputToInput {0,
    // 2, 5}, output row 1 leads to input row 2 and from there to its stored id.
    if (!index.isValid() || index.source != this || input() == nullptr || index.id == 0) {
        return ItemIndex::kInvalidIndex;
    }
    if (index.id == ItemIndex::kRootId) return input()->getRootIndex();
    return inputIndexOfOutputRow(mappingOfOutput(index), index.row);
}

ItemIndex ProxySourceFilterSort::inputParentOf(const ItemIndex& inputIndex) const {
    if (!inputIndex.isValid() || inputIndex.source == nullptr) return ItemIndex::kInvalidIndex;
    return inputIndex.source->getIndexParent(inputIndex);
}

ItemIndex ProxySourceFilterSort::makeOutputIndex(const Mapping* m, int inputRow) const {
    if (m == nullptr || inputRow < 0 || size_t(inputRow) >= m->inputToOutput.size()) return ItemIndex::kInvalidIndex;
    // A hidden row has -1 here and no output index. For a shown row the id is the mapping of its
    // parent, so siblings differ just in their row.
    const int row = m->inputToOutput[size_t(inputRow)];
    if (row < 0) return ItemIndex::kInvalidIndex;
    return ItemIndex{static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m)), const_cast<ProxySourceFilterSort*>(this),
                     row, 0};
}

ItemIndex ProxySourceFilterSort::mapFromInputRow(const ItemIndex& inputParent, int row) {
    // Without a parent the item is the input root, which maps to the proxy's root whatever row
    // says. A parent that is itself filtered out gets no mapping, and the result is then invalid.
    if (!inputParent.isValid()) return getRootIndex();
    if (inputParent.source != input()) return ItemIndex::kInvalidIndex;
    Mapping* m = getMapping(inputParent);
    if (m == nullptr) m = createMappingRecursive(inputParent);
    return makeOutputIndex(m, row);
}

ItemIndex ProxySourceFilterSort::mapFromInputIndex(const ItemIndex& inputIndex) {
    if (!inputIndex.isValid() || input() == nullptr) return ItemIndex::kInvalidIndex;
    return mapFromInputRow(input()->getIndexParent(inputIndex), inputIndex.row);
}

ItemIndex ProxySourceFilterSort::outputIndexOfMappingParent(const Mapping* m) {
    // The output item whose children m lists. The input root has no parent and gives the proxy's
    // root. The result is invalid while that item is hidden, and callers that edit rows stop in
    // that case.
    const ItemIndex parent = m->inputParent;
    const ItemIndex grand = inputParentOf(parent);
    if (!grand.isValid()) return getRootIndex();
    if (grand.source != input()) return ItemIndex::kInvalidIndex;
    Mapping* gm = getMapping(grand);
    if (gm == nullptr) gm = createMappingRecursive(grand);
    return makeOutputIndex(gm, parent.row);
}

// ---- Mappings -----------------------------------------------------------------------

ProxySourceFilterSort::Mapping* ProxySourceFilterSort::getMapping(const ItemIndex& inputIndex) const {
    if (mappings == nullptr) return nullptr;
    const auto found = mappings->find(inputIndex);
    return found != mappings->end() ? found->second : nullptr;
}

ProxySourceFilterSort::Mapping* ProxySourceFilterSort::getOrCreateMapping(const ItemIndex& inputIndex,
                                                                          Mapping* parentMapping) {
    // parentMapping is used just for a new mapping; an existing one keeps its parent.
    Mapping* m = getMapping(inputIndex);
    return m != nullptr ? m : createMapping(inputIndex, parentMapping);
}

ProxySourceFilterSort::Mapping* ProxySourceFilterSort::createMapping(const ItemIndex& inputParent,
                                                                     Mapping* parentMapping) {
    // The caller must have checked that inputParent has no mapping yet, since the table entry is
    // overwritten without deleting what it held. No table, as before createMap, gives null.
    if (mappings == nullptr || !inputParent.isValid()) return nullptr;
    auto* m = new Mapping();
    m->inputParent = inputParent;
    (*mappings)[inputParent] = m;
    liveMappings.insert(m);
    filterAndBuildMapping(m);
    if (parentMapping != nullptr) {
        m->parent = parentMapping;
        std::vector<MappingRef>& refs = parentMapping->childMappings;
        // Appending keeps the references sorted as long as rows ascend. Adding row 3 after rows 1
        // and 4 clears the flag, and the sort is put off until removeChildMappings needs it.
        if (!refs.empty() && (refs.back().index.row < 0 || refs.back().index.row >= inputParent.row)) {
            parentMapping->childMappingsSorted = false;
        }
        refs.push_back({inputParent, m});
    }
    return m;
}

ProxySourceFilterSort::Mapping* ProxySourceFilterSort::createMappingRecursive(const ItemIndex& inputIndex) {
    if (mappings == nullptr || !inputIndex.isValid()) return nullptr;
    if (Mapping* existing = getMapping(inputIndex)) return existing;
    // Climbs to the input root and builds mappings on the way back down, so a mapping below the
    // root has its parent linked. An item that its parent's mapping hides gets none.
    const ItemIndex parent = inputParentOf(inputIndex);
    if (!parent.isValid()) return createMapping(inputIndex, nullptr);
    Mapping* pm = getMapping(parent);
    if (pm == nullptr) pm = createMappingRecursive(parent);
    if (pm == nullptr || inputIndex.row >= int(pm->inputToOutput.size()) ||
        pm->inputToOutput[size_t(inputIndex.row)] < 0) {
        return nullptr;
    }
    return createMapping(inputIndex, pm);
}

ProxySourceFilterSort::Mapping* ProxySourceFilterSort::mappingForOutputParent(const ItemIndex& parent) {
    // This is where levels come into being: the first question about an item's children builds
    // their mapping. The parent link is the mapping in which the item itself is a row, null for
    // the root. Before the table exists the result is null and the proxy looks empty.
    const ItemIndex inputIndex = mapToInputIndex(parent);
    if (!inputIndex.isValid()) return nullptr;
    return getOrCreateMapping(inputIndex, mappingOfOutput(parent));
}

ProxySourceFilterSort::Mapping* ProxySourceFilterSort::ensureRootMapping() {
    if (input() == nullptr) return nullptr;
    // createMap already builds the root mapping when there is an input, so the call below normally
    // just finds it.
    if (mappings == nullptr) createMap();
    return getOrCreateMapping(input()->getRootIndex(), nullptr);
}

void ProxySourceFilterSort::filterAndBuildMapping(Mapping* m) {
    ++mappingBuilds;
    // Shares subtree verdicts among the siblings tested here, or joins the pass of a caller.
    FilterPass pass(*this);
    ItemSource* in = input();
    const int n = in != nullptr && m->inputParent.isValid() ? std::max(0, in->getNumChildren(m->inputParent)) : 0;
    m->inputIndexData.assign(size_t(n), IndexDataAndMarker{});
    m->inputToOutput.assign(size_t(n), -1);
    m->outputToInput.clear();
    const bool descending = sortOrder == int(SortOrder::Descending);
    // Children walked in the order they are wanted; their ids kept so input
    // indexes can be rebuilt without asking the input.
    TempVector<int> walked;
    // Walking from the last child yields descending source order directly, so that case needs no
    // sort. When everything is accepted the list is filled by number instead and the direction of
    // the walk does not matter.
    const bool backwards = sortColumn < 0 && descending && !filterAlwaysAccepts;
    ItemIndex child = n == 0 ? ItemIndex::kInvalidIndex
                             : (backwards ? in->getIndexLastChild(m->inputParent) : in->getIndexFirstChild(m->inputParent));
    for (; child.isValid(); child = backwards ? in->getIndexPrev(child) : in->getIndexNext(child)) {
        // n sized the tables, so a child whose row lies outside 0 to n - 1 ends the walk instead
        // of writing past them.
        if (child.row < 0 || child.row >= n) break;
        m->inputIndexData[size_t(child.row)] = {child.id, child.extra};
        walked.push_back(child.row);
    }
    if (filterAlwaysAccepts) {
        m->outputToInput.resize(size_t(n));
        for (int i = 0; i < n; ++i) m->outputToInput[size_t(i)] = i;
        if (sortColumn >= 0 || descending) sortInputRows(m->outputToInput, m);
    } else {
        // The ids must be recorded before this loop, because the index handed to the test is
        // rebuilt from them. If rows 1 and 3 of 4 pass, outputToInput becomes {1, 3} and
        // inputToOutput {-1, 0, -1, 1}.
        for (int row : walked)
            if (filterAcceptsRow(inputIndexOfInputRow(m, row), ItemIndex::kInvalidIndex)) m->outputToInput.push_back(row);
        if (sortColumn >= 0) sortInputRows(m->outputToInput, m);
    }
    updateInputToOutIndices(m->outputToInput, m->inputToOutput, 0);
}

void ProxySourceFilterSort::deleteMapping(Mapping* m) {
    if (m == nullptr) return;
    if (mappings != nullptr) {
        // The key may meanwhile belong to another mapping, since rekeyChildMappings reassigns
        // keys; then the entry stays.
        const auto found = mappings->find(m->inputParent);
        if (found != mappings->end() && found->second == m) mappings->erase(found);
    }
    // Takes the mappings below along. The reference that m's own parent holds is not touched, so
    // the caller has to drop it, as removeChildMappings does.
    for (const MappingRef& ref : m->childMappings) deleteMapping(ref.mapping);
    liveMappings.erase(m);
    delete m;
}

void ProxySourceFilterSort::createMap() {
    // Call this just while mappings is null: replacing a filled table would drop its pointers
    // without deleting the Mapping objects.
    mappings = std::make_unique<MappingTable>();
    mappings->max_load_factor(1.0f);
    if (input() != nullptr) createMapping(input()->getRootIndex(), nullptr);
}

void ProxySourceFilterSort::deleteMap() {
    deleteAllMappings();
    mappings.reset();
}

void ProxySourceFilterSort::deleteAllMappings() {
    if (mappings != nullptr) {
        // Goes through the table without following childMappings, because child mappings are
        // registered in the table too and would otherwise be deleted twice.
        for (auto& [key, m] : *mappings) delete m;
        mappings->clear();
    }
    liveMappings.clear();
}

// ---- The filter test ------------------------------------------------------------------

bool ProxySourceFilterSort::onFilterAcceptsRow(const ItemIndex& inputIndex) const {
    // Tests the row alone, by its text in column 0. Under the filter "vis" the text "Visible"
    // passes, while a value that is not a string fails any non-empty filter.
    if (appliedFilter.empty()) return true;
    ItemSource* in = input();
    const ZRValue value = inputIndex.isValid() && in != nullptr ? in->getValue(inputIndex, 0) : ZRValue();
    if (value.getType() != ZRValue::String) return false;
    return containsFolded(value.stringValue().view(), appliedFilter.view());
}

bool ProxySourceFilterSort::filterAcceptsRow(const ItemIndex& row, const ItemIndex& excludedChild) const {
    if (!row.isValid()) return false;
    if (filterAlwaysAccepts || input() == nullptr) return true;
    // A row passes by its own text, through a descendant, or through an accepted ancestor, the
    // last two depending on the options. With an excluded child the cached subtree verdict is of
    // no use, as it may rest on that very child, so the children are tested one by one further
    // down.
    if (filterIsRecursive && !excludedChild.isValid()) {
        if (subtreeAcceptsRow(row)) return true;
        return filterAcceptChildrenOfAccepted && filterAcceptsParentRecursive(row);
    }
    if (onFilterAcceptsRow(row)) return true;
    if (filterAcceptChildrenOfAccepted && filterAcceptsParentRecursive(row)) return true;
    return filterIsRecursive && filterAcceptsChildrenRecursive(row, excludedChild);
}

bool ProxySourceFilterSort::subtreeAcceptsRow(const ItemIndex& row) const {
    if (filterPassActive) {
        const auto cached = subtreeCache.find(row);
        if (cached != subtreeCache.end()) return cached->second;
    }
    // Depth first, stopping at the first match. In a chain A, B, C where just C matches, asking
    // for A also settles B and C, and later questions in the same pass are answered from the
    // cache.
    bool accepted = onFilterAcceptsRow(row);
    if (!accepted && input() != nullptr) {
        for (ItemIndex c = input()->getIndexFirstChild(row); c.isValid() && !accepted; c = input()->getIndexNext(c))
            accepted = subtreeAcceptsRow(c);
    }
    if (filterPassActive) subtreeCache[row] = accepted;
    return accepted;
}

bool ProxySourceFilterSort::filterAcceptsParentRecursive(const ItemIndex& row) const {
    if (!row.isValid() || row.id == ItemIndex::kRootId) return false;
    const ItemIndex parent = inputParentOf(row);
    // The input root is never shown, so it is never an accepted ancestor.
    if (!parent.isValid() || parent.id == ItemIndex::kRootId) return false;
    if (filterPassActive) {
        const auto cached = subtreeCache.find(parent);
        // A cached false covers the parent's own text as well, so its test can be skipped. A
        // cached true may come from a mere descendant, which does not make the parent an accepted
        // ancestor, so the test below still has to run.
        if (cached != subtreeCache.end() && !cached->second) return filterAcceptsParentRecursive(parent);
    }
    return onFilterAcceptsRow(parent) || filterAcceptsParentRecursive(parent);
}

bool ProxySourceFilterSort::filterAcceptsChildrenRecursive(const ItemIndex& row, const ItemIndex& excludedChild) const {
    if (input() == nullptr) return false;
    // The excluded child is skipped together with its subtree; the other children count with
    // everything below them.
    for (ItemIndex c = input()->getIndexFirstChild(row); c.isValid(); c = input()->getIndexNext(c))
        if (!(c == excludedChild) && subtreeAcceptsRow(c)) return true;
    return false;
}

// ---- Ordering -----------------------------------------------------------------------

bool ProxySourceFilterSort::lessThan(const ItemIndex& a, const ItemIndex& b, int column) const {
    const ZRValue va = a.isValid() ? a.source->getValue(a, column) : ZRValue();
    const ZRValue vb = b.isValid() ? b.source->getValue(b, column) : ZRValue();
    // Equal values fall back to the input row, so two different rows of one parent always have a
    // definite order.
    if (va < vb) return true;
    return !(vb < va) && a.row < b.row;
}

void ProxySourceFilterSort::sortInputRows(std::span<int> rows, const Mapping* m) const {
    const bool descending = sortOrder == int(SortOrder::Descending);
    // Without a sort column the input row number is the order, and the input is not asked for
    // values.
    if (sortColumn < 0) {
        if (descending) std::sort(rows.begin(), rows.end(), std::greater<int>());
        else std::sort(rows.begin(), rows.end());
        return;
    }
    struct Keyed {
        ZRValue key;
        int row;
    };
    // Values are fetched once per row up front, as the comparisons would otherwise ask the input
    // for them again and again.
    TempVector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (int row : rows) {
        const ItemIndex index = inputIndexOfInputRow(m, row);
        keyed.push_back({index.isValid() ? input()->getValue(index, sortColumn) : ZRValue(), row});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [descending](const Keyed& a, const Keyed& b) {
        // Ties are reversed too, which makes descending the exact mirror of ascending. For keys b,
        // a, b in rows 0 to 2, ascending gives 1, 0, 2 and descending 2, 0, 1.
        if (descending) return b.key < a.key || (!(a.key < b.key) && a.row > b.row);
        return a.key < b.key || (!(b.key < a.key) && a.row < b.row);
    });
    for (size_t i = 0; i < rows.size(); ++i) rows[i] = keyed[i].row;
}

bool ProxySourceFilterSort::precedes(const Mapping* m, int a, int b) const {
    const bool descending = sortOrder == int(SortOrder::Descending);
    // Goes by input row when there is no sort column or liveFilterSort is off.
    if (sortColumn < 0 || !liveFilterSort) return descending ? b < a : a < b;
    const ItemIndex ia = inputIndexOfInputRow(m, a);
    const ItemIndex ib = inputIndexOfInputRow(m, b);
    // Swapping the arguments, rather than negating the result, keeps the order strict and reverses
    // ties the way sortInputRows does.
    return descending ? lessThan(ib, ia, sortColumn) : lessThan(ia, ib, sortColumn);
}

// ---- Navigation and forwarding --------------------------------------------------------

ItemIndex ProxySourceFilterSort::getIndexChild(int row, const ItemIndex& parent) {
    // May build the mapping of this level. The row counts shown children, so it is checked against
    // outputToInput and not against the input's child count.
    Mapping* m = mappingForOutputParent(parent);
    if (m == nullptr || row < 0 || size_t(row) >= m->outputToInput.size()) return ItemIndex::kInvalidIndex;
    return ItemIndex{static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m)), this, row, 0};
}

ItemIndex ProxySourceFilterSort::getIndexFirstChild(const ItemIndex& parent) { return getIndexChild(0, parent); }

ItemIndex ProxySourceFilterSort::getIndexLastChild(const ItemIndex& parent) {
    Mapping* m = mappingForOutputParent(parent);
    // With no shown children this asks for row -1, which getIndexChild turns into an invalid
    // index.
    return m != nullptr ? getIndexChild(int(m->outputToInput.size()) - 1, parent) : ItemIndex::kInvalidIndex;
}

int ProxySourceFilterSort::getNumChildren(const ItemIndex& parent) {
    // Not a plain read: a first call filters and sorts the whole level to learn its size.
    const Mapping* m = mappingForOutputParent(parent);
    return m != nullptr ? int(m->outputToInput.size()) : 0;
}

ItemIndex ProxySourceFilterSort::getIndexNext(const ItemIndex& index) {
    // Siblings share their id, so a step just changes the row and the input is not asked.
    const Mapping* m = mappingOfOutput(index);
    if (m == nullptr || index.row + 1 >= int(m->outputToInput.size())) return ItemIndex::kInvalidIndex;
    return ItemIndex{index.id, this, index.row + 1, 0};
}

ItemIndex ProxySourceFilterSort::getIndexPrev(const ItemIndex& index) {
    const Mapping* m = mappingOfOutput(index);
    // A row one past the end is accepted, so with 3 shown rows, row 3 steps back to row 2.
    if (m == nullptr || index.row <= 0 || index.row > int(m->outputToInput.size())) return ItemIndex::kInvalidIndex;
    return ItemIndex{index.id, this, index.row - 1, 0};
}

ItemIndex ProxySourceFilterSort::getIndexParent(const ItemIndex& index) {
    const Mapping* m = mappingOfOutput(index);
    if (m == nullptr) return ItemIndex::kInvalidIndex;
    // A mapping without a parent lists the top level, whose parent is the root. Otherwise the
    // parent's current position is looked up in its own mapping. The root itself has no mapping
    // and gives an invalid index.
    if (m->parent == nullptr) return getRootIndex();
    return makeOutputIndex(m->parent, m->inputParent.row);
}

ZRValue ProxySourceFilterSort::getValue(const ItemIndex& index, int column) {
    // The forwarding calls follow this pattern: translate the index, then ask the input.
    // mapToInputIndex gives an invalid index when there is no input, so a valid one also proves
    // that input() can be dereferenced.
    const ItemIndex in = mapToInputIndex(index);
    return in.isValid() ? input()->getValue(in, column) : ZRValue();
}

int ProxySourceFilterSort::getNumColumns() { return input() != nullptr ? input()->getNumColumns() : 0; }

void ProxySourceFilterSort::getColumnParams(int column, ColumnParameters& params) {
    if (input() != nullptr) input()->getColumnParams(column, params);
}

uint32_t ProxySourceFilterSort::getFlags(const ItemIndex& index) {
    const ItemIndex in = mapToInputIndex(index);
    return in.isValid() ? input()->getFlags(in) : 0;
}

ItemSource* ProxySourceFilterSort::getSubSource(const ItemIndex& index) {
    const ItemIndex in = mapToInputIndex(index);
    return in.isValid() ? input()->getSubSource(in) : nullptr;
}

ZRID ProxySourceFilterSort::getImage(const ItemIndex& index, int column) {
    const ItemIndex in = mapToInputIndex(index);
    return in.isValid() ? input()->getImage(in, column) : 0;
}

ZRID ProxySourceFilterSort::getID(const ItemIndex& index) {
    const ItemIndex in = mapToInputIndex(index);
    return in.isValid() ? input()->getID(in) : 0;
}

ZRValue ProxySourceFilterSort::getTag(const ItemIndex& index) {
    const ItemIndex in = mapToInputIndex(index);
    return in.isValid() ? input()->getTag(in) : ZRValue();
}

ZRWidget* ProxySourceFilterSort::createItemWidget(const ItemIndex& index, int column, ZRWidget* reuse,
                                                  ItemSourceViewer* viewer, int& columnSpan) {
    // The input receives its own index, while viewer is passed through unchanged and still shows
    // the proxy's rows.
    const ItemIndex in = mapToInputIndex(index);
    return in.isValid() ? input()->createItemWidget(in, column, reuse, viewer, columnSpan) : nullptr;
}

void ProxySourceFilterSort::onBeforeAddItemChildWidgets(const ItemIndex& index) {
    const ItemIndex in = mapToInputIndex(index);
    if (in.isValid()) input()->onBeforeAddItemChildWidgets(in);
}

void ProxySourceFilterSort::onUpdateItemRowWidget(uint32_t update, const ItemIndex& index, ZRWidget* row,
                                                  ItemSourceViewer* viewer) {
    const ItemIndex in = mapToInputIndex(index);
    if (in.isValid()) input()->onUpdateItemRowWidget(update, in, row, viewer);
}

uint32_t ProxySourceFilterSort::getRowCompanions(const ItemIndex& index) {
    const ItemIndex in = mapToInputIndex(index);
    return in.isValid() ? input()->getRowCompanions(in) : 0;
}

ZRWidget* ProxySourceFilterSort::createRowCompanionWidget(const ItemIndex& index, uint32_t which, ZRWidget* reuse,
                                                          ItemSourceViewer* viewer) {
    const ItemIndex in = mapToInputIndex(index);
    return in.isValid() ? input()->createRowCompanionWidget(in, which, reuse, viewer) : nullptr;
}

bool ProxySourceFilterSort::onItemClick(const ItemIndex& index, ZRWidget* widget, ItemSourceViewer* viewer,
                                        ModifierKeys modifiers) {
    const ItemIndex in = mapToInputIndex(index);
    return in.isValid() && input()->onItemClick(in, widget, viewer, modifiers);
}

uint32_t ProxySourceFilterSort::getCapabilities() { return input() != nullptr ? input()->getCapabilities() : 0; }

bool ProxySourceFilterSort::setValue(const ItemIndex& index, int column, const ZRValue& value) {
    const ItemIndex in = getInputIndex(index);
    return in.isValid() && input() != nullptr && input()->setValue(in, column, value);
}

// ---- Filter changes ---------------------------------------------------------------------

ProxySourceFilterSort::FilterChange ProxySourceFilterSort::compareFilters(std::string_view oldText,
                                                                          std::string_view newText) {
    // Tells which way rows can move, so that applyFilter can skip half of them. From "vis" to
    // "visi" is Narrowed, since a text containing the longer filter also contains the shorter.
    // This rests on the substring match in onFilterAcceptsRow; another kind of match would leave
    // rows wrongly untested. The comparison here is case-sensitive, so "Vis" to "visi" counts as
    // Changed, which just costs more tests.
    if (oldText == newText) return FilterChange::None;
    if (oldText.empty()) return FilterChange::Narrowed;
    if (newText.empty()) return FilterChange::Widened;
    if (oldText.size() >= newText.size() && oldText.find(newText) != std::string_view::npos) {
        return FilterChange::Widened;
    }
    if (newText.size() >= oldText.size() && newText.find(oldText) != std::string_view::npos) {
        return FilterChange::Narrowed;
    }
    return FilterChange::Changed;
}

qk::ImmutableString ProxySourceFilterSort::getFilterString() const {
    // A text that still waits for its message is already reported as the current filter.
    return getMessageById(kFilterMessageId) != nullptr ? pendingFilter : appliedFilter;
}

void ProxySourceFilterSort::setFilterStringDeferred(const qk::ImmutableString& text) {
    pendingFilter = text;
    // A waiting message is not re-timed: a burst of texts applies the newest
    // one a fixed time after the first.
    if (getMessageById(kFilterMessageId) == nullptr) postNewMessageDelayed(kFilterMessageId, nullptr, kDeferredFilterDelay);
}

// Applies the newest text, which may be later than the one that posted the message.
void ProxySourceFilterSort::onMessageReceived(Message*) { setFilterString(pendingFilter); }

void ProxySourceFilterSort::setFilterString(const qk::ImmutableString& text) {
    // Cancels a waiting deferred text, which would otherwise replace this one later.
    deleteAllMessages();
    const bool acceptsAll = onFilterAlwaysAccepts(text.view());
    // With no input there are no rows to update, so the filter is just stored for the mappings
    // built later.
    if (input() == nullptr) {
        filterAlwaysAccepts = acceptsAll;
        appliedFilter = text;
        return;
    }
    const FilterChange change = compareFilters(appliedFilter.view(), text.view());
    if (change == FilterChange::None) return;
    // Done while the old filter is still in place, so that a root mapping built here shows the old
    // state and filterChanged can announce the difference. The new text has to be stored before
    // filterChanged, whose tests read it.
    ensureRootMapping();
    filterAlwaysAccepts = acceptsAll;
    appliedFilter = text;
    filterChanged(input()->getRootIndex(), change);
}

void ProxySourceFilterSort::setFilterIsRecursive(bool on) { switchFilterOption(filterIsRecursive, on); }

void ProxySourceFilterSort::setFilterAcceptChildrenOfAccepted(bool on) {
    switchFilterOption(filterAcceptChildrenOfAccepted, on);
}

void ProxySourceFilterSort::switchFilterOption(bool& option, bool on) {
    if (on == option) return;
    // While everything is accepted neither option affects a row, so storing it is enough.
    if (input() == nullptr || filterAlwaysAccepts) {
        option = on;
        return;
    }
    // Builds a missing root mapping under the old option value, so the change below has a previous
    // state to compare with.
    ensureRootMapping();
    option = on;
    // Either option only ever lets more rows through when it goes on.
    filterChanged(input()->getRootIndex(), on ? FilterChange::Widened : FilterChange::Narrowed);
}

void ProxySourceFilterSort::filterChanged(const ItemIndex& inputIndex, FilterChange change) {
    Mapping* m = getMapping(inputIndex);
    if (m == nullptr) return;
    // One pass spans the walk over all levels, so a subtree judged for an upper row is not
    // searched again further down.
    FilterPass pass(*this);
    filterChanged(m, change);
}

void ProxySourceFilterSort::filterChanged(Mapping* m, FilterChange change) {
    // The parent goes first: hiding a row deletes the mappings below it, so the loop meets just
    // those that are left.
    applyFilter(m, change);
    // By position: a child's re-filter never changes this list.
    for (size_t i = 0; i < m->childMappings.size(); ++i)
        if (Mapping* child = m->childMappings[i].mapping) filterChanged(child, change);
}

void ProxySourceFilterSort::applyFilter(Mapping* m, FilterChange change) {
    TempVector<int> toRemove;
    TempVector<int> toAdd;
    const int n = int(m->inputToOutput.size());
    if (filterAlwaysAccepts) {
        // Equal sizes mean that nothing is hidden.
        if (m->outputToInput.size() == size_t(n)) return;
        for (int i = 0; i < n; ++i)
            if (m->inputToOutput[size_t(i)] < 0) toAdd.push_back(i);
    } else {
        for (int i = 0; i < n; ++i) {
            const bool shown = m->inputToOutput[size_t(i)] >= 0;
            // A wider filter cannot hide a shown row and a narrower one cannot reveal a hidden
            // row, so those are not tested. Changed tests them all.
            if (shown ? change == FilterChange::Widened : change == FilterChange::Narrowed) continue;
            const bool accepted = filterAcceptsRow(inputIndexOfInputRow(m, i), ItemIndex::kInvalidIndex);
            if (!shown && accepted) toAdd.push_back(i);
            if (shown && !accepted) toRemove.push_back(i);
        }
    }
    // Removal comes before insertion because the insert positions are computed from the list as it
    // stands then. toRemove ascends by input row, which removeChildMappings depends on.
    removeInputRowsFromOutput(m, toRemove, true);
    if (toAdd.empty()) return;
    // The insertion expects its rows in output order; collected by ascending row, they already are
    // when there is no sort column and the order is not descending.
    if (sortColumn >= 0 || sortOrder == int(SortOrder::Descending)) sortInputRows(toAdd, m);
    insertInputRowsIntoOutput(m, toAdd, true);
}

// ---- Showing and hiding rows --------------------------------------------------------------

RowInsertion ProxySourceFilterSort::outputRangesForInputRowsToAdd(const Mapping* m,
                                                                  std::span<const int> inputRows) const {
    // Positions refer to the list before the insertion, and inputRows must already be in output
    // order. Adding rows 2, 3 and 9 to {1, 4, 8} in ascending order gives two runs: 2 rows at
    // position 1 and 1 row at position 3.
    RowInsertion runs;
    const std::vector<int>& out = m->outputToInput;
    size_t pos = 0;
    size_t k = 0;
    while (k < inputRows.size()) {
        // The search starts at the previous position, since later rows cannot belong further up.
        size_t lo = pos;
        size_t hi = out.size();
        while (lo < hi) {
            const size_t mid = (lo + hi) / 2;
            if (precedes(m, inputRows[k], out[mid])) hi = mid;
            else lo = mid + 1;
        }
        pos = lo;
        // The remaining rows belong after the last shown one too, so they form a single closing
        // run.
        if (pos == out.size()) {
            runs.entries.push_back({int32_t(pos), int32_t(inputRows.size() - k)});
            break;
        }
        int32_t count = 0;
        while (k < inputRows.size() && precedes(m, inputRows[k], out[pos])) {
            ++count;
            ++k;
        }
        runs.entries.push_back({int32_t(pos), count});
    }
    return runs;
}

RowRemoval ProxySourceFilterSort::outputRowsForInputRowsToRemove(std::span<const int> inputToOutput,
                                                                 std::span<const int> inputRows) {
    // Rows that are hidden or out of range are skipped. With inputToOutput {0, -1, 1, 3}, input
    // rows 0 to 3 give the ranges 0 to 1 and 3 to 3. A row that already lies in the last range
    // adds nothing.
    RowRemoval removal;
    for (int inputRow : inputRows) {
        if (inputRow < 0 || size_t(inputRow) >= inputToOutput.size()) continue;
        const int row = inputToOutput[size_t(inputRow)];
        if (row < 0) continue;
        if (removal.ranges.empty()) {
            removal.ranges.push_back({row, row});
            continue;
        }
        RowRange& last = removal.ranges.back();
        if (row == last.last + 1) {
            last.last = row;
        } else if (row > last.last) {
            removal.ranges.push_back({row, row});
        } else if (row < last.first) {
            removal.ranges.push_back({row, row});
            // Under a sort, ascending input rows can have falling output rows, and the ranges then
            // need to be put in order at the end.
            removal.needsSort = true;
        }
    }
    if (removal.needsSort) removal.sortAndMerge();
    return removal;
}

void ProxySourceFilterSort::insertInputRowsIntoOutput(Mapping* m, std::span<const int> inputRows, bool notify) {
    if (inputRows.empty() || !m->inputParent.isValid()) return;
    // If the parent item is hidden, the lists stay as they are and nothing is announced.
    const ItemIndex parent = outputIndexOfMappingParent(m);
    if (!parent.isValid()) return;
    const RowInsertion runs = outputRangesForInputRowsToAdd(m, inputRows);
    if (notify) invokeBeforeItemsInsert(parent, runs);
    std::vector<int>& out = m->outputToInput;
    const int oldSize = int(out.size());
    out.resize(out.size() + inputRows.size());
    int write = int(out.size()) - 1;
    int read = oldSize - 1;
    int left = int(inputRows.size());
    // Fills the enlarged list from the back, so an old row is moved once and not overwritten
    // before it is read. Inserting 2, 3 and 9 into {1, 4, 8} writes 9, shifts 8 and 4, then writes
    // 3 and 2; row 1 ahead of the first run stays put.
    for (size_t r = runs.entries.size(); r-- > 0;) {
        const RowAndCount& run = runs.entries[r];
        for (; read >= run.row; --read, --write) {
            out[size_t(write)] = out[size_t(read)];
            m->inputToOutput[size_t(out[size_t(write)])] = write;
        }
        for (int c = 0; c < run.count; ++c, --write) {
            const int inputRow = inputRows[size_t(--left)];
            out[size_t(write)] = inputRow;
            m->inputToOutput[size_t(inputRow)] = write;
        }
    }
    if (notify) invokeAfterItemsInserted();
}

void ProxySourceFilterSort::removeInputRowsFromOutput(Mapping* m, std::span<const int> inputRows, bool notify) {
    if (inputRows.empty()) return;
    const ItemIndex parent = outputIndexOfMappingParent(m);
    if (!parent.isValid()) return;
    // Computed before the lists change, as it reads the current output positions.
    const RowRemoval removal = outputRowsForInputRowsToRemove(m->inputToOutput, inputRows);
    if (removal.empty()) return;
    if (notify) invokeBeforeItemsRemove(parent, removal);
    std::vector<int>& out = m->outputToInput;
    size_t write = 0;
    size_t range = 0;
    // Closes the gaps in a single forward pass. Removing the range 1 to 2 from {1, 2, 3, 4, 8, 9}
    // leaves {1, 4, 8, 9}, and the position of input row 4 goes from 3 to 1.
    for (size_t read = 0; read < out.size(); ++read) {
        while (range < removal.ranges.size() && removal.ranges[range].last < int(read)) ++range;
        const int inputRow = out[read];
        if (range < removal.ranges.size() && removal.ranges[range].first <= int(read)) {
            m->inputToOutput[size_t(inputRow)] = -1;
            continue;
        }
        out[write] = inputRow;
        m->inputToOutput[size_t(inputRow)] = int(write);
        ++write;
    }
    out.resize(write);
    // Without notification the child mappings are kept as well, and dealing with them is left to
    // the caller.
    if (!notify) return;
    // Done before the closing notification, so listeners that react to it no longer meet mappings
    // of the removed rows.
    removeChildMappings(m, inputRows);
    invokeAfterItemsRemoved();
}

void ProxySourceFilterSort::removeChildMappings(Mapping* m, std::span<const int> inputRows) {
    // The loop steps through references and inputRows side by side, which works just when both
    // ascend by input row. The references are put in order here; inputRows must arrive that way.
    sortChildMappingReferences(m);
    std::vector<MappingRef>& refs = m->childMappings;
    size_t keep = 0;
    size_t row = 0;
    for (size_t i = 0; i < refs.size(); ++i) {
        const MappingRef ref = refs[i];
        if (ref.mapping == nullptr) continue;
        while (row < inputRows.size() && inputRows[row] < ref.index.row) ++row;
        if (row < inputRows.size() && inputRows[row] == ref.index.row) {
            deleteMapping(ref.mapping);
            ++row;
            continue;
        }
        refs[keep++] = ref;
    }
    refs.resize(keep);
}

void ProxySourceFilterSort::sortChildMappingReferences(Mapping* m) {
    if (m->childMappingsSorted) return;
    m->childMappingsSorted = true;
    std::vector<MappingRef>& refs = m->childMappings;
    const auto usable = [](const MappingRef& r) { return r.index.source != nullptr && r.index.row >= 0; };
    std::stable_sort(refs.begin(), refs.end(), [&](const MappingRef& a, const MappingRef& b) {
        // Unusable references sort to the back, where the loop below can pop them. That drops the
        // reference alone and does not delete its mapping.
        if (usable(a) != usable(b)) return usable(a);
        return usable(a) && a.index.row < b.index.row;
    });
    while (!refs.empty() && !usable(refs.back())) refs.pop_back();
}

void ProxySourceFilterSort::rekeyChildMappings(std::span<MappingRef> moved) {
    for (const MappingRef& ref : moved) {
        // Gives mappings the new input index of their parent item. Old keys are not erased here,
        // so the caller must have taken them out: a mapping left under two keys would be deleted
        // twice by deleteAllMappings.
        ref.mapping->inputParent = ref.index;
        (*mappings)[ref.index] = ref.mapping;
    }
}

// ---- Sorting ----------------------------------------------------------------------------

bool ProxySourceFilterSort::sort(SortOrder order, int column) {
    // Any negative column means the order of the input. Without an input the result is false, yet
    // the order is kept and applies to mappings built later.
    column = std::max(column, -1);
    if (int(order) == sortOrder && column == sortColumn) return true;
    sortOrder = int(order);
    sortColumn = column;
    if (input() == nullptr) return false;
    doSort();
    return true;
}

void ProxySourceFilterSort::doSort() {
    invokeBeforeItemsSort({});
    std::vector<IndexPair> pairs;
    // Must be taken before the reordering, while output rows still lead to the right input rows.
    storeSafeIndexes(pairs);
    if (mappings != nullptr) {
        // Reorders the shown rows of existing mappings without running the filter again. Levels
        // not built yet are sorted when they are built.
        for (auto& [key, m] : *mappings) {
            sortInputRows(m->outputToInput, m);
            updateInputToOutIndices(m->outputToInput, m->inputToOutput, 0);
        }
    }
    restoreSafeIndexes(pairs);
    invokeAfterItemsSorted();
}

void ProxySourceFilterSort::storeSafeIndexes(std::vector<IndexPair>& pairs) {
    pairs.reserve(pairs.size() + getSafeIndexMap().size());
    getSafeIndexMap().forEachEntry([&](const SafeIndexMapEntry* entry) {
        // Pairs the input item with its old output index, the one fixed point while output rows
        // move.
        pairs.push_back({SafeItemIndex(mapToInputIndex(entry->index)), entry->index});
    });
}

void ProxySourceFilterSort::restoreSafeIndexes(std::span<const IndexPair> pairs) {
    TempVector<ItemIndex> olds;
    TempVector<ItemIndex> news;
    for (const IndexPair& pair : pairs) {
        if (pair.output.id == ItemIndex::kRootId) continue;
        const ItemIndex in = pair.input.get();
        // An item that no longer has an output row gives an invalid index, which is then passed on
        // as its new one.
        const ItemIndex now = in.isValid() ? mapFromInputRow(inputParentOf(in), in.row) : ItemIndex::kInvalidIndex;
        if (now == pair.output) continue;
        olds.push_back(pair.output);
        news.push_back(now);
    }
    // Handed over as one batch: when rows 0 and 1 swap, the new index of one is the old index of
    // the other.
    getSafeIndexMap().updateEntryIndexes(olds, news);
}

void ProxySourceFilterSort::updateInputToOutIndices(std::span<const int> outputToInput, std::span<int> inputToOutput,
                                                    int fromRow) {
    // From row 0 the table is rebuilt, so {2, 0} over three input rows gives {1, -1, 0}. From a
    // later row just the positions from there on are rewritten, and an input row dropped from the
    // list keeps its old entry unless the caller resets it.
    if (fromRow == 0) std::fill(inputToOutput.begin(), inputToOutput.end(), -1);
    for (size_t k = size_t(std::max(fromRow, 0)); k < outputToInput.size(); ++k)
        inputToOutput[size_t(outputToInput[k])] = int(k);
}

} // namespace zr
