/*
 * Turns declared CSS values into usable ones and hands out the storage for computed styles.
 * resolvedDeclValue is the cached way in: it calls resolveDeclValue, which follows variable
 * references, runs calc() programs through evaluateCalc and scales lengths to pixels. The cache is
 * one flat array laid out by resetDeclValueMemo and is kept while version is unchanged, so a
 * change to variables, dpi, font size or providers has to come with a new version. The remaining
 * methods find an inherited colour and manage pooled styles with their animation and transition
 * lists.
 */
#include "qk/container/small_vector.h"
#include "zr/styling/css/css_node.h"
#include "zr/styling/css/style_context.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace zr::css {

namespace {

// Bounds the walk through nested var() fallbacks, so a chain that refers back to itself ends as
// unset after eight lookups.
constexpr int kMaxVarSteps = 8;

// The three kinds of quantity calc() keeps apart.
enum class CalcClass : uint8_t { Plain, Pixels, Percent };

struct CalcItem {
    float value;
    CalcClass cls;
};

float numberOf(CSSValue value) {
    if (value.kind == ValueKind::Integer) return float(value.asInt());
    if (value.kind == ValueKind::Number) return value.asFloat();
    return 0;
}

} // namespace

// The factors are 1/96, 1/72 and 1/25.4, the inches in one px, pt and mm: 12pt at dpi 96 gives 12
// * 96 / 72 = 16. Units not listed, percent among them, pass through unscaled.
float StyleContext::unitToPx(float value, CSSUnit unit) const {
    switch (unit) {
    case kUnitPx:
        return value * float(dpi) * 0.010416667f;
    case kUnitPt:
        return value * float(dpi) * 0.013888889f;
    case kUnitMm:
        return value * float(dpi) * 0.03937008f;
    case kUnitEm:
    case kUnitRem:
        return value * baseFontSize;
    case kUnitEx:
        return value * baseFontSize * exRatio;
    case kUnitCh:
        return value * baseFontSize * chRatio;
    default:
        return value;
    }
}

// The result is scaled yet still labelled px, so it must not be resolved again: at dpi 192, 10px
// becomes 20, and a second pass would make it 40.
CSSValue StyleContext::resolveUnit(CSSValue value, PropertyID property) const {
    (void)property;
    return CSSValue::number(unitToPx(numberOf(value), CSSUnit(value.unit)), kUnitPx);
}

CSSValue StyleContext::resolveDeclValue(const StyleSheet& sheet, CSSValue value, PropertyID property) const {
    // Tracks whose tables the value's indices belong to. It moves to the sheet that defined the
    // variable, since a calc index means nothing in another sheet.
    const StyleSheet* from = &sheet;
    if (value.kind == ValueKind::VarRef) {
        const CSSValue unset = CSSValue::keyword(kKwUnset);
        CSSValue ref = value;
        for (int step = 0;; ++step) {
            if (step == kMaxVarSteps) return unset;
            const CSSVariables::Entry* hit = variables.find(ref.payload);
            if (hit != nullptr && hit->value.valid()) {
                // A variable whose stored value is itself a reference is not followed; only
                // fallbacks are.
                if (hit->value.kind == ValueKind::VarRef) return unset;
                value = hit->value;
                // sheetIndex counts from one, and 0 leaves the declaring sheet in place.
                if (hit->sheetIndex != 0 && hit->sheetIndex <= variables.sheets().size())
                    from = variables.sheets()[hit->sheetIndex - 1];
                break;
            }
            // aux is the fallback's number counted from one, as addVarFallback returns it; 0 means
            // there is none.
            if (ref.aux == 0) return unset;
            const CSSValue fallback = from->getVarFallback(uint16_t(ref.aux - 1));
            if (!fallback.valid()) return unset;
            if (fallback.kind != ValueKind::VarRef) {
                value = fallback;
                break;
            }
            ref = fallback;
        }
    }
    if (value.kind == ValueKind::Calc) value = evaluateCalc(uint16_t(value.payload & 0xFFFF), *from);
    // calc() lengths carry kPixelsBit because evaluateCalc has scaled them already; scaling them
    // here would apply dpi twice.
    if (value.unit == kUnitNone || value.unit == kUnitPercent || (value.aux & CSSValue::kPixelsBit) != 0)
        return value;
    return resolveUnit(value, property);
}

