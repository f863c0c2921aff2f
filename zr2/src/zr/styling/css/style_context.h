#pragma once

#include "qk/container/stable_dyn_handle_data_allocator.h"
#include "qk/math/color.h"
#include "qk/memory/arena_allocator.h"
#include "qk/string/immutable_string.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/css_variables.h"
#include "zr/styling/css/shared_sheet_cache.h"
#include "zr/styling/css/style_sheet.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zr::css {


struct CSSNode;

enum class ColorScheme : uint8_t { NoPreference = 0, Light = 1, Dark = 2 };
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

    struct ImageRegistration {
        uint32_t id = 0;
        qk::ImmutableString path;
        // 0 atlas fragment, 2 texture.
        int target = 0;
        float rasterSize = 0;
        bool loadRequested = false;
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
    CSSValue resolvedDeclValue(uint16_t providerIndex, const StyleSheet& sheet, size_t declIndex, CSSValue value,
                               PropertyID property);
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

    void registerImage(std::string_view name, std::string_view path, int target, bool warnIfMissing, bool deferred);
    void promoteImageToTexture(uint32_t id, bool deferred, bool force);
    void setBackgroundImageRasterSize(uint32_t id, float size);
    void loadDeferredImages();
    void loadRegisteredImage(uint32_t id);
    int getImageTarget(uint32_t id) const;
    float getImageRasterSize(uint32_t id) const;
    const ImageRegistration* findImage(uint32_t id) const;
    ImageRegistration* findImage(uint32_t id);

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

    // Resolved declaration values: one slot per declaration of every
    // provider, valid for declMemoVersion.
    std::vector<uint32_t> declMemoOffsets;
    std::vector<CSSValue> declMemoValues;
    std::vector<bool> declMemoResolved;
    uint32_t declMemoVersion = UINT32_MAX;

    using ComputedStylePool = qk::StableDynHandleDataAllocator<ComputedStyle, uint16_t, qk::BlockConfig{256, 9}>;
    ComputedStylePool computedStyles;
    // Merged transition and animation lists.
    qk::ArenaAllocator listArena{16 * 1024};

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
    // Position of each registration in images, by id.
    std::unordered_map<uint32_t, size_t> imageIndex;
    uint32_t imageGeneration = 0;
    float rasterScale = 1;

private:
    // Removes the inherited entries; true when there were any.
    bool dropInheritedEntries();
    void stripInheritedProviders();
    void unlinkFromOuter();
    void letGoOfSheets();
};

} // namespace zr::css
