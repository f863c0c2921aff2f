#pragma once

#include "qk/container/stable_dyn_handle_data_allocator.h"
#include "qk/container/stable_dyn_handle_hash_map.h"
#include "qk/math/color.h"
#include "qk/memory/arena_allocator.h"
#include "qk/string/immutable_string.h"
#include "zr/styling/css/ancestor_model.h"
#include "zr/styling/css/color_scheme.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/css_node.h"
#include "zr/styling/css/css_variables.h"
#include "zr/styling/css/matched_rule.h"
#include "zr/styling/css/shared_sheet_cache.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css/style_summary.h"
#include "zr/styling/css/style_table.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace zr::css {

// One scalable image to rasterise away from the UI thread, with everything
// the worker needs copied in.
struct StyleImageRasterJob {
    uint32_t id = 0;
    qk::ImmutableString path;
    uint32_t generation = 0;
    int rasterSide = 0;
    uint16_t resolution = 96;
    int loadFlags = 0;
};

class StyleContext;

// Shared by a context and its raster jobs: a job that comes back after the
// context is gone finds context null. UI thread only.
struct ImageLoadHub {
    StyleContext* context = nullptr;
};

enum class ContrastPref : uint8_t { NoPreference = 0, More = 1, Less = 2 };

// Where a provider sits in the cascade; other values sort numerically.
using StyleProviderPriority = uint16_t;
inline constexpr StyleProviderPriority kPriorityFallback = 100;
inline constexpr StyleProviderPriority kPriorityTheme = 200;
inline constexpr StyleProviderPriority kPriorityApp = 400;
inline constexpr StyleProviderPriority kPriorityWidget = 600;
inline constexpr StyleProviderPriority kPriorityUser = 800;

struct StyleProvider {
    static constexpr uint8_t kInherited = 1;

    StyleSheet* sheet = nullptr;
    StyleProviderPriority priority = 0;
    // kInherited: a copy of an outer context's provider, owning nothing.
    uint8_t flags = 0;

    bool inherited() const { return (flags & kInherited) != 0; }
};

// Defaults widgets read through their context.
struct RootStyle {
    // The current colour of last resort, later the root widget's colour.
    qk::Color color{0xFF838383u};
    uint32_t fontWord = 0;
    uint16_t fontFamily = 0xFFFF;
    float disabledOpacity = 0.3f;
    float placeholderOpacity = 0.3f;
    // Unscaled pixels.
    int32_t spacing = 5;
    int32_t columnSpacing = 5;
    // No ring is drawn for a transparent colour.
    qk::Color focusBorderColor{0xFF3139F8u};
    float focusRingWidth = 2;
    float focusRingOffset = 1;
};

// Everything the cascade knows for one widget tree (or a subtree under its
// own style root): ordered sheets, the custom properties merged from them,
// user preferences, root font metrics and the defaults widgets fall back
// to. An inner context may copy an outer one's sheets and is then listed by
// it. version moves whenever computed styles may have changed. Reference
// counted; UI thread only.
class StyleContext {
public:
    // Called when the last reference of a context made by the process
    // environment goes.
    using DestroyOwned = void (*)(void* owner, StyleContext* context);

    // One url named by a sheet. An id is the hash of the registration key
    // (the url text); several paths may be registered under one id, the
    // newest first.
    struct ImageRegistration {
        uint32_t id = 0;
        qk::ImmutableString path;
        // 0 atlas fragment, 2 texture of its own.
        int target = 0;
        // A load was asked for and is done.
        bool loaded = false;
        // A raster job for it is running.
        bool rasterPending = false;
        bool uncompressed = false;
        // Side of a scalable image in unscaled pixels; 0 its own size.
        float rasterSize = 0;
        // Shown until this one is ready; 0 none.
        uint32_t placeholderId = 0;
        // The previous registration of the same id, -1 none.
        int32_t nextSameId = -1;
    };
    struct ImageIndexEntry {
        uint32_t id = 0;
        uint32_t registration = 0;
    };

    struct SharedSheetRef {
        StyleSheet* sheet = nullptr;
        SharedSheetCache* cache = nullptr;
    };

    StyleContext() = default;
    StyleContext(const StyleContext&) = delete;
    StyleContext& operator=(const StyleContext&) = delete;
    ~StyleContext();

