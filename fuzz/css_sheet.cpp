// Feeds arbitrary text to the CSS parser as a whole style sheet, with a
// style context and an import resolver that hands back slices of the same
// input, then reads back everything the compiled sheet indexes and styles a
// small tree with it.
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

// Points into the fuzzer's own buffer without owning it, so it is valid only during one run. It is
// a global because the resolver is a plain function and is handed a null user pointer.
std::string_view gInput;

bool resolveSlice(void*, std::string_view url, qk::ImmutableString& out) {
    if (url.empty() || gInput.empty()) return false;
    // The first byte of the URL picks the offset: "a" (97) with 40 bytes of input starts at 17.
    // The unsigned cast keeps bytes above 127 from turning into huge offsets, and the empty check
    // above keeps the modulo from dividing by zero. A slice may hold import rules itself, so
    // imports can nest.
    const size_t start = size_t(static_cast<unsigned char>(url[0])) % gInput.size();
    out = qk::ImmutableString(gInput.substr(start, 512));
    return true;
}

void readBack(const zr::css::StyleSheet& sheet) {
    using namespace zr::css;
    for (const CSSRule& rule : sheet.rules()) {
        if (rule.selector >= sheet.selectors().size()) abort();
        // Widened before adding, so the sum cannot wrap in a narrower type; a range ending exactly
        // at the size is fine.
        if (size_t(rule.firstDeclaration) + rule.declarationCount > sheet.declarations().size()) abort();
        for (const SelectorPart& part : sheet.subjectParts(rule))
            if (part.kind() == kPartAttribute && part.payload >= sheet.attrMatchers().size()) abort();
        // The top bit marks the other 15 as a list index: 0x8003 asks for list 3.
        if (rule.media & 0x8000) sheet.getMediaOrList(rule.media & 0x7FFF);
    }
    for (const Declaration& d : sheet.declarations()) {
        if (d.value.kind == ValueKind::Calc) sheet.getCalcExpr(uint16_t(d.value.payload));
        // An Integer payload does not tell here which list it belongs to, if any, so the same
        // number, cut to 16 bits, is tried on each getter. A getter may therefore be asked for an
        // entry it does not have.
        if (d.value.kind == ValueKind::Integer) {
            const uint16_t index = uint16_t(d.value.payload);
            sheet.getShadowList(index);
            sheet.getTransitionList(index);
            sheet.getAnimationList(index);
            sheet.getFilterList(index);
            sheet.getFontFeatureList(index);
            sheet.getBackgroundLayerList(index);
            if (const GradientSpec* g = sheet.getGradient(index))
                sheet.getGradientStops(g->firstStop, g->stopCount);
        }
    }
    for (size_t i = 0; i < sheet.keyframeRules().size(); ++i)
        sheet.getKeyframeStops(uint16_t(i));
}

// A small tree whose nodes carry the tokens and attributes the sheet's
// selectors name, styled through the whole cascade.
void cascadeOverTree(zr::css::StyleContext& context, const zr::css::StyleSheet& sheet) {
    using namespace zr::css;
    // Indexed by part kind, so every kind that counts as a key token must be below 4. Each list
    // stops at 16 entries.
    std::vector<uint32_t> tokens[4];
    for (const SelectorPart& part : sheet.parts())
        if (part.isKeyToken() && tokens[part.kind()].size() < 16) tokens[part.kind()].push_back(part.payload);
    constexpr int kNodes = 12;
    CSSNode nodes[kNodes];
    for (int i = 0; i < kNodes; ++i) {
        CSSNode& n = nodes[i];
        n.styleContext = &context;
        // Yields 0 when the sheet names no token of that kind. Otherwise node and salt spread the
        // choice: node 2 with salt 5 and three classes takes entry 19 % 3 = 1.
        auto pick = [&](int kind, int salt) -> uint32_t {
            const auto& list = tokens[kind];
            return list.empty() ? 0 : list[size_t(i * 7 + salt) % list.size()];
        };
        n.typeHash = pick(kPartType, 0);
        n.idHash = i % 3 == 0 ? pick(kPartId, 1) : 0;
        n.classHashes[0] = pick(kPartClass, 2);
        n.classHashes[4] = pick(kPartClass, 5);
        if (!sheet.attrMatchers().empty()) {
            const AttrMatcher& m = sheet.attrMatchers()[size_t(i) % sheet.attrMatchers().size()];
            n.setAttr(m.name, i % 2 ? "y" : "value");
        }
        if (i == 0) continue;
        // Nodes 1 to 3 hang under 0, 4 to 6 under 1, and so on. A parent always precedes its
        // children in the array, so the styling loop below reaches it first.
        CSSNode& parent = nodes[(i - 1) / 3];
        n.parent = &parent;
        // Must be read before lastChild is moved on to this node.
        n.prevSibling = parent.lastChild;
        (parent.lastChild ? parent.lastChild->nextSibling : parent.firstChild) = &n;
        parent.lastChild = &n;
        n.childIndex = parent.childCount++;
    }
    // The first pass styles the fresh tree; the second restyles it after node 1 has taken over
    // node 2's first class.
    for (int pass = 0; pass < 2; ++pass) {
        for (CSSNode& n : nodes) {
            const StyleTable* parentTable = n.parent ? n.parent->styleTable : nullptr;
            context.computeStyle(n, parentTable ? parentTable->getStyle(zr::WidgetState::Hovered) : nullptr);
        }
        context.invalidateNode(nodes[1]);
        nodes[1].classHashes[1] = pass == 0 ? nodes[2].classHashes[0] : 0;
        cssNodeTokensMutated(&context);
    }
    context.invalidateAll(nodes[0]);
    // The nodes are locals while the context outlives this function, so their tables and
    // attributes are given back before the array goes away.
    for (CSSNode& n : nodes) {
        context.releaseNodeStyleTable(n);
        n.freeAttrs();
    }
    context.clearTypeStyleCache(true);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Set before parsing, since the parser may call resolveSlice, which reads it.
    gInput = std::string_view(reinterpret_cast<const char*>(data), size);
    zr::css::StyleContext context;
    zr::css::StyleSheet sheet;
    zr::css::CSSParseInfo info;
    zr::css::CSSParser::parse(gInput, sheet, &context, &resolveSlice, nullptr, false, &info);
    readBack(sheet);
    // The context takes the sheet's custom properties in, and every declared
    // value is resolved against them.
    context.addProvider(&sheet, zr::css::kPriorityApp, false);
    context.setColorScheme(zr::css::ColorScheme::Dark);
    context.setReducedMotion(true);
    for (size_t i = 0; i < sheet.declarations().size(); ++i) {
        const zr::css::Declaration& d = sheet.declarations()[i];
        context.resolvedDeclValue(0, sheet, i, d.value, zr::css::PropertyID(d.property));
    }
    cascadeOverTree(context, sheet);
    // Locals die in reverse order, the sheet before the context, so the sheet is taken out first.
    context.removeProvider(&sheet);
    return 0;
}
