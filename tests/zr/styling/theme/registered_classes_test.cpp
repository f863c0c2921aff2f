#include "file_browser/zr_file_browser.h"
#include "ruler/zr_ruler.h"
#include "support/temp_path.h"
#include "theme_window.h"
#include "zr/containers/tabs/zr_document_tab_bar.h"
#include "zr/controls/zr_scroll_bar.h"
#include "zr/devtools/debug_info/pages/css_box_model_view.h"
#include "zr/devtools/debug_info/zr_log_widget.h"
#include "zr/file/virtual_file_system.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/context.h"
#include "zr/runtime/log_sink_memory.h"
#include "zr/tree/zr_tree_view.h"
#include "zr/widget/zr_widget.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <vector>

// Every widget class the framework registers, built by name from resource
// text as a program builds it, with no sheet but the framework's theme: each
// gets a size, and what it shows stands out from what it is drawn on.

namespace e2e {
namespace {

// What a class shows once built: text (its own or a child label's), a mark
// (a thumb, a check, an icon: contrast 3:1 as for any control), or a
// picture (colours of its own that need not contrast).
// Nothing: classes that draw nothing of their own where this test puts
// them, each for the reason its row gives.
enum class Shows { Text, Mark, Picture, Nothing };

struct ClassSetup {
    // Resource lines under the class's node, each starting with a tab.
    const char* lines = "\ttext: \"Sample 42\"\n";
    Shows shows = Shows::Text;
    // Work the resource text cannot do, once the tree is built.
    void (*prepare)(zr::ZRWidget*) = nullptr;
    // A class that only works inside another is built in one of those.
    const char* outer = nullptr;
};

constexpr const char* kInside = "\tZRLabel\n\t\ttext: \"Inside 42\"\n";
constexpr const char* kItems = "\titems\n"
                               "\t\titem\n\t\t\ttext: \"First 42\"\n"
                               "\t\titem\n\t\t\ttext: \"Second 42\"\n"
                               "\t\t\titem\n\t\t\t\ttext: \"Child\"\n";
constexpr const char* kShape = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"24\" height=\"24\">"
                               "<rect x=\"2\" y=\"2\" width=\"20\" height=\"20\" fill=\"#e04040\"/></svg>";

std::string folderWithEntries() {
    const std::string dir = zr::test::tempPath("theme-browser");
    mkdir(dir.c_str(), 0700);
    for (const char* sub : {"/Alpha 42", "/Beta 42"})
        mkdir((dir + sub).c_str(), 0700);
    std::ofstream(dir + "/notes.txt") << "x";
    return dir;
}

const std::map<std::string_view, ClassSetup>& setups() {
    static const std::map<std::string_view, ClassSetup> table = {
        // Containers show what they hold.
        {"ZRWidget", {kInside}},
        {"ZRBoxLayout", {kInside}},
        {"ZRFlexBox", {kInside}},
        {"ZRGrid", {kInside}},
        {"ZRCSSRootWidget", {kInside}},
        {"ZRWindowPanel", {kInside}},
        {"ZRScrollContainer", {kInside}},
        {"ZRGridScrollContainer", {kInside}},
        {"TextureScrollContainer", {kInside}},
        {"ZRStack", {kInside}},
        {"ZRBox", {kInside}},
        {"ZRMover", {kInside}},
        {"ZRRenderScaleContainer", {kInside}},
        {"ZRListBoxLayout", {kInside}},
        {"ZRListRow", {kInside, Shows::Text, nullptr, "ZRListBox"}},
        {"ZRTextSelectArea", {kInside}},
        {"ZRDockContainer", {kInside}},
        {"ZRToggleContainer", {"\tvalue 1\n\tZRLabel\n\t\ttext: \"Inside 42\"\n"}},
        {"ZRTabContainer",
         {"\tlp\n\t\twidth 150\n\t\theight 60\n\tZRWidget\n\t\ttab-title: \"Page "
          "42\"\n\tZRWidget\n\t\ttab-title: "
          "\"Other\"\n"}},
        {"ZRDocumentTabBar",
         {"\tlp\n\t\twidth 150\n", Shows::Text,
          [](zr::ZRWidget* w) { static_cast<zr::ZRDocumentTabBar*>(w)->addTab("Doc 42", false); }}},
        {"ZRWindow", {"\ttext: \"Title 42\"\n\tlp\n\t\twidth 150\n\t\theight 60\n"}},
        {"ZRDockContainerWindow", {"\ttext: \"Title 42\"\n\tlp\n\t\twidth 150\n\t\theight 60\n"}},
        // Lists show their items.
        {"ZRListBox",
         {"\tZRListRow\n\t\tZRLabel\n\t\t\ttext: \"First 42\"\n\tZRListRow\n\t\tZRLabel\n\t\t\ttext: "
          "\"Second 42\"\n"}},
        {"ZRListView", {kItems}},
        {"ZRListViewVirtual",
         {kItems, Shows::Text,
          [](zr::ZRWidget* w) {
              auto* list = static_cast<zr::ZRListViewVirtual*>(w);
              list->setSource(&list->getStringSource(), list->getStringSource().getRootIndex());
          }}},
        {"ZRTreeView",
         {kItems, Shows::Text,
          [](zr::ZRWidget* w) {
              auto* tree = static_cast<zr::ZRTreeView*>(w);
              tree->setSource(&tree->getItemsSource());
          }}},
        {"ZRMenuBar", {"\tZRMenuButton\n\t\ttext: \"File 42\"\n\tZRMenuButton\n\t\ttext: \"Edit\"\n"}},
        {"ZRComboBox", {"\titems\n\t\titem\n\t\t\ttext: \"Sample 42\"\n\tvalue 0\n"}},
        {"ZRFileBrowser",
         {"\tshow-files true\n\tlp\n\t\twidth 150\n\t\theight 70\n", Shows::Text,
          [](zr::ZRWidget* w) {
              static_cast<zr::ZRFileBrowser*>(w)->setRootPath(folderWithEntries(), true);
          }}},
        {"ZRLogWidget",
         {"\tlp\n\t\twidth 150\n\t\theight 40\n", Shows::Text,
          [](zr::ZRWidget* w) {
              zr::LogSinkMemory* sink = zr::ZRSystem::getCurrentContext()->memorySink.get();
              static_cast<zr::ZRLogWidget*>(w)->setLogSink(sink);
              zr::LogMsg line;
              line.text = qk::ImmutableString("Sample 42");
              line.level = zr::LogLevel::Warning;
              sink->log(line);
          }}},
        // Value editors show their numbers.
        {"ZRNumberEditInt", {"\tvalue 42\n"}},
        {"ZRNumberEditFloat", {"\tvalue 42\n"}},
        {"ZRNumberEditDropdown", {"\tvalue 42\n"}},
        {"ZRNumberEditSlider", {"\tvalue 42\n"}},
        {"ZRNumberEditRangeInt", {"\tvalue 42\n"}},
        {"ZRNumberEditRangeFloat", {"\tvalue 42\n"}},
        {"ZRSpinBox", {"\tvalue 42\n"}},
        // Controls without text show their marks, switched on.
        {"ZRCheckmark", {"\tvalue 1\n", Shows::Mark}},
        {"ZRSlider", {"\tvalue 0.5\n", Shows::Mark}},
        {"ZRSwitch", {"\tvalue 1\n", Shows::Mark}},
        {"ZRScrollBar",
         {"\tlp\n\t\theight 60\n", Shows::Mark,
          [](zr::ZRWidget* w) { static_cast<zr::ZRScrollBar*>(w)->setLimits(0, 100, 25); }}},
        {"ZRProgressSpinner", {"\tvalue 1\n", Shows::Mark}},
        {"ZRIcon", {"\tcss-class arrow-right\n", Shows::Mark}},
        {"ZRSeparator", {"\tlp\n\t\twidth 60\n", Shows::Picture}},
        {"ZRFileBrowserButtonParentDir", {"", Shows::Mark}},
        {"ZRColorSwatch", {"", Shows::Mark}},
        {"ZRColorButton", {"", Shows::Mark}},
        {"ZRGradientSwatch", {"", Shows::Mark}},
        {"ZRRuler",
         {"\tlp\n\t\twidth 150\n\t\theight 24\n", Shows::Mark,
          [](zr::ZRWidget* w) {
              static_cast<zr::ZRRuler*>(w)->setValuesAndLimits({0, 100}, {0, 100}, false);
          }}},
        {"CSSBoxModelView",
         {"", Shows::Text,
          [](zr::ZRWidget* w) { static_cast<zr::CSSBoxModelView*>(w)->setWidget(w->getParent()); }}},
        // Paints only a box of CSS type ZRWidget: the views that hold one draw its grid.
        {"ZRGridWidget", {"", Shows::Nothing}},
        // Shows its buttons only on a platform window whose title the program draws.
        {"ZRWindowButtons", {"", Shows::Nothing}},
        // Pictures show their own colours.
        {"ZRShape", {"", Shows::Picture}},
        {"ZRSVGWidget", {"\tfilepath /theme-test/shape.svg\n", Shows::Picture}},
        {"ZRImageWidget",
         {"\tfilepath /theme-test/shape.svg\n\tlp\n\t\twidth 24\n\t\theight 24\n", Shows::Picture}},
        {"ZRColorPicker", {"", Shows::Picture}},
        {"ZRColorSaturationValueSelector", {"", Shows::Picture}},
        {"ZRColorHueSlider", {"", Shows::Picture}},
        {"ZRColorOpacitySlider", {"", Shows::Picture}},
        {"ZRHslColorWheel", {"", Shows::Picture}},
        {"ZRGradientEditor", {"", Shows::Picture}},
    };
    return table;
}

// A class's cell: its name over the widget, which gets its preferred size.
void appendCell(std::string& text, std::string_view name, size_t index, const ClassSetup& setup, int width,
                int height) {
    text += "\tZRBoxLayout\n\t\taxis y\n\t\tcross-axis-size preferred\n\t\tcross-axis-align "
            "start\n\t\tspacing 2\n";
    text +=
        "\t\tlp\n\t\t\twidth " + std::to_string(width) + "\n\t\t\theight " + std::to_string(height) + "\n";
    text += "\t\tZRLabel\n\t\t\ttext: \"" + std::string(name) + "\"\n";
    std::string indent = "\t\t";
    if (setup.outer != nullptr) {
        text += indent + setup.outer + "\n";
        indent += "\t";
    }
    text += indent + std::string(name) + "\n" + indent + "\tid probe" + std::to_string(index) + "\n";
    for (std::string_view rest = setup.lines; !rest.empty();) {
        const size_t end = rest.find('\n');
        text += indent;
        text += rest.substr(0, end + 1);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    }
}

struct Probe {
    std::string name;
    Shows shows;
    zr::ZRWidget* widget;
};

class RegisteredClassesConcurrent : public ThemeWindow, public ::testing::WithParamInterface<ThemeLook> {
protected:
    static constexpr int kCellWidth = 170, kCellHeight = 100;

