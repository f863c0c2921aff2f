/*
 * Loads style sheets, from the virtual file system or from memory, into a style context through
 * the process's shared sheet cache. The three installPlugin functions work on the current context:
 * they set its media inputs first, then install the sheets. Two of them put the default sheet at
 * theme priority and the plug-in's own above it at app priority; the third installs its text alone
 * as the theme. Sheets from files bring importFromVfs and their folder along for their imports,
 * while sheets given as text have no resolver. Without a current context or a process environment
 * no sheet is installed.
 */
#include "zra/formats/common/css_install.h"

#include "zr/file/file.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/resource/language/language.h"
#include "zr/runtime/context.h"
#include "zr/runtime/process_env.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/shared_sheet_cache.h"
#include "zr/styling/css/style_context.h"

#include <string>
#include <vector>

namespace zra {

namespace {

constexpr uint16_t kDpi = 96;
// Serves as both exRatio and chRatio, so a change here moves the two together.
constexpr float kFurtherInput = 0.5f;
// Sheets given as text all go to the cache under this one key, so the key alone does not tell two
// texts apart.
constexpr char kTextKey[] = "<text>";

zr::css::SharedSheetCache* sheetCache() {
    zr::ProcessEnv* env = zr::ZRSystem::getProcessEnv();
    return env != nullptr ? env->sharedSheets() : nullptr;
}

zr::css::StyleContext* currentStyleContext() {
    zr::Context* context = zr::ZRSystem::getCurrentContext();
    return context != nullptr ? context->styleContext : nullptr;
}

// A missing cache counts as a failed install, so callers need no check of their own for a process
// without an environment.
bool installText(zr::css::StyleContext* context, std::string_view key, std::string_view text,
                 zr::css::StyleProviderPriority priority, zr::css::ImportResolver resolver, void* data) {
    zr::css::SharedSheetCache* cache = sheetCache();
    return cache != nullptr && cache->install(context, key, text, priority, resolver, data);
}

} // namespace

void setCascadeInputs(zr::css::StyleContext* context, float baseSize) {
    if (context == nullptr) return;
    // The comparison is exact and covers all four inputs, so a second editor opened with the same
    // base size causes no cascade change.
    if (context->baseFontSize == baseSize && context->dpi == kDpi && context->exRatio == kFurtherInput &&
        context->chRatio == kFurtherInput)
        return;
    context->baseFontSize = baseSize;
    context->dpi = kDpi;
    context->exRatio = kFurtherInput;
    context->chRatio = kFurtherInput;
    // Told only after all four fields are written, so the context never reacts to a half-changed
    // set.
    context->onCascadeInputChanged();
}

bool installCssProvider(const char* path, zr::css::StyleContext* context, zr::css::StyleProviderPriority priority) {
    if (path == nullptr || context == nullptr) return false;
    zr::File file;
    if (!file.openRead(zr::FilePath(std::string_view(path)))) return false;
    const std::string_view whole(path);
    // The slash stays in the folder because imports are appended to it directly:
    // "/resources/a/b.css" gives "/resources/a/", and an import of "c.css" becomes
    // "/resources/a/c.css". A path without a slash gives an empty folder.
    const size_t slash = whole.rfind('/');
    // The resolver reads the folder as a zero-terminated string.
    std::string baseDir(slash == std::string_view::npos ? std::string_view() : whole.substr(0, slash + 1));
    const auto [bytes, size] = file.getMemoryFileData();
    const std::string_view text(reinterpret_cast<const char*>(bytes), bytes != nullptr ? size_t(size) : 0);
    // The resolver's data points into the local baseDir, so it may be used only while this call
    // runs.
    return installText(context, whole, text, priority, &importFromVfs, baseDir.data());
}

bool importFromVfs(void* baseDir, std::string_view importPath, qk::ImmutableString& text) {
    const char* dir = static_cast<const char*>(baseDir);
    std::string full;
    // Only a relative import gets the folder in front; one that starts with "/" is taken as it
    // stands, and so is any import when baseDir is null.
    if (!importPath.empty() && dir != nullptr && importPath.front() != '/') full = dir;
    full.append(importPath);
    zr::File file;
    if (!file.openRead(zr::FilePath(std::string_view(full)))) return false;
    const auto [bytes, size] = file.getMemoryFileData();
    if (bytes != nullptr) {
        text = qk::ImmutableString(reinterpret_cast<const char*>(bytes), size_t(size));
        return true;
    }
    // A file that offers no memory view is read in full instead. Elements are one byte, so the
    // count returned compares with the size, and a short read fails with text left as it was.
    const uint64_t length = file.size();
    std::vector<char> buffer(static_cast<size_t>(length));
    if (file.read(buffer.data(), 1, buffer.size()) != buffer.size()) return false;
    text = qk::ImmutableString(buffer.data(), buffer.size());
    return true;
}

uint32_t cssSheetsAt(const zr::css::StyleContext* context, zr::css::StyleProviderPriority priority) {
    if (context == nullptr) return 0;
    uint32_t n = 0;
    for (const zr::css::StyleProvider& provider : context->providers)
        if (provider.sheet != nullptr && provider.priority == priority) ++n;
    return n;
}

// Empty text is refused, so installPluginCssText with nothing to add leaves the default sheet on
// its own.
bool installCssText(std::string_view text, zr::css::StyleContext* context, zr::css::StyleProviderPriority priority) {
    if (context == nullptr || text.empty()) return false;
    return installText(context, kTextKey, text, priority, nullptr, nullptr);
}

void installPluginCss(const char* path, float baseSize) {
    zr::css::StyleContext* context = currentStyleContext();
    if (context == nullptr) return;
    setCascadeInputs(context, baseSize);
    // The result is ignored: a default sheet that cannot be opened does not keep the plug-in's own
    // from being installed.
    installCssProvider("/resources/default_css/default.css", context, zr::css::kPriorityTheme);
    if (path != nullptr) installCssProvider(path, context, zr::css::kPriorityApp);
}

void installPluginCssText(std::string_view text, float baseSize) {
    zr::css::StyleContext* context = currentStyleContext();
    if (context == nullptr) return;
    setCascadeInputs(context, baseSize);
    installCssProvider("/resources/default_css/default.css", context, zr::css::kPriorityTheme);
    installCssText(text, context, zr::css::kPriorityApp);
}

void installPluginCssTextOnly(std::string_view text, float baseSize) {
    zr::css::StyleContext* context = currentStyleContext();
    if (context == nullptr) return;
    setCascadeInputs(context, baseSize);
    // Takes the theme priority that default.css has in the other two functions; a default sheet
    // installed earlier is not removed.
    installCssText(text, context, zr::css::kPriorityTheme);
}

void loadDefaultUiResources() {
    zr::VirtualFileSystem::instance().addZipArchiveFile("/resources/default_css/svg.zip", "/resources/default_css");
    zr::Language::instance().load("/resources/default_language/lng_en.zr2");
    zr::FontManager& fonts = zr::FontManager::instance();
    fonts.addFaceInfo(qk::ImmutableString("FontAwesome"), "/resources/fonts/forkawesome-webfont.ttf", 0);
    fonts.addFaceInfo(qk::ImmutableString("Roboto"), zr::FaceProperties{0}, "/resources/fonts/Roboto-Regular.ttf", 0);
    // Both Roboto files share one family name and differ in their FaceProperties, so text asks for
    // the family and the properties choose the face.
    fonts.addFaceInfo(qk::ImmutableString("Roboto"), zr::FaceProperties{8}, "/resources/fonts/Roboto-Medium.ttf", 0);
    fonts.setDefaultFontSpec(qk::ImmutableString("Roboto"), 12.0f);
}

} // namespace zra