    void addRef() { ++refCount; }
    // Drops one reference; a context of the process environment is handed
    // back to it at zero, any other context is left to its owner.
    void release();
    // Style computation: brings the node's style table up to date, parent
    // before child; parentStyle is the parent's current style (or null).
    void computeStyle(CSSNode& node, const ComputedStyle* parentStyle);
    // Frees the node's table when it is still its own, and clears it.
    void releaseNodeStyleTable(CSSNode& node);
    void invalidateNode(CSSNode& node) { node.validStamp = 0; }
    // Clears the stamps and tables of a whole subtree.
    void invalidateSubtreeVersions(CSSNode& node);
    // Every node of the context recomputes; callers pass the subtree root.
    void invalidateAll(CSSNode& root);
    // Once per frame: whether the pools grew enough to collect shared tables.
    bool updateSharedTableGc();
    void gcSharedTables();

    // Rule matching: the rules of every provider that apply to the node, in
    // cascade order. State pseudo-classes are not tested.
    void matchRules(const CSSNode& node, MatchedRules& out) const;
    bool mediaOrListMatches(const StyleSheet* sheet, uint16_t index) const;
    // Whether the rule's state pseudo-classes are all satisfied by state;
    // siblingShared as in requiredStateOf.
    bool ruleMatchesState(const MatchedRule& rule, WidgetState state, uint32_t siblingShared = 0) const;
    static uint8_t getRulePseudoElement(const MatchedRule& rule) { return rule.pseudoElement; }
    // The three state masks of a matched rule's selector.
    const Selector* selectorOf(const MatchedRule& rule) const;
    const StyleSheet* sheetOf(const MatchedRule& rule) const;

    // The cascade of rules for one state into a new pool record (reference
    // count 0), or null when the pool is full. With useMask, bit i of
    // ruleMask selects rule i instead of the state test.
    ComputedStyle* buildComputedStyle(const MatchedRules& rules, WidgetState state,
                                      const ComputedStyle* parent, uint64_t ruleMask, bool useMask,
                                      uint32_t siblingShared = 0);

    // Style tables.
    StyleTable* allocStyleTable();
    StyleTable* allocEmptyStyleTable();
    // siblingShared: the states tested both on the node and on its previous
    // siblings, when a wider rule list than this one decides them.
    StyleTable* buildStyleTable(const MatchedRules& rules, const ComputedStyle* parent,
                                uint8_t* siblingFlagsOut,
                                std::optional<uint32_t> siblingShared = std::nullopt);
    StyleTable* buildTablesWithPseudoElements(const MatchedRules& rules, const ComputedStyle* parent,
                                              uint8_t* siblingFlagsOut);
    // Frees a private table of this context with its pseudo-element tables.
    void freeStyleTree(StyleTable* table);
    void commitStyleTable(CSSNode& node, StyleTable* table, uint32_t ancestorFlowMask,
                          uint32_t siblingFlowMask, uint8_t siblingFlags, uint32_t ancestorCtx,
                          uint64_t shareKey, bool share);
    // A style slot released: the record goes back at reference count 0.
    void releaseStyleRef(ComputedStyle* style);
    ComputedStyle** allocEntrySpill(uint8_t n);
    void freeEntrySpill(ComputedStyle** spill);
    uint32_t liveStyleTables() const { return styleTables.getSize(); }
    uint32_t liveComputedStyles() const { return computedStyles.getSize(); }

    // Token summaries of all providers, rebuilt on every provider change.
    void rebuildBloomAggregates();
    void rebuildAncestorStateCompounds();
    void addAncestorStateCompound(const qk::SmallVector<AncestorMarkerPart, 8>& parts, uint32_t pseudos);
    bool classAffectsDescendants(uint32_t hash) const;
    bool idAffectsDescendants(uint32_t hash) const;
    bool typeAffectsDescendants(uint32_t hash) const;
    bool classInStructuralRule(uint32_t hash) const;
    bool idInStructuralRule(uint32_t hash) const;
    bool typeInStructuralRule(uint32_t hash) const;
    bool classIsDescendantSubject(uint32_t hash) const;
    bool idIsDescendantSubject(uint32_t hash) const;
    bool typeIsDescendantSubject(uint32_t hash) const;
    bool classIsUniversalSubjectAncestor(uint32_t hash) const;
    bool idIsUniversalSubjectAncestor(uint32_t hash) const;
    bool typeIsUniversalSubjectAncestor(uint32_t hash) const;
    uint8_t typeBloomBitsFor(uint32_t typeHash) const;
    void prefillTypeBloomCache();
    NodeBloomBits computeNodeBloomBits(const CSSNode& node) const;
    static uint8_t packNodeBloomBits(const NodeBloomBits& bits);
    static NodeBloomBits unpackNodeBloomBits(uint8_t packed);
    // States of the node that descendants' and following siblings' rules
    // depend on (WidgetState bits).
    uint32_t computeAncestorFlowMask(const CSSNode& node) const;
    uint32_t verifiedAncestorStatePseudos(const CSSNode& node, uint32_t candidates) const;
    uint32_t computeSiblingFlowMask(const CSSNode& node, bool* generalSource) const;
    uint64_t generalSiblingSourceBits(const CSSNode& node) const;
    bool nodeHasUnmodelledAncestorPredicate(const CSSNode& node) const;
    bool nodeMayMatchInheritRule(const CSSNode& node) const;

