/*
 * Sets up the application around the editor: resources first, then fonts, then style sheets. The
 * order matters because the font and the sheets are named by paths under the "/resources" mount.
 * The sheets go in one by one at the same priority, so their order in kSheets settles ties.
 */
#include "editor/orvane_resources.h"
#include "zr/devtools/debug_info/zr_debug.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/style_context.h"
#include "zra/formats/common/css_install.h"
#include "zra/formats/common/plugin_app.h"
#include "zra/formats/common/zra_resources.h"

namespace {

constexpr float kSheetBaseSize = 12.0f;

// Later sheets win ties: the instrument's own come after the strip's.
constexpr const char* kSheets[] = {
    "/resources/orvane/strip.css",
    "/resources/orvane/preset_manager.css",
    "/resources/orvane/orvane.css",
    "/resources/orvane/orvane-render.css",
};

// The instrument's application object: its fonts and sheets, the developer
// shortcuts and the framework's viewports.
class OrvaneApp : public zra::PluginApp {
    ZR_TYPED_OBJECT(OrvaneApp, zra::PluginApp)

public:
    using zra::PluginApp::PluginApp;

    void onInitialize() override {
        zra::PluginApp::onInitialize();
        // Runs after the base class has done its own initialization.
        zr::installDebugWindowShortcuts();
        // A host's editor window keeps the framework's own choice.
        if (!zra::PluginApp::pluginForm()) options().enableViewports = true;
    }

    void onLoadResources() override {
        // Both sets share one mount point; fonts and sheets below are looked up under it, so
        // nothing that uses a path may move above these calls.
        registerOrvaneResources("/resources");
        zra::registerZraResources("/resources");
        const qk::ImmutableString family("Iosevka");
        zr::FontManager& fonts = zr::FontManager::instance();
        fonts.addFaceInfo(family, "/resources/orvane/iosevka-regular.ttf", 0);
        fonts.setDefaultFontSpec(family, 12.0f);
        fonts.setDefaultMonospaceFontSpec(family, 11.0f);
        for (const char* sheet : kSheets) {
            zr::Context* current = zr::ZRSystem::getCurrentContext();
            zr::css::StyleContext* style = current != nullptr ? current->styleContext : nullptr;
            // Without a current context or its style context the sheet is skipped, while resources
            // and fonts stay registered.
            if (style == nullptr) continue;
            zra::setCascadeInputs(style, kSheetBaseSize);
            zra::installCssProvider(sheet, style, zr::css::kPriorityTheme);
        }
    }

private:
    // Prefers the options of this application's own context; the call without an argument serves
    // only when there is none.
    zr::ContextOptions& options() {
        return context != nullptr ? zr::ZRSystem::getOptions(context) : zr::ZRSystem::getOptions();
    }
};

} // namespace

zra::PluginApp* zra::createApplication(zr::Context* context) {
    return new OrvaneApp(context);
}
