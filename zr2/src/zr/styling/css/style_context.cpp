/*
 * Manages the sheets a style context uses and the caches built from them. Providers are kept
 * sorted by priority; adding or removing one rebuilds the variables and drops the cached styles. A
 * context can inherit from an outer one: it holds a reference to it and copies of its provider
 * entries, which must be stripped before the outer context frees its sheets. Media conditions are
 * tested against the context's own preferences.
 */
#include "zr/styling/css/style_context.h"
#include "zr/styling/css/style_environment.h"

#include "zr/styling/css/shared_sheet_cache.h"

#include <algorithm>

namespace zr::css {

namespace {

// Fills the gap with the last element, so the order of the list is lost; only the first match is
// removed.
template <class T> bool eraseUnordered(std::vector<T>& list, const T& item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return false;
    *it = list.back();
    list.pop_back();
    return true;
}

} // namespace

// Inheritors lose their copied entries before letGoOfSheets frees the sheets behind them. Their
// link is cleared directly, without a release, because this context is already being destroyed.
StyleContext::~StyleContext() {
    if (imageLoadHub) imageLoadHub->context = nullptr;
    unlinkFromOuter();
    for (StyleContext* inner : inheritors) {
        inner->stripInheritedProviders();
        inner->inheritFrom = nullptr;
    }
    inheritors.clear();
    letGoOfSheets();
}

// destroyOwned may free this context, so nothing touches a member after it.
void StyleContext::release() {
    if (refCount > 0) --refCount;
    if (refCount == 0 && destroyOwned != nullptr) destroyOwned(owner, this);
}

// Records and tables go before the sheets, since records can point into sheet lists. Inheritors
// lose their copied entries but stay linked, while the link to the outer context is cut.
void StyleContext::reset() {
    detachInheritors();
    clearTypeStyleCache(false);
    providers.clear();
    computedStyles.destroyAllData();
    computedStyles.resetHandles();
    styleTables.destroyAllData();
    styleTables.resetHandles();
    listArena.reset();
    spillArena.reset();
    letGoOfSheets();
    defaultSheetInstalled = false;
    unlinkFromOuter();
    variables.clear();
    rootStyle = RootStyle{};
    forgetUploads();
    rebuildBloomAggregates();
    ++version;
    ++variableGeneration;
}

void StyleContext::detachInheritors() {
    for (StyleContext* inner : inheritors)
        inner->stripInheritedProviders();
}

// With freeTrees, each shared table is freed one by one. Without it only the arenas are reset,
// which suits reset, as it destroys all tables itself.
void StyleContext::clearTypeStyleCache(bool freeTrees) {
    if (freeTrees) {
        sharedTables.forEach([this](uint64_t, uint64_t, uint16_t handle) {
            StyleTable& table = styleTables[handle];
            // Skips a slot that no longer holds this table, or one whose shared flag an earlier
            // entry has already cleared.
            if (table.handle != handle || !table.shared()) return;
            table.flags &= uint8_t(~StyleTable::kShared);
            freeStyleTree(&table);
        });
    } else {
        listArena.reset();
        spillArena.reset();
    }
    sharedTables.clear();
    bakeKeys.clear();
    bakeKeyFilter = 0;
    typeBloomCache.clear();
    typeCacheVersion = UINT32_MAX;
    forgetNodeMemos();
    ++version;
}

void StyleContext::forgetNodeMemos() {
    siblingMemoParent = nullptr;
    siblingMemoIndex = 0;
    siblingMemoBits = 0;
    ancestors.memoNode = nullptr;
    ancestors.memoId = 0;
}

bool StyleContext::bakeKeySeen(uint64_t key) const {
    return key != UINT64_MAX && bakeKeys.find(key).has_value();
}

void StyleContext::noteBakeKey(uint64_t key) {
    // Key 70 sets bit 6, and so would keys 6 and 134, so a set bit is only a hint.
    if (bakeKeys.insert(key, 1)) bakeKeyFilter |= uint64_t(1) << (key & 63);
}

void cssNodeTokensMutated(StyleContext* context) {
    if (context != nullptr) context->forgetNodeMemos();
}

// The added reference keeps the outer context alive while this one is linked. Only the link
// changes here; provider entries are copied by addInheritedProviders.
void StyleContext::setInheritFrom(StyleContext* outer) {
    if (outer == inheritFrom) return;
    unlinkFromOuter();
    if (outer == nullptr) return;
    outer->addRef();
    outer->inheritors.push_back(this);
    inheritFrom = outer;
}

void StyleContext::unlinkInheritor(StyleContext* inner) {
    eraseUnordered(inheritors, inner);
}

void StyleContext::setColorScheme(ColorScheme scheme) {
    // An unchanged value returns early, because a rebuild throws away all cached styles.
    if (scheme == colorScheme) return;
    colorScheme = scheme;
    rebuildVariables();
}

void StyleContext::setContrastPreference(ContrastPref preference) {
    if (preference == contrastPreference) return;
    contrastPreference = preference;
    rebuildVariables();
}

void StyleContext::setReducedMotion(bool on) {
    if (on == reducedMotion) return;
    reducedMotion = on;
    rebuildVariables();
}

void StyleContext::unlinkFromOuter() {
    StyleContext* outer = inheritFrom;
    if (outer == nullptr) return;
    // The link is cleared and the outer list updated before the release, which may destroy the
    // outer context.
    inheritFrom = nullptr;
    outer->unlinkInheritor(this);
    outer->release();
}

void StyleContext::letGoOfSheets() {
    std::vector<StyleSheet*> owned;
    // Emptying the member first means that no deleted sheet is listed while the loop runs.
    owned.swap(ownedSheets);
    for (StyleSheet* sheet : owned)
        delete sheet;
    releaseSharedSheets();
}

// ---- Providers ----------------------------------------------------------------------

void StyleContext::insertProviderSorted(const StyleProvider& provider) {
    // An inherited entry goes before the own entries of its priority.
    auto comesAfter = [&](const StyleProvider& p) {
        // With own entries at 100 and 200, an inherited 200 lands between them and a new own 200
        // at the end.
        if (p.priority != provider.priority) return p.priority > provider.priority;
        return provider.inherited() && !p.inherited();
    };
    providers.insert(std::find_if(providers.begin(), providers.end(), comesAfter), provider);
}

void StyleContext::addProvider(StyleSheet* sheet, StyleProviderPriority priority, bool takeOwnership) {
    // A sheet added twice is listed as owned once, so it is deleted once.
    if (takeOwnership && !ownsSheet(sheet)) ownedSheets.push_back(sheet);
    insertProviderSorted({sheet, priority, 0});
    rebuildVariables();
}

void StyleContext::addSharedProvider(StyleSheet* sheet, StyleProviderPriority priority,
                                     SharedSheetCache* cache) {
    // Records a reference the cache has already counted; it is given back on removal, reset or
    // destruction.
    sharedSheetRefs.push_back({sheet, cache});
    insertProviderSorted({sheet, priority, 0});
    rebuildVariables();
}

bool StyleContext::hasSharedProvider(const StyleSheet* sheet) const {
    return std::any_of(sharedSheetRefs.begin(), sharedSheetRefs.end(),
                       [sheet](const SharedSheetRef& ref) { return ref.sheet == sheet; });
}

bool StyleContext::ownsSheet(const StyleSheet* sheet) const {
    return std::find(ownedSheets.begin(), ownedSheets.end(), sheet) != ownedSheets.end();
}

void StyleContext::addInheritedProviders(std::span<const StyleProvider> outer) {
    if (outer.empty()) return;
    // The mark lets stripInheritedProviders find these entries later. Ownership stays with the
    // outer context, and one rebuild serves the whole batch.
    for (const StyleProvider& p : outer)
        insertProviderSorted({p.sheet, p.priority, StyleProvider::kInherited});
    rebuildVariables();
}

bool StyleContext::dropInheritedEntries() {
    const size_t before = providers.size();
    std::erase_if(providers, [](const StyleProvider& p) { return p.inherited(); });
    return providers.size() != before;
}

void StyleContext::stripInheritedProviders() {
    if (dropInheritedEntries()) rebuildVariables();
}

void StyleContext::clearInheritedProviders() {
    stripInheritedProviders();
}

void StyleContext::removeProvider(const StyleSheet* sheet) {
    const size_t before = providers.size();
    // Removes all entries of the sheet, inherited ones too; an unknown sheet changes nothing.
    std::erase_if(providers, [sheet](const StyleProvider& p) { return p.sheet == sheet; });
    if (providers.size() == before) return;
    // Inheritors copy again when their style root next synchronises.
    detachInheritors();
    auto owned = std::find(ownedSheets.begin(), ownedSheets.end(), sheet);
    if (owned != ownedSheets.end()) {
        StyleSheet* doomed = *owned;
        *owned = ownedSheets.back();
        ownedSheets.pop_back();
        delete doomed;
    }
    auto shared = std::find_if(sharedSheetRefs.begin(), sharedSheetRefs.end(),
                               [sheet](const SharedSheetRef& ref) { return ref.sheet == sheet; });
    if (shared != sharedSheetRefs.end()) {
        // Copied first, because the next step overwrites the slot.
        SharedSheetRef ref = *shared;
        *shared = sharedSheetRefs.back();
        sharedSheetRefs.pop_back();
        if (ref.cache != nullptr) ref.cache->release(ref.sheet);
    }
    rebuildVariables();
    ++version;
}

void StyleContext::releaseSharedSheets() {
    std::vector<SharedSheetRef> refs;
    refs.swap(sharedSheetRefs);
    for (const SharedSheetRef& ref : refs)
        if (ref.cache != nullptr) ref.cache->release(ref.sheet);
}

void StyleContext::rebuildVariables() {
    clearTypeStyleCache(true);
    variables.clear();
    // Goes from the highest priority down and adds only missing variables, so the first definition
    // met wins. At equal priority an own entry thus beats an inherited one.
    for (auto it = providers.rbegin(); it != providers.rend(); ++it)
        if (it->sheet != nullptr) variables.mergeMissingFrom(it->sheet->variables(), it->sheet, *this);
    variables.flatten();
    rootStyle = RootStyle{};
    rebuildBloomAggregates();
    ++version;
}

// ---- Media conditions ---------------------------------------------------------------

namespace {

// One condition byte: the kind in bits 0-5 and 7, bit 6 negates.
bool conditionHolds(const StyleContext& ctx, uint8_t condition) {
    // Byte 0x42 is kind 2 negated: it holds unless the scheme is dark. An unknown kind holds, and
    // its negation does not.
    const uint8_t kind = condition & 0xBF;
    bool holds = true;
    switch (kind) {
    case 1:
        holds = ctx.colorScheme == ColorScheme::Light;
        break;
    case 2:
        holds = ctx.colorScheme == ColorScheme::Dark;
        break;
    case 3:
        holds = ctx.contrastPreference == ContrastPref::More;
        break;
    case 4:
        holds = ctx.contrastPreference == ContrastPref::Less;
        break;
    case 5:
        holds = ctx.reducedMotion;
        break;
    default:
        break;
    }
    return (condition & 0x40) != 0 ? !holds : holds;
}

} // namespace

// A zero word means no condition. With the top bit set, the other 15 bits index a list in the
// sheet, so a null sheet cannot match.
bool StyleContext::mediaConditionMatches(const StyleSheet* sheet, uint16_t word) const {
    if (word == 0) return true;
    if ((word & 0x8000) != 0) {
        if (sheet == nullptr) return false;
        // Any branch of the list; a branch is a plain two-condition word.
        for (uint16_t branch : sheet->getMediaOrList(uint16_t(word & 0x7FFF)))
            if ((branch & 0x8000) == 0 && mediaConditionMatches(sheet, branch)) return true;
        return false;
    }
    // Both bytes must hold: 0x0502 asks for a dark scheme and reduced motion. Below 256 there is
    // no second condition.
    if (!conditionHolds(*this, uint8_t(word))) return false;
    return word < 256 || conditionHolds(*this, uint8_t(word >> 8));
}

} // namespace zr::css