    struct Typography {
        float letterSpacing = 0;
        float wordSpacing = 0;
        float lineHeight = 0;
        uint8_t textTransform = 0;
        bool operator==(const Typography&) const = default;
    };
    uint16_t internTypography(float letterSpacing, float wordSpacing, float lineHeight,
                              uint8_t textTransform);
    // Entry 0 (the defaults) for an index out of range.
    Typography typography(uint16_t index) const;

    // Ancestor markers, chains and contexts.
    void rebuildAncestorStateMachine();
    uint32_t ancestorCtxIdOf(const CSSNode& node);
    uint32_t advanceAncestorCtx(uint32_t parentCtx, uint64_t markers, uint32_t contrib);
    uint64_t ownAncestorMarkersOf(const CSSNode& node) const;
    uint32_t ownAncestorContribOf(const CSSNode& node) const;
    uint32_t foldAncestorSig(uint32_t parentSig, uint32_t contrib) const;
    StyleTable* validAncestorTable(const CSSNode& node) const;
    uint32_t internAncestorMarker(const qk::SmallVector<AncestorMarkerPart, 8>& parts, uint32_t key);
    bool addAncestorChain(const qk::SmallVector<uint32_t, 8>& entries);
    void buildAncestorMarkerKeyIndex();
    uint64_t markersForKey(uint32_t key) const;
    bool ancestorMarkerMatches(const CSSNode& node, const AncestorMarker& marker) const;
    void collectAncestorMarkers(const CSSNode& node, uint32_t key, uint64_t& markers) const;
    uint32_t internAncestorCtx(const Bits128& state, uint32_t signature);
    void foldSelectorAncestorsLegacy(const Selector& sel, const SelectorSegment* segs,
                                     const SelectorPart* parts);
    void noteUnmodelledAncestorPredicate(const Selector& sel, const SelectorSegment* segs,
                                         const SelectorPart* parts);
    // Forgets the one-node memos (a node's tokens changed).
    void forgetNodeMemos();

    bool bakeKeySeen(uint64_t key) const;
    void noteBakeKey(uint64_t key);

    // Back to the just-built content; references, registration, metrics and
    // preferences stay.
    void reset();
    void detachInheritors();
    void clearTypeStyleCache(bool freeTrees);
    void setInheritFrom(StyleContext* outer);
    void unlinkInheritor(StyleContext* inner);

    void setColorScheme(ColorScheme scheme);
    void setContrastPreference(ContrastPref preference);
    void setReducedMotion(bool on);
    // After the root font metrics changed.
    void onCascadeInputChanged() { rebuildVariables(); }
    // Grows by one at every rebuild of the variables: widgets that cache
    // colours read from variables compare it with what they saw last.
    uint32_t getVariableGeneration() const { return variableGeneration; }

    // Providers, kept sorted by priority; own entries of one priority in the
    // order added, after the inherited ones of that priority.
    void addProvider(StyleSheet* sheet, StyleProviderPriority priority, bool takeOwnership);
    // The shared cache has already counted this context's reference.
    void addSharedProvider(StyleSheet* sheet, StyleProviderPriority priority, SharedSheetCache* cache);
    bool hasSharedProvider(const StyleSheet* sheet) const;
    bool ownsSheet(const StyleSheet* sheet) const;
    void insertProviderSorted(const StyleProvider& provider);
    void addInheritedProviders(std::span<const StyleProvider> outer);
    void clearInheritedProviders();
    // Every entry of the sheet goes; an owned sheet is deleted, a shared one
    // handed back. Nothing changes for a sheet that is no provider.
    void removeProvider(const StyleSheet* sheet);
    void releaseSharedSheets();
    void rebuildVariables();

    bool mediaConditionMatches(const StyleSheet* sheet, uint16_t word) const;

