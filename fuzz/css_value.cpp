// Parses arbitrary text as the value of one declaration. The first byte
// picks the property (every name the parser dispatches on, shorthands
// included), the rest is the value.
#include "zr/styling/css/css_parser.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

// Picked by the numbers that follow the property table's. One byte does the picking, so names
// beyond 256 in both lists together would never be reached, and adding a name changes which
// property an existing input selects.
constexpr std::string_view kShorthands[] = {"gap",
                                            "padding",
                                            "margin",
                                            "border-width",
                                            "border-color",
                                            "border-style",
                                            "border-radius",
                                            "background",
                                            "border-image",
                                            "border",
                                            "border-top",
                                            "outline",
                                            "column-rule",
                                            "gap-rule",
                                            "scroll-fade",
                                            "text-decoration",
                                            "font",
                                            "transform-origin",
                                            "transition",
                                            "transition-property",
                                            "transition-timing-function",
                                            "animation",
                                            "animation-name",
                                            "animation-duration",
                                            "animation-timing-function",
                                            "animation-iteration-count",
                                            "animation-direction",
                                            "animation-fill-mode",
                                            "animation-play-state",
                                            "--custom"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is nothing to pick a property with.
    if (size == 0) return 0;
    const size_t names = std::size(zr::css::kPropertyTable) + std::size(kShorthands);
    // Low numbers index the property table, the rest the shorthands. If the table had 100 names,
    // the 30 shorthands would make 130: byte 105 would pick shorthand 5, "border-style", and byte
    // 230 would wrap to 100 and pick "gap".
    const size_t pick = data[0] % names;
    std::string_view property;
    if (pick < std::size(zr::css::kPropertyTable))
        property = {zr::css::kPropertyTable[pick].name, zr::css::kPropertyTable[pick].length};
    else
        property = kShorthands[pick - std::size(zr::css::kPropertyTable)];
    // Empty when the input is a single byte. The view is not null-terminated; its length alone
    // marks the end.
    const std::string_view value(reinterpret_cast<const char*>(data + 1), size - 1);
    // Made anew for each input, so that no declaration carries over and a failing input can be
    // replayed by itself.
    zr::css::StyleSheet sheet;
    zr::css::CSSParser::parseDeclarationText(property, value, sheet);
    return 0;
}
