/*
 * Holds the developer tools' style sheet as text and parses it when it is first asked for. The
 * rules take most of their colours from variables such as --text and --zr-edge, which the text
 * uses but does not define, so those values have to come from elsewhere in the styles in force.
 */
#include "zr/runtime/process_env.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_sheet.h"

#include <memory>

namespace zr {

namespace {

// The developer tools' own sizes and spacing over the theme's colours, so
// they take the light or dark look the host's windows take. Sizes are in
// px only.
constexpr std::string_view kDebugCSS = R"CSS(
:root { color: var(--text); font-size: 13px; }
ZRWindow, ZRDockWindow, ZRDebugWindow {
    background-color: var(--window-bg); border-width: 1px; border-style: solid; border-color: var(--zr-edge);
}
ZRButton {
    color: var(--text); background-color: var(--zr-face); padding: 2px 6px;
    border-width: 1px; border-style: solid; border-color: var(--zr-edge);
}
ZRButton:pressed { background-color: var(--zr-face-pressed); }
ZRButton:selected { background-color: var(--zr-face-checked); }
ZRTabButton { padding: 3px 8px; }
.large ZRTabButton { padding: 5px 10px; }
.inspect-btn, .pin-btn, .glyph-btn { padding: 2px 4px; min-width: 20px; }
.toolbar, .status-bar, .category-toolbar { background-color: var(--window-title-bg); padding: 2px; }
.search-window {
    background-color: var(--menu-window-bg); padding: 2px;
    border-width: 1px; border-style: solid; border-color: var(--zr-edge-strong);
}
.overlay-window { background-color: rgba(0, 0, 0, 0.6); }
ZRLogWidget { font-family: monospace; font-size: 12px; background-color: var(--edit-bg); color: var(--text); }
.css-inspect-identity { padding: 2px 4px; color: var(--text); }
.css-inspect-section { color: var(--zr-text-muted); }
.css-inspect-selector { color: var(--text-editor-tag-number); }
.css-inspect-origin { color: var(--zr-text-muted); }
.css-inspect-prop { color: var(--text-editor-tag-keyword); }
.css-inspect-value { color: var(--text); }
.css-inspect-overridden { color: var(--zr-text-muted); text-decoration-line: line-through; }
CSSBoxModelView { padding: 4px; }
TextureBackgroundPreview { border-width: 1px; border-style: solid; border-color: var(--text); }
)CSS";

} // namespace

// The one sheet is shared by the whole process, whichever ProcessEnv is asked. The static pointer
// owns it, so callers must not delete it, and a change made through the returned pointer shows for
// everyone who uses it.
css::StyleSheet* ProcessEnv::debugStyleSheet() {
    // A local static is initialised once even if several threads arrive together; later calls
    // return the finished sheet without parsing again.
    static const std::unique_ptr<css::StyleSheet> sheet = [] {
        auto parsed = std::make_unique<css::StyleSheet>();
        css::CSSParser::parse(kDebugCSS, *parsed, nullptr, nullptr, nullptr, false, nullptr);
        // Sorted before the sheet is handed out, so no caller sees the rules in their unsorted
        // state.
        parsed->sortRules();
        return parsed;
    }();
    return sheet.get();
}

} // namespace zr