    // Declared values to pixels: var() through the variables, calc()
    // evaluated, units converted against the root font metrics. An
    // unresolvable var() gives "unset", a failing calc() the invalid value.
    CSSValue resolveDeclValue(const StyleSheet& sheet, CSSValue value, PropertyID property) const;
    // The same, remembered per declaration until the version moves.
    CSSValue resolvedDeclValue(uint16_t providerIndex, const StyleSheet& sheet, size_t declIndex,
                               CSSValue value, PropertyID property);
    CSSValue evaluateCalc(uint16_t exprIndex, const StyleSheet& sheet) const;
    // A number in pixels; a non-numeric payload counts as 0.
    CSSValue resolveUnit(CSSValue value, PropertyID property) const;
    float unitToPx(float value, CSSUnit unit) const;
    void resetDeclValueMemo();
    size_t declMemoSlotsFor(uint16_t providerIndex) const;

    // The current colour of a node whose own rules give it no colour: the
    // parent's own colour, else that of the nearest ancestor whose style is
    // current and has one, else the root style's.
    qk::Color inheritedCurrentColor(const ComputedStyle* parent, const CSSNode* node) const;

    // A pool record holding the initial values, null when the pool is full.
    ComputedStyle* allocComputedStyle();
    // Gives a pool record back, with the merged lists it owns.
    void freeComputedStyle(ComputedStyle* style);
    // n entries with default values in the list arena; null for 0.
    AnimationSpec* allocAnimationBuffer(size_t n);
    TransitionSpec* allocTransitionBuffer(size_t n);

    // Images named by sheets. A registration under a known key and path
    // only takes the new target. Scalable and deferred images wait for the
    // first request; others are loaded at once.
    void registerImage(std::string_view key, std::string_view path, int target, bool warnIfMissing,
                       bool deferred);
    // The newest registration of an id, or null.
    const ImageRegistration* findRegistration(uint32_t id) const;
    ImageRegistration* findRegistration(uint32_t id);
    // Marks the registration loaded and asks the installed image loader;
    // true when the image is there. One that cannot be placed yet stays
    // unloaded, so the next request tries again.
    bool loadRegistration(ImageRegistration& image);
    int rasterSidePx(const ImageRegistration& image) const;
    int loadTarget(const ImageRegistration& image) const {
        return image.target | (image.uncompressed ? 4 : 0);
    }
    uint16_t imageResolution() const;
    static bool imageIndexLess(const ImageIndexEntry& a, const ImageIndexEntry& b);
    void rebuildImageIndex();
    // Every registration of an id, oldest first.
    std::span<const ImageIndexEntry> registrationsOf(uint32_t id);
    void setBackgroundImageRasterSize(uint32_t id, float size);
    float getImageRasterSize(uint32_t id) const;
    void setImagePlaceholder(uint32_t id, uint32_t placeholderId);
    // Loads every registration that is neither loaded nor pending.
    void loadDeferredImages();
    // Loads the listed registrations that are neither loaded nor pending,
    // through the installed batch loader when there is one.
    void loadBatch(const uint32_t* indices, uint32_t count);
    // The newest registration now, unless loaded or pending.
    void loadRegisteredImage(uint32_t id);
    // Clamped to 0.25 .. 8; a change reloads the images and returns true.
    bool setRasterScale(float scale);
    void reloadImages();
    // The renderer that held the uploaded pictures is gone: each image
    // loads again when next asked for, and loads still running are dropped.
    void forgetUploads();
    int getImageTarget(uint32_t id) const;
    void promoteImageToTexture(uint32_t id, bool onlyIfLoaded, bool includeSized);
    void setImageUncompressed(uint32_t id, bool on);
    // The first request for an image: loads or starts rasterising it, else
    // asks the outer contexts. True when the image, or its placeholder
    // meanwhile, is there.
    bool loadDeferredImage(uint32_t id);
    // At most kMaxRasterJobs run at once; later requests try again.
    void startImageRaster(ImageRegistration& image);
    // A raster job came back: false when its result is to be dropped (an
    // older generation, or the registration no longer waits for it).
    bool applyImageRaster(const StyleImageRasterJob& job);
    bool hasImage(uint32_t id) const;
    static constexpr uint32_t kMaxRasterJobs = 4;
    uint32_t rasterJobsInFlight = 0;

    // Cascade inputs.
    ColorScheme colorScheme = ColorScheme::NoPreference;
    ContrastPref contrastPreference = ContrastPref::NoPreference;
    bool reducedMotion = false;

    std::vector<StyleProvider> providers;
    CSSVariables variables;

    // Root font metrics: "em" and "rem" are baseFontSize, "px" scales by
    // dpi / 96.
    float baseFontSize = 14;
    uint16_t dpi = 96;
    float exRatio = 0.5f;
    float chRatio = 0.5f;

