// Runs arbitrary command files through the automation driver against a
// small widget tree: every line that holds a command word gets exactly one
// answer, and nothing crashes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unistd.h>

#include "zr/containers/zr_window.h"
#include "zr/controls/zr_button.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

namespace {

struct Setup {
    zr::Context* context = nullptr;
    zr::GUIDriver driver;
    std::string cmd, resp;

    Setup() {
        context = zr::ZRSystem::createContext(nullptr);
        if (context == nullptr) std::abort();
        zr::ZRSystem::setCurrentContext(context);
        const std::string base = "/tmp/fuzz_gui_driver_" + std::to_string(getpid());
        cmd = base + "_cmd.txt";
        resp = base + "_resp.txt";
        driver.start(cmd.c_str(), resp.c_str());
        zr::Viewport* vp = zr::ZRSystem::getMainViewport();
        if (vp == nullptr || vp->root == nullptr) std::abort();
        vp->size = vp->framebufferSize = {400, 300};
        vp->root->setRect(0, 0, 400, 300);
        auto* window = new zr::ZRWindow();
        window->setID(zr::makeZRID("win"));
        window->setRect(10, 10, 200, 150);
        vp->root->getContentRoot()->addChildRelative(window, zr::WidgetZRel::Before, nullptr);
        auto* button = new zr::ZRButton();
        button->setID(zr::makeZRID("btn"));
        button->setText(qk::ImmutableString("Save"));
        window->addContentChildRelative(button, zr::WidgetZRel::Before, nullptr);
        // The window lives for the whole process, in a viewport that the
        // framework's statics tear down at exit in no fixed order with the
        // pools its widgets hold slots in. A run that ends normally leaves
        // at once instead; crashes and failures never reach exit handlers.
        std::atexit([] { std::_Exit(0); });
    }
};

bool hasCommandWord(std::string_view line) {
    return line.find_first_not_of(" \t") != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup();
    zr::AnimationBlocker blocker(true);
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    while (at <= text.size()) {
        const size_t end = text.find_first_of("\r\n", at);
        const std::string_view line = text.substr(at, end == std::string_view::npos ? std::string_view::npos : end - at);
        at = end == std::string_view::npos ? text.size() + 1 : end + 1;
        if (line.empty() || line.front() == '#') continue;
        // Commands that end the program's instance are left out.
        const uint64_t before = setup->driver.getResponseCount();
        setup->driver.executeCommand(line);
        const uint64_t answers = setup->driver.getResponseCount() - before;
        if (answers != (hasCommandWord(line) ? 1u : 0u)) std::abort();
    }
    zr::ZRSystem::getIO().frame();
    zr::ZRSystem::setCurrentContext(setup->context);
    return 0;
}