// Runs a postfix program: operands are pushed, operators pop theirs and push one result. calc(2 *
// 10px + 4px) at dpi 96 multiplies 2 and 10 to 20 Pixels, pushes 4 and adds to 24. Mixing classes,
// as in 100% - 10px, gives an invalid value.
CSSValue StyleContext::evaluateCalc(uint16_t exprIndex, const StyleSheet& sheet) const {
    const std::span<const CalcNode> program = sheet.getCalcExpr(exprIndex);
    qk::SmallVector<CalcItem, 8> stack;
    auto quantity = [&](float v, uint8_t unit) -> CalcItem {
        if (unit == kUnitNone) return {v, CalcClass::Plain};
        if (unit == kUnitPercent) return {v, CalcClass::Percent};
        return {unitToPx(v, CSSUnit(unit)), CalcClass::Pixels};
    };
    auto pop = [&] {
        CalcItem item = stack.back();
        stack.pop_back();
        return item;
    };
    for (const CalcNode& node : program) {
        if (node.op == kCalcValue) {
            float f;
            std::memcpy(&f, &node.value, 4);
            switch (node.operandKind) {
            case kCalcInteger:
                stack.push_back({float(int32_t(node.value)), CalcClass::Plain});
                break;
            case kCalcNumber:
                stack.push_back(quantity(f, node.unit));
                break;
            case kCalcPercentage:
                stack.push_back({f, CalcClass::Percent});
                break;
            case kCalcVarRef: {
                const CSSVariables::Entry* hit = variables.find(node.value);
                CSSValue v = hit != nullptr ? hit->value : CSSValue::invalid();
                if (!v.valid() && node.fallback != 0) v = sheet.getVarFallback(uint16_t(node.fallback - 1));
                if (!v.isNumeric()) return CSSValue::invalid();
                stack.push_back(quantity(numberOf(v), v.unit));
                break;
            }
            default:
                return CSSValue::invalid();
            }
            continue;
        }
        const size_t needs = node.op == kCalcMin || node.op == kCalcMax ? node.argCount
                             : node.op == kCalcClamp                    ? 3
                                                                        : 2;
        // Checked once here so that the pops below cannot run past an empty stack; it also rejects
        // a min() or max() with no arguments.
        if (needs < 1 || needs > stack.size()) return CSSValue::invalid();
        switch (node.op) {
        case kCalcAdd:
        case kCalcSubtract: {
            // The right operand was pushed last, so it comes off first; swapping the two pops
            // would reverse subtraction.
            const CalcItem b = pop(), a = pop();
            if (a.cls != b.cls) return CSSValue::invalid();
            stack.push_back({node.op == kCalcAdd ? a.value + b.value : a.value - b.value, a.cls});
            break;
        }
        case kCalcMultiply: {
            const CalcItem b = pop(), a = pop();
            if (a.cls != CalcClass::Plain && b.cls != CalcClass::Plain) return CSSValue::invalid();
            stack.push_back({a.value * b.value, a.cls == CalcClass::Plain ? b.cls : a.cls});
            break;
        }
        case kCalcDivide: {
            const CalcItem b = pop(), a = pop();
            if (b.cls != CalcClass::Plain || b.value == 0) return CSSValue::invalid();
            stack.push_back({a.value / b.value, a.cls});
            break;
        }
        case kCalcMin:
        case kCalcMax: {
            CalcItem best = pop();
            for (size_t i = 1; i < needs; ++i) {
                const CalcItem next = pop();
                if (next.cls != best.cls) return CSSValue::invalid();
                best.value =
                    node.op == kCalcMin ? std::min(best.value, next.value) : std::max(best.value, next.value);
            }
            stack.push_back(best);
            break;
        }
        case kCalcClamp: {
            const CalcItem hi = pop(), v = pop(), lo = pop();
            if (v.cls != lo.cls || hi.cls != lo.cls) return CSSValue::invalid();
            stack.push_back({std::min(std::max(v.value, lo.value), hi.value), v.cls});
            break;
        }
        default:
            return CSSValue::invalid();
        }
    }
    if (stack.size() != 1) return CSSValue::invalid();
    const CalcItem result = stack.back();
    switch (result.cls) {
    case CalcClass::Plain:
        return CSSValue::number(result.value);
    case CalcClass::Percent:
        return CSSValue::number(result.value, kUnitPercent);
    case CalcClass::Pixels: {
        CSSValue v = CSSValue::number(result.value, kUnitPx);
        v.aux |= CSSValue::kPixelsBit;
        return v;
    }
    }
    return CSSValue::invalid();
}

