/*
 * Runs a small program through the standalone entry point with file descriptor 2 sent to a
 * temporary file, then checks its exit code, the text width it measured and what it wrote. The
 * application object leaves its findings in a file-level struct, because the framework creates
 * that object through the factory and the test never holds it.
 */
#include "app/framework_main.h"
#include "detached/linux/standalone.h"
#include "support/temp_path.h"
#include "x_server.h"
#include "zr/controls/zr_label.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/runtime/base_application.h"
#include "zr/runtime/context.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

// Xlib last: its macros clash with names above.
#include "support/gl_driver_keeper.h"

// A program that brings no font of its own and measures its text while it
// builds its window, as programs do in onInitialize: the machine's UI font
// serves it, and standard error says nothing of a dummy font.

namespace {

struct Measured {
    // Both defaults fail the test's checks, so a program that never reaches onInitialize cannot
    // pass.
    int labelWidth = 0;
    bool dummy = true;
};
Measured s_measured;

class MeasuringApp : public zr::BaseApplication {
public:
    using BaseApplication::BaseApplication;
    void onInitialize() override {
        auto* label = new zr::ZRLabel();
        label->setText(qk::ImmutableString("Measured at start"));
        zr::ZRSystem::getMainRoot()->getContentRoot()->addChildRelative(label, zr::WidgetZRel::Before, nullptr);
        s_measured.labelWidth = label->getPreferredSize({}).prefWidth;
        const zr::FontPtr font = label->getFont();
        // A missing font counts as the dummy; the null test also guards the read of face.
        s_measured.dummy = !font || font->face == zr::FontManager::instance().dummyFace();
        zr::ZRSystem::quitAppInstance();
    }
    void onShutdown() override {}
    void onClose(bool&) override {}
};

class MeasuringFactory : public zr::ApplicationFactory {
public:
    zr::TypedObject* createApp(zr::Context* context) override { return new MeasuringApp(context); }
};

// Standard error while the program runs, read back afterwards.
class CapturedStandardError {
public:
    CapturedStandardError() : path(zr::test::tempPath("system_font_stderr.txt")) {
        std::fflush(stderr);
        // Keeps the real standard error open under another descriptor, so text() can put it back.
        saved = dup(2);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 2);
        close(file);
    }
    // Call once per capture: it restores descriptor 2, closes the saved copy and deletes the file.
    std::string text() {
        std::fflush(stderr);
        dup2(saved, 2);
        close(saved);
        std::stringstream all;
        // Inserting an empty file sets the stream's failbit, but str() still returns an empty
        // string, so a silent run reads as no errors.
        all << std::ifstream(path).rdbuf();
        std::remove(path.c_str());
        return all.str();
    }

private:
    std::string path;
    int saved = -1;
};

TEST(SystemFont, AProgramWithoutAFontOfItsOwnMeasuresInTheSystemFontAndHearsOfNoDummy) {
    const char* display = detached::test::XServer::shared().display();
    ASSERT_TRUE(detached::test::XServer::shared().isRunning());
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    zr::test::keepGlDriverLoaded(display);
    MeasuringFactory factory;
    factory.registerFactory();
    // Begins after the driver and factory setup, so only output from the run itself is searched.
    CapturedStandardError captured;
    const int exitCode = detached::runStandalone(0, nullptr, &zr::_main_, display);
    const std::string errors = captured.text();
    factory.unregisterFactory();
    EXPECT_EQ(exitCode, 0) << errors;
    EXPECT_FALSE(s_measured.dummy) << "the text was measured in the dummy font";
    EXPECT_GT(s_measured.labelWidth, 40);
    EXPECT_EQ(errors.find("dummy font"), std::string::npos) << errors;
}

} // namespace
