#include "window_app.h"
#include "window_driver.h"
#include "zr/object/typed_object.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <string>

// The driver's STYLES on a real window: a widget class of the test's own
// and a label, each with a :hover rule, with the pointer moved onto and off
// them through XTest. What STYLES lists follows the state the widget is
// painted in.

namespace e2e {
namespace {

// A widget class as an application writes one: its own type and CSS name.
class TestDial : public zr::ZRWidget {
    ZR_TYPED_OBJECT(TestDial, ZRWidget)
public:
    std::string_view cssTypeName() const override { return "TestDial"; }
};

const char* const kStylesBody = "TestDial\n\tid dial\n\tlp\n\t\twidth 120\n\t\theight 60\n"
                          "ZRLabel\n\tid label\n\ttext Label\n\thit-only-text false\n\tlp\n\t\twidth 120\n\t\theight 40\n";

const char* const kStylesSheet = "#root { background-color: #202020 }"
                           "TestDial { background-color: #0000ff }"
                           "TestDial:hover { background-color: #ff0000 }"
                           "ZRLabel { background-color: #00ff00 }"
                           "ZRLabel:hover { background-color: #ff0000 }";

constexpr uint32_t kHoverRed = 0xFF0000;

class DriverStylesWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
        if (!registry.isRegistered("TestDial")) registry.registerWidget<TestDial>(zr::ZRValue::Null);
        open(200, 160, kStylesBody, kStylesSheet);
        if (HasFatalFailure()) return;
        settle();
        driver.start("styles");
    }
    void TearDown() override {
        driver.stop();
        WindowApp::TearDown();
    }
    // The colour at the middle of a widget as the X server shows it.
    uint32_t shownAt(const char* id) {
        const qk::RectT<int> r = windowRect(id);
        return capture().at(r.x + r.w / 2, r.y + r.h / 4);
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    WindowDriver driver;
};

TEST_F(DriverStylesWindowConcurrent, ListsTheRulesOfTheCurrentStateAndNamesIt) {
    // A rule's one declaration as STYLES writes it.
    auto rule = [](const char* value, bool overridden) {
        return std::string("\"declarations\":[{\"property\":\"background-color\",\"value\":\"") + value +
               "\",\"important\":false,\"overridden\":" + (overridden ? "true" : "false");
    };
    const std::string hoverRule = rule("#ff0000", false);
    struct Case {
        const char* id;
        const char* plain; // the colour of the rule without :hover
    };
    for (const Case& c : {Case{"dial", "#0000ff"}, Case{"label", "#00ff00"}}) {
        SCOPED_TRACE(c.id);
        for (const bool hovered : {false, true}) {
            SCOPED_TRACE(hovered ? "hovered" : "the pointer away");
            if (hovered)
                pointerToCentreOf(c.id);
            else
                pointerTo(100, 150); // below both widgets, inside the window
            settle();
            EXPECT_EQ(shownAt(c.id) == kHoverRed, hovered)
                << "saved " << saveLastFrame(std::string(c.id) + (hovered ? "-hovered" : "-away"));
            const std::string styles = driver.run(std::string("STYLES id=") + c.id);
            EXPECT_TRUE(has(styles, hovered ? "\"state\":[\"hover\"]" : "\"state\":[]")) << styles;
            EXPECT_EQ(has(styles, hoverRule), hovered) << styles;
            EXPECT_TRUE(has(styles, rule(c.plain, hovered))) << styles;
        }
    }
}

} // namespace
} // namespace e2e
