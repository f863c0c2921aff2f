#include "support/temp_path.h"
#include "window_app.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/object/typed_object.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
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

const char* const kBody = "TestDial\n\tid dial\n\tlp\n\t\twidth 120\n\t\theight 60\n"
                          "ZRLabel\n\tid label\n\ttext Label\n\thit-only-text false\n\tlp\n\t\twidth 120\n\t\theight 40\n";

const char* const kSheet = "#root { background-color: #202020 }"
                           "TestDial { background-color: #0000ff }"
                           "TestDial:hover { background-color: #ff0000 }"
                           "ZRLabel { background-color: #00ff00 }"
                           "ZRLabel:hover { background-color: #ff0000 }";

constexpr uint32_t kRed = 0xFF0000;

class DriverStylesWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
        if (!registry.isRegistered("TestDial")) registry.registerWidget<TestDial>(zr::ZRValue::Null);
        open(200, 160, kBody, kSheet);
        if (HasFatalFailure()) return;
        settle();
        resp = zr::test::tempPath("styles-resp.txt");
        driver.start(zr::test::tempPath("styles-cmd.txt").c_str(), resp.c_str());
    }
    void TearDown() override {
        driver.stop();
        std::remove(resp.c_str());
        WindowApp::TearDown();
    }
    std::string run(const std::string& line) {
        std::remove(resp.c_str());
        driver.executeCommand(line);
        std::ifstream in(resp, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The colour at the middle of a widget as the X server shows it.
    uint32_t shownAt(const char* id) {
        const qk::RectT<int> r = windowRect(id);
        return capture().at(r.x + r.w / 2, r.y + r.h / 4);
    }
    static bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

    zr::GUIDriver driver;
    std::string resp;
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
        const std::string styles = std::string("STYLES id=") + c.id;
        // The pointer below both widgets, inside the window.
        pointerTo(100, 150);
        settle();
        EXPECT_NE(shownAt(c.id), kRed) << "saved " << saveLastFrame(std::string(c.id) + "-away");
        const std::string away = run(styles);
        EXPECT_TRUE(has(away, "\"state\":[]")) << away;
        EXPECT_FALSE(has(away, hoverRule)) << away;
        EXPECT_TRUE(has(away, rule(c.plain, false))) << away;

        pointerToCentreOf(c.id);
        settle();
        EXPECT_EQ(shownAt(c.id), kRed) << "saved " << saveLastFrame(std::string(c.id) + "-hovered");
        const std::string hovered = run(styles);
        EXPECT_TRUE(has(hovered, "\"state\":[\"hover\"]")) << hovered;
        EXPECT_TRUE(has(hovered, hoverRule)) << hovered;
        EXPECT_TRUE(has(hovered, rule(c.plain, true))) << hovered;
    }
}

} // namespace
} // namespace e2e