    // Whether a built class is sized and legible; the reason when not.
    std::string judge(const Probe& p, const Screenshot& shot, uint32_t page) {
        if (p.shows == Shows::Nothing) return {};
        const qk::RectT<int> r = p.widget->getRectInRoot(true);
        if (r.w <= 0 || r.h <= 0) return "no size";
        const int s2 = current.scale * current.scale;
        const Patch patch = patchOf(shot, r);
        switch (p.shows) {
        case Shows::Text:
            if (patch.legible < 8 * s2) return "text not legible (" + std::to_string(patch.legible) + " px)";
            // Text a few pixels high is no text to read.
            if (patch.inkHeight < 7 * current.scale)
                return "text " + std::to_string(patch.inkHeight) + " px high";
            break;
        case Shows::Mark: {
            // Against its own face or against the page around it; some
            // widgets draw their border outside their rectangle.
            const int m = 2 * current.scale;
            const qk::RectT<int> around{r.x - m, r.y - m, r.w + 2 * m, r.h + 2 * m};
            const int marked = std::max(patchOf(shot, around).inked, patchOf(shot, around, page).inked);
            if (marked < 4 * s2) return "mark not visible (" + std::to_string(marked) + " px)";
            break;
        }
        case Shows::Picture:
            if (patch.background == page && patch.distinct < 20 * s2) return "nothing drawn";
            break;
        case Shows::Nothing:
            break;
        }
        return {};
    }
};

TEST_P(RegisteredClassesConcurrent, EachIsSizedAndLegibleWithTheThemeAlone) {
    const ThemeLook look = GetParam();
    // As many cells as the screen takes at this scale.
    const int columns = look.scale == 1 ? 7 : 3, rows = look.scale == 1 ? 7 : 4;
    openThemed(look, kCellWidth * columns, kCellHeight * rows);
    ASSERT_FALSE(HasFatalFailure());
    zr::VirtualFileSystem::instance().addMemoryFile("/theme-test/shape.svg",
                                                    reinterpret_cast<const uint8_t*>(kShape),
                                                    std::char_traits<char>::length(kShape));
    const auto& entries = zr::WidgetRegistry::instance().getEntries();
    // Building some classes registers more; the walk covers those it started with.
    const size_t count = entries.size();
    std::vector<std::string> names;
    for (size_t i = 0; i < count; ++i)
        names.emplace_back(entries[i].name);

    std::vector<std::string> faults;
    const size_t perPage = size_t(columns * rows);
    for (size_t first = 0; first < count; first += perPage) {
        std::string text = "ZRBoxLayout\n\taxis y\n\tid board\n\tgravity left top right bottom\n";
        std::string row;
        for (size_t i = first; i < count && i < first + perPage; ++i) {
            const auto found = setups().find(names[i]);
            appendCell(row, names[i], i, found != setups().end() ? found->second : ClassSetup{}, kCellWidth,
                       kCellHeight);
            if ((i - first) % size_t(columns) == size_t(columns) - 1 || i + 1 == count ||
                i + 1 == first + perPage) {
                text +=
                    "\tZRBoxLayout\n\t\taxis x\n\t\tlp\n\t\t\theight " + std::to_string(kCellHeight) + "\n";
                for (std::string_view rest = row; !rest.empty();) {
                    const size_t end = rest.find('\n');
                    text += "\t";
                    text += rest.substr(0, end + 1);
                    rest.remove_prefix(end + 1);
                }
                row.clear();
            }
        }
        zr::WidgetsReader reader;
        ASSERT_TRUE(reader.loadStringData(root, text.c_str())) << text;
        std::vector<Probe> probes;
        for (size_t i = first; i < count && i < first + perPage; ++i) {
            const std::string id = "probe" + std::to_string(i);
            zr::ZRWidget* w = root->findWidget<zr::ZRWidget>(zr::makeZRID(id));
            if (w == nullptr) {
                faults.push_back(names[i] + ": not built");
                continue;
            }
            const auto found = setups().find(names[i]);
            const ClassSetup setup = found != setups().end() ? found->second : ClassSetup{};
            if (setup.prepare != nullptr) setup.prepare(w);
            probes.push_back({names[i], setup.shows, w});
        }
        run(0.5);
        const Screenshot shot = capture();
        const uint32_t page = patchOf(shot, {0, 0, shot.width, shot.height}).background;
        std::string pageFaults;
        for (const Probe& p : probes)
            if (std::string why = judge(p, shot, page); !why.empty())
                pageFaults += " " + p.name + ": " + why + ";";
        if (!pageFaults.empty())
            faults.push_back(pageFaults + " (" + saveLastFrame(lookName(look) + "-" + std::to_string(first)) +
                             ")");
        if (zr::ZRWidget* board = root->findWidget<zr::ZRWidget>(zr::makeZRID("board"))) board->die();
        settle();
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Looks, RegisteredClassesConcurrent, ::testing::ValuesIn(allLooks()),
                         [](const auto& info) { return lookIdentifier(info.param); });

} // namespace
} // namespace e2e