    RootStyle rootStyle;
    uint32_t version = 0;
    uint32_t variableGeneration = 0;

    // Resolved declaration values: one slot per declaration of every
    // provider, valid for declMemoVersion.
    std::vector<uint32_t> declMemoOffsets;
    std::vector<CSSValue> declMemoValues;
    std::vector<bool> declMemoResolved;
    uint32_t declMemoVersion = UINT32_MAX;

    using ComputedStylePool =
        qk::StableDynHandleDataAllocator<ComputedStyle, uint16_t, qk::BlockConfig{256, 9}>;
    ComputedStylePool computedStyles;
    using StyleTablePool = qk::StableDynHandleDataAllocator<StyleTable, uint16_t, qk::BlockConfig{256, 9}>;
    StyleTablePool styleTables;
    // Merged transition and animation lists.
    qk::ArenaAllocator listArena{16 * 1024};
    // Variant slots 4 and up of style tables.
    qk::ArenaAllocator spillArena{8 * 1024};

    // Nodes whose tables were built rather than found (for tests and
    // benchmarks).
    uint32_t tableBuilds = 0;
    // The node being computed, for the current-colour walk.
    const CSSNode* currentNode = nullptr;
    // Whether the last build took the current colour from up the tree, which
    // colour, and whether it took two different ones.
    bool inheritUsed = false;
    bool inheritConflict = false;
    qk::Color inheritKey;

    ContextSummary summary;
    AncestorModel ancestors;
    std::vector<Typography> typographies{Typography{}};
    using TypeBloomCache = qk::StableDynHandleHashMap<uint32_t, uint8_t, qk::BlockConfig{256, 16}>;
    mutable TypeBloomCache typeBloomCache;
    uint32_t typeCacheVersion = UINT32_MAX;
    // Sharing key to the handle of a shared style table.
    using SharedTableMap = qk::StableDynHandleHashMap<uint64_t, uint16_t, qk::BlockConfig{256, 9}>;
    SharedTableMap sharedTables;
    using BakeKeyMap = qk::StableDynHandleHashMap<uint64_t, uint8_t, qk::BlockConfig{64, 12}>;
    BakeKeyMap bakeKeys;
    uint64_t bakeKeyFilter = 0;
    // The general-sources seen before the last computed child of a parent.
    const CSSNode* siblingMemoParent = nullptr;
    uint16_t siblingMemoIndex = 0;
    uint64_t siblingMemoBits = 0;
    bool sharedGcJustRan = false;
    uint32_t sharedGcThreshold = 61440;

    uint32_t refCount = 0;
    DestroyOwned destroyOwned = nullptr;
    void* owner = nullptr;

    std::vector<StyleSheet*> ownedSheets;
    std::vector<SharedSheetRef> sharedSheetRefs;
    bool defaultSheetInstalled = false;

    // The outer context holds one reference for each inheritor.
    StyleContext* inheritFrom = nullptr;
    std::vector<StyleContext*> inheritors;

    std::vector<ImageRegistration> images;
    // Id to the newest registration of the id.
    using ImageIdMap = qk::StableDynHandleHashMap<uint32_t, uint32_t, qk::BlockConfig{64, 16}>;
    ImageIdMap imageIds;
    // All registrations by id, then by age; rebuilt when dirty.
    std::vector<ImageIndexEntry> imageIndex;
    bool imageIndexDirty = false;
    // Raised by reloads and resets: results of older work are dropped.
    uint32_t imageGeneration = 0;
    float rasterScale = 1;
    // Made with the first raster job; its context is cleared when this
    // context goes.
    std::shared_ptr<ImageLoadHub> imageLoadHub;
    // The image layer's fragments of this context, opaque here; made on
    // first use by the installed image hooks.
    std::shared_ptr<void> imageFragments;

private:
    // Removes the inherited entries; true when there were any.
    bool dropInheritedEntries();
    void stripInheritedProviders();
    void unlinkFromOuter();
    void letGoOfSheets();
    // Compiles one selector's ancestor part into markers and a chain; false
    // (with nothing added) when it does not fit.
    bool modelChain(const Selector& sel, const SelectorSegment* segs, const SelectorPart* parts);
    // The sharing key of a node (UINT64_MAX: none) and what computing it
    // learned; see computeStyle.
    struct NodeKey;
    NodeKey sharingKeyOf(CSSNode& node);
    qk::Color bakedColorFor(const CSSNode& node, const ComputedStyle* parentStyle) const;
};

} // namespace zr::css
