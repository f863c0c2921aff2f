// A first program on the framework: one window with a label, a button and a
// slider, built from resource text and styled by a sheet, in a font of the
// program's own. docs/first-window.md walks through it.

#include "app/framework_main.h"
#include "detached/linux/context.h"
#include "detached/linux/standalone.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_label.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

// Written by zr_embed_resources (see CMakeLists.txt): adds the files under
// resources/ to the virtual file system below mountPath.
uint32_t registerFirstWindowResources(std::string_view mountPath);

namespace {

constexpr const char* kResourceText = "/resources/first_window/window.zr2";
constexpr const char* kStyleSheet = "/resources/first_window/window.css";
constexpr const char* kFontFile = "/resources/first_window/sans.ttf";
// Any name will do; the sheet asks for the font by it.
constexpr const char* kFontFamily = "First Window Sans";
constexpr float kFontSizePx = 14.0f;

// The whole file from the virtual file system; false when it is missing.
bool readWholeFile(const char* path, std::string& text) {
    zr::File file;
    if (!file.openRead(zr::FilePath(std::string_view(path)))) return false;
    text.resize(size_t(file.size()));
    return file.read(text.data(), 1, text.size()) == text.size();
}

// The font file under a family name. Text whose style names no family
// falls back to the default font, so it becomes the default too.
void registerFont() {
    zr::FontManager& fonts = zr::FontManager::instance();
    const qk::ImmutableString family(kFontFamily);
    fonts.addFaceInfo(family, kFontFile, 0);
    fonts.setDefaultFontSpec(family, kFontSizePx);
}

// Application sheets sit above the framework's theme (kPriorityApp against
// kPriorityTheme), so their rules win where both set a property.
bool addStyleSheet(zr::css::StyleContext* styles, const char* path) {
    std::string text;
    if (styles == nullptr || !readWholeFile(path, text)) return false;
    auto sheet = std::make_unique<zr::css::StyleSheet>();
    // Errors are collected, not fatal: the rules that parsed still apply.
    zr::css::CSSParser::parse(text, *sheet, styles, nullptr, nullptr, false, nullptr);
    styles->addProvider(sheet.release(), zr::css::kPriorityApp, true);
    return true;
}

// The program's application object. The framework asks the factory for one
// for each UI context (and may ask for one more, without a context, for the
// process) and calls onInitialize on the UI thread with that context
// current.
class FirstWindowApp : public zr::BaseApplication {
public:
    using zr::BaseApplication::BaseApplication;

    void onInitialize() override {
        registerFirstWindowResources("/resources");
        registerFont();
        zr::Context* current = zr::ZRSystem::getCurrentContext();
        if (!addStyleSheet(current != nullptr ? current->styleContext : nullptr, kStyleSheet))
            std::fprintf(stderr, "first_window: no style sheet at %s\n", kStyleSheet);
        zr::ZRViewportRoot* root = zr::ZRSystem::getMainRoot();
        zr::ZRWidget* content = root != nullptr ? root->getContentRoot() : nullptr;
        if (content == nullptr || !zr::ZRSystem::getWidgetsReader()->loadFile(content, kResourceText)) {
            std::fprintf(stderr, "first_window: cannot build the window from %s\n", kResourceText);
            zr::ZRSystem::quitAppInstance();
            return;
        }
        connectButton(content);
        if (zr::ViewportMgr* viewports = zr::ViewportMgr::current())
            viewports->platformSetWindowTitle(viewports->getMainViewport(), "First window");
        // Off unless ZR2_GUI_DRIVER or --gui-driver asks for it.
        zr::GUIDriver::startIfEnabled();
    }
    void onShutdown() override {}
    // Leaving cancel alone lets the window close, which ends the program.
    void onClose(bool&) override {}

private:
    // Counts the button's presses in the label. The handler is copied for
    // each call, so what it counts lives here, not in the lambda.
    void connectButton(zr::ZRWidget* content) {
        auto* button = content->findWidget<zr::ZRButton>(zr::makeZRID("press"));
        auto* label = content->findWidget<zr::ZRLabel>(zr::makeZRID("greeting"));
        if (button == nullptr || label == nullptr) return;
        button->addEventHandler(
            [this, label](zr::ZRWidget* self, const zr::WidgetEvent& event) {
                if (event.type != zr::EventType::Click || event.target != self) return false;
                ++presses;
                const std::string text =
                    "Pressed " + std::to_string(presses) + (presses == 1 ? " time" : " times");
                label->setText(qk::ImmutableString(text));
                return true;
            },
            1);
    }

    int presses = 0;
};

class FirstWindowFactory : public zr::ApplicationFactory {
public:
    zr::TypedObject* createApp(zr::Context* context) override { return new FirstWindowApp(context); }
};

FirstWindowFactory s_factory;

} // namespace

int main(int argc, char** argv) {
    s_factory.registerFactory();
    detached::setInitialWindowSize(360, 170);
    // The X window on $DISPLAY, the framework on its own thread, and the X
    // event loop here until the window closes or the program is asked to
    // quit (SIGINT and SIGTERM included).
    return detached::runStandalone(argc, argv, &zr::_main_, nullptr);
}
