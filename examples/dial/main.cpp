// A widget class of one's own in a window: the dial of dial.h and a label
// that follows it, from resource text and a style sheet the program finds in
// the zr2res folder beside it. docs/custom-widgets.md walks through it.

#include "dial.h"

#include "app/framework_main.h"
#include "detached/linux/context.h"
#include "detached/linux/standalone.h"
#include "zr/controls/zr_label.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/file/file.h"
#include "zr/file/file_path.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace {

// zr2res/resources/dial/ of the source folder, mounted at "/resources".
constexpr const char* kResourceText = "/resources/dial/window.zr2";
constexpr const char* kStyleSheet = "/resources/dial/window.css";

// The sheet at `path` added above the framework's theme; false when the
// file cannot be read.
bool addStyleSheet(zr::css::StyleContext& styles, const char* path) {
    zr::File file;
    if (!file.openRead(zr::FilePath(std::string_view(path)))) return false;
    std::string text(size_t(file.size()), '\0');
    if (file.read(text.data(), 1, text.size()) != text.size()) return false;
    auto sheet = std::make_unique<zr::css::StyleSheet>();
    zr::css::CSSParser::parse(text, *sheet, &styles, nullptr, nullptr, false, nullptr);
    styles.addProvider(sheet.release(), zr::css::kPriorityApp, true);
    return true;
}

std::string readout(const dial::Dial& dial, bool dragging) {
    return "Level " + std::to_string(dial.getValue()) + (dragging ? " (dragging)" : "");
}

class DialApp : public zr::BaseApplication {
public:
    using zr::BaseApplication::BaseApplication;

    void onInitialize() override {
        // Registered before any resource text names it; the registry is the
        // process's, and a second context finds the class there already.
        zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
        if (!registry.isRegistered("Dial")) registry.registerWidget<dial::Dial>(zr::ZRValue::Double);

        zr::Context* current = zr::ZRSystem::getCurrentContext();
        if (current == nullptr || current->styleContext == nullptr ||
            !addStyleSheet(*current->styleContext, kStyleSheet))
            std::fprintf(stderr, "dial: no style sheet at %s\n", kStyleSheet);
        zr::ZRViewportRoot* root = zr::ZRSystem::getMainRoot();
        zr::ZRWidget* content = root != nullptr ? root->getContentRoot() : nullptr;
        if (content == nullptr || !zr::ZRSystem::getWidgetsReader()->loadFile(content, kResourceText)) {
            std::fprintf(stderr, "dial: cannot build the window from %s\n", kResourceText);
            zr::ZRSystem::quitAppInstance();
            return;
        }
        followDial(content);
        if (zr::ViewportMgr* viewports = zr::ViewportMgr::current())
            viewports->platformSetWindowTitle(viewports->getMainViewport(), "Dial");
        zr::GUIDriver::startIfEnabled();
    }
    void onShutdown() override {}
    void onClose(bool&) override {}

private:
    // The label reads the dial's value, and says so while a drag goes on.
    static void followDial(zr::ZRWidget* content) {
        auto* level = content->findWidget<dial::Dial>(zr::makeZRID("level"));
        auto* label = content->findWidget<zr::ZRLabel>(zr::makeZRID("readout"));
        if (level == nullptr || label == nullptr) return;
        label->setText(qk::ImmutableString(readout(*level, false)));
        level->addEventHandler(
            [label](zr::ZRWidget* self, const zr::WidgetEvent& event) {
                if (event.type != zr::EventType::Changed || event.target != self) return false;
                label->setText(qk::ImmutableString(readout(*static_cast<dial::Dial*>(self), event.inProgress)));
                return true;
            },
            1);
    }
};

class DialFactory : public zr::ApplicationFactory {
public:
    zr::TypedObject* createApp(zr::Context* context) override { return new DialApp(context); }
};

DialFactory s_factory;

} // namespace

int main(int argc, char** argv) {
    s_factory.registerFactory();
    detached::setInitialWindowSize(240, 220);
    return detached::runStandalone(argc, argv, &zr::_main_, nullptr);
}