// Gives each provider a run of slots by running total: sheets with 3, 0 and 5 declarations start
// at 0, 3 and 3 and share 8 slots. A provider without a sheet still gets an offset, which keeps
// offsets aligned with provider indices.
void StyleContext::resetDeclValueMemo() {
    declMemoOffsets.clear();
    uint32_t total = 0;
    for (const StyleProvider& p : providers) {
        declMemoOffsets.push_back(total);
        if (p.sheet != nullptr) total += uint32_t(p.sheet->declarations().size());
    }
    declMemoValues.assign(total, CSSValue::invalid());
    declMemoResolved.assign(total, false);
    declMemoVersion = version;
}

size_t StyleContext::declMemoSlotsFor(uint16_t providerIndex) const {
    if (providerIndex >= declMemoOffsets.size()) return 0;
    const size_t end = providerIndex + 1u < declMemoOffsets.size() ? declMemoOffsets[providerIndex + 1]
                                                                   : declMemoValues.size();
    return end - declMemoOffsets[providerIndex];
}

// The slot depends only on provider and declaration index, so a caller must pass the same sheet,
// value and property for the same pair. Indices outside the layout are resolved without caching.
CSSValue StyleContext::resolvedDeclValue(uint16_t providerIndex, const StyleSheet& sheet, size_t declIndex,
                                         CSSValue value, PropertyID property) {
    if (declMemoVersion != version) resetDeclValueMemo();
    if (providerIndex >= declMemoOffsets.size() || declIndex >= declMemoSlotsFor(providerIndex))
        return resolveDeclValue(sheet, value, property);
    const size_t slot = declMemoOffsets[providerIndex] + declIndex;
    // A separate flag is needed because an invalid value is itself a possible result worth
    // keeping.
    if (!declMemoResolved[slot]) {
        declMemoValues[slot] = resolveDeclValue(sheet, value, property);
        declMemoResolved[slot] = true;
    }
    return declMemoValues[slot];
}

// Skips ancestors that have no valid table or base style, or set no colour of their own, and ends
// at the root style's colour.
qk::Color StyleContext::inheritedCurrentColor(const ComputedStyle* parent, const CSSNode* node) const {
    if (parent != nullptr && parent->hasOwnColor) return parent->color;
    for (const CSSNode* n = node != nullptr ? node->parent : nullptr; n != nullptr; n = n->parent) {
        const StyleTable* table = validAncestorTable(*n);
        if (table == nullptr || table->baseStyle() == nullptr) continue;
        if (table->baseStyle()->hasOwnColor) return table->baseStyle()->color;
    }
    return rootStyle.color;
}

ComputedStyle* StyleContext::allocComputedStyle() {
    const uint16_t handle = computedStyles.alloc();
    if (handle == ComputedStylePool::kInvalidHandle) return nullptr;
    ComputedStyle& style = computedStyles[handle];
    style.setInitialValues();
    style.poolHandle = handle;
    return &style;
}

// The lists go back to the arena only when the style owns them, and before the pool slot is
// released, since the style must not be read afterwards. Null and invalid handles are ignored.
void StyleContext::freeComputedStyle(ComputedStyle* style) {
    if (style == nullptr || !computedStyles.isValid(style->poolHandle)) return;
    if (style->animationsOwned) listArena.free(const_cast<AnimationSpec*>(style->animations));
    if (style->transitionsOwned) listArena.free(const_cast<TransitionSpec*>(style->transitions));
    computedStyles.free(style->poolHandle);
}

namespace {

// Arena memory is raw, so each entry is constructed in place; zero entries give null without
// touching the arena.
template <class T> T* defaultEntries(qk::ArenaAllocator& arena, size_t n) {
    if (n == 0) return nullptr;
    T* entries = static_cast<T*>(arena.alloc(n * sizeof(T), alignof(T)));
    for (size_t i = 0; i < n; ++i)
        ::new (static_cast<void*>(entries + i)) T();
    return entries;
}

} // namespace

AnimationSpec* StyleContext::allocAnimationBuffer(size_t n) {
    return defaultEntries<AnimationSpec>(listArena, n);
}

TransitionSpec* StyleContext::allocTransitionBuffer(size_t n) {
    return defaultEntries<TransitionSpec>(listArena, n);
}

} // namespace zr::css
