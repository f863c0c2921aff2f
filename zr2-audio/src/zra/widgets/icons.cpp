/*
 * Makes the shared SVG icons usable from CSS in two steps: the embedded files are registered in
 * the virtual file system, and a style sheet that points the icon classes at those paths is
 * installed in the current UI context. The sheet is one string literal assembled by macros, so
 * paths, sizes and tints are fixed when the code is built. ensureIcons runs both steps and can be
 * called from any widget constructor that shows an icon.
 */
#include "zra/widgets/icons.h"

#include "zr/file/virtual_file_system.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/shared_sheet_cache.h"
#include "zr/styling/css/style_context.h"

namespace zra {

namespace icons {

// Declared with kCount entries: a missing or extra SVG file fails here.
const File kFiles[] = {
#include "zra_icon_files.inc"
};

namespace {

// Works by joining adjacent literals, so the name must be a string literal too; "keys" becomes a
// url of /resources/zra/icons/keys.svg.
#define ZRA_ICON(name) "url(\"/resources/zra/icons/" name ".svg\")"
// For icons that bring their own size: the preferred width and height let a row lay them out, and
// the picture is centred unstretched.
#define ZRA_FIXED(cls, file, size, tint, w, h)                                                                  \
    "ZRIcon." cls " { background-image: " ZRA_ICON(file) "; background-size: " size                            \
    "; background-repeat: no-repeat; background-position: center; icon-color: " tint "; pref-width: " w        \
    "; pref-height: " h " }\n"
// For icons sized from outside, so no preferred size is set. The tint argument carries its own
// leading semicolon, which lets the triplet rule pass "" and set no icon-color.
#define ZRA_SCALED(sel, file, size, tint)                                                                       \
    sel " { background-image: " ZRA_ICON(file) "; background-size: " size "; background-repeat: stretch" tint   \
        " }\n"
// The class name is built from the file name: "x" gives ZRIcon.zra-reg-x.
#define ZRA_REG(file, size)                                                                                     \
    "ZRIcon.zra-reg-" file " { background-image: " ZRA_ICON(file) "; background-size: " size                  \
    "; background-repeat: stretch }\n"

// The hover and checked rules stand before the plain icon rules, yet win over them by CSS
// specificity. Between those two the specificity is equal, so the checked rule must stay after the
// hover one to win on a checked button under the pointer. The expanded folder rule changes only
// the picture and its placement; tint and preferred size still come from the plain folder rule.
constexpr char kSheetText[] =
    ZRA_FIXED("zra-folder", "folder", "16px", "var(--strip-ink, #ffffff)", "16px", "16px")
    ".expanded ZRIcon.zra-folder { background-image: " ZRA_ICON("folder-open") "; background-size: 16px;"
    " background-repeat: no-repeat; background-position: center }\n"
    ZRA_FIXED("zra-folder-lock", "folder-lock", "16px", "#7fa6c9", "16px", "16px")
    ZRA_FIXED("zra-all", "all", "16px", "var(--strip-ink, #ffffff)", "16px", "16px")
    ZRA_FIXED("zra-star", "star", "16px", "#e8c35a", "16px", "16px")
    ZRA_FIXED("zra-preset", "preset", "16px", "var(--strip-ink, #ffffff)", "16px", "16px")
    ZRA_FIXED("zra-preset-lock", "preset", "16px", "#7fa6c9", "16px", "16px")
    ZRA_FIXED("zra-fav", "star", "12px", "#e8c35a", "12px", "16px")
    "ZRIcon.zra-fav-off { background-image: none; pref-width: 12px; pref-height: 16px }\n"
    "ZRIcon.zra-blank { background-image: none; pref-width: 16px; pref-height: 16px }\n"
    // Checkable menu rows: the mark shows on the checked ones only.
    "ZRIcon.menu-checkmark { background-image: " ZRA_ICON("check") "; background-size: 14px;"
    " background-repeat: no-repeat; background-position: center; icon-color: var(--strip-ink, #ffffff);"
    " width: 16px; height: 16px }\n"
    "ZRIcon.menu-checkmark.unchecked { background-image: none }\n"
    "ZRButton:hover ZRIcon.zra-chevron-left, ZRButton:hover ZRIcon.zra-chevron-right,"
    " ZRButton:hover ZRIcon.zra-library, ZRButton:hover ZRIcon.zra-keys { icon-color: var(--strip-ink, #ffffff) }\n"
    "ZRButton:checked ZRIcon.zra-keys { icon-color: var(--strip-active, #ffffff) }\n"
    ZRA_SCALED("ZRIcon.zra-chevron-left", "chevron-left", "16px", "; icon-color: var(--strip-mute, #ffffff)")
    ZRA_SCALED("ZRIcon.zra-chevron-right", "chevron-right", "16px", "; icon-color: var(--strip-mute, #ffffff)")
    ZRA_SCALED("ZRIcon.zra-library", "library", "18px", "; icon-color: var(--strip-mute, #ffffff)")
    ZRA_SCALED("ZRIcon.zra-keys", "keys", "20px", "; icon-color: var(--strip-mute, #ffffff)")
    ZRA_SCALED("ZRIcon.zra-zoom-reset", "zoom-reset", "32px", "; icon-color: var(--zoom-chip-ink, #e4e1d8)")
    ZRA_SCALED("ZRIcon.zra-triplet, ZRIcon.zra-triplet-lit", "triplet", "40px", "")
    ZRA_REG("spinner", "16px") ZRA_REG("lock-closed", "16px") ZRA_REG("lock-open", "16px")
    ZRA_REG("caret-down", "12px") ZRA_REG("tool-pencil", "24px") ZRA_REG("tool-arrow", "24px")
    ZRA_REG("folder-solid", "24px") ZRA_REG("wave-saw", "96px") ZRA_REG("wave-square", "96px")
    ZRA_REG("wave-pointer", "96px") ZRA_REG("keys", "20px") ZRA_REG("chevron-left", "16px")
    ZRA_REG("chevron-right", "16px") ZRA_REG("x", "16px") ZRA_REG("resize-grip", "16px");

#undef ZRA_ICON
#undef ZRA_FIXED
#undef ZRA_SCALED
#undef ZRA_REG

} // namespace

// Leaves out the literal's closing zero, which is not part of the sheet.
const std::string_view kSheet(kSheetText, sizeof(kSheetText) - 1);

} // namespace icons

namespace {

void registerFiles() {
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    // A file system that was never set up (or already shut down) has no
    // memory part to hold them.
    if (vfs.memoryFileSystem() == nullptr) return;
    // A path that already exists is left alone, so repeated calls add nothing and a file placed
    // there earlier keeps its picture.
    for (const icons::File& file : icons::kFiles)
        if (!vfs.fileExists(file.path))
            vfs.addMemoryFile(file.path, reinterpret_cast<const uint8_t*>(file.svg.data()), file.svg.size());
}

// The sheet goes in once per style context: the shared cache never adds a
// context's sheet twice. It is installed even beside other fallback sheets,
// which would otherwise leave every icon class without its picture.
void installIconSheet() {
    // Nothing records a skipped install, so a later call under a valid context still puts the
    // sheet in.
    zr::Context* context = zr::ZRSystem::getCurrentContext();
    if (context == nullptr || context->styleContext == nullptr) return;
    zr::css::SharedSheetCache* cache = zr::ProcessEnv::ms_processEnv.sharedSheets();
    if (cache == nullptr) return;
    cache->install(context->styleContext, "/resources/zra/icons.css", icons::kSheet, zr::css::kPriorityFallback,
                   nullptr, nullptr);
}

} // namespace

void ensureIcons() {
    registerFiles();
    installIconSheet();
}

} // namespace zra
