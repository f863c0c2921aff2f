#include "zr/runtime/process_env.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_sheet.h"

#include <memory>

namespace zr {

namespace {

// Self-contained: the developer tools look the same in every host. Sizes
// are in px only.
constexpr std::string_view kDebugCSS = R"CSS(
:root { color: #d8d8d8; font-size: 13px; }
ZRWindow, ZRDockWindow, ZRDebugWindow { background-color: #2b2b2b; border: 1px solid #555555; }
ZRButton { color: #d8d8d8; background-color: #3c3c3c; padding: 2px 6px; border: 1px solid #555555; }
ZRButton:pressed { background-color: #505050; }
ZRButton:selected { background-color: #2f5f8f; }
ZRTabButton { padding: 3px 8px; }
.large ZRTabButton { padding: 5px 10px; }
.inspect-btn, .pin-btn, .glyph-btn { padding: 2px 4px; min-width: 20px; }
.toolbar, .status-bar, .category-toolbar { background-color: #333333; padding: 2px; }
.search-window { background-color: #333333; border: 1px solid #666666; padding: 2px; }
.overlay-window { background-color: rgba(0, 0, 0, 0.6); }
ZRLogWidget { font-family: monospace; font-size: 12px; background-color: #1e1e1e; color: #d8d8d8; }
.css-inspect-identity { padding: 2px 4px; color: #e8e8e8; }
.css-inspect-section { color: #a0a0a0; }
.css-inspect-selector { color: #e0c080; }
.css-inspect-origin { color: #909090; }
.css-inspect-prop { color: #9cdcfe; }
.css-inspect-value { color: #d8d8d8; }
.css-inspect-overridden { color: #808080; text-decoration-line: line-through; }
CSSBoxModelView { padding: 4px; }
)CSS";

} // namespace

css::StyleSheet* ProcessEnv::debugStyleSheet() {
    static const std::unique_ptr<css::StyleSheet> sheet = [] {
        auto parsed = std::make_unique<css::StyleSheet>();
        css::CSSParser::parse(kDebugCSS, *parsed, nullptr, nullptr, nullptr, false, nullptr);
        parsed->sortRules();
        return parsed;
    }();
    return sheet.get();
}

} // namespace zr
