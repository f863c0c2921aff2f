#pragma once

#include "qk/string/immutable_string.h"

#include <cstdint>
#include <string_view>

namespace zr::css {
class StyleContext;
using StyleProviderPriority = uint16_t;
} // namespace zr::css

namespace zra {

// Installs the sheet in the file at path (virtual file system) into context
// at priority, import rules resolved relative to the sheet. A sheet the
// context already holds is not added twice.
bool installCssProvider(const char* path, zr::css::StyleContext* context, zr::css::StyleProviderPriority priority);
// The import resolver: baseDir is the importing sheet's folder ("" or ending
// in "/") as a zero-terminated string.
bool importFromVfs(void* baseDir, std::string_view importPath, qk::ImmutableString& text);
// Active sheets of the context at exactly that priority.
uint32_t cssSheetsAt(const zr::css::StyleContext* context, zr::css::StyleProviderPriority priority);
bool installCssText(std::string_view text, zr::css::StyleContext* context, zr::css::StyleProviderPriority priority);

// Prepare the current UI context's styles for a plug-in's editor.
void installPluginCss(const char* path, float baseSize);
void installPluginCssText(std::string_view text, float baseSize);
void installPluginCssTextOnly(std::string_view text, float baseSize);
// The framework's default resources: icon archive, language, fonts.
void loadDefaultUiResources();

// Sets the style context's media inputs to (baseSize, 96 dpi, 0.5, 0.5) and
// tells it, when they differ.
void setCascadeInputs(zr::css::StyleContext* context, float baseSize);

} // namespace zra
