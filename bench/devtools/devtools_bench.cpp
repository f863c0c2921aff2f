// The developer tools under load.
//
// Log: 1,000,000 lines appended to a shown log widget, 10,000 a frame with
// the view following the end, then every occurrence of a word searched in
// them, against GTK 3's GtkTextView in a scrolled window of the same size:
// the same lines inserted at the end of its buffer in the same batches, the
// view scrolled to the end and drawn after each, then
// gtk_text_iter_forward_search run from the start to the end. Our frames
// are whole UI frames (styles, layout, process pass, draw lists, not
// rasterised); our search runs in its per-frame slices until it has seen
// every line. GTK runs on the tests' Xvfb.
//
// Styles panel: a widget matched by 2,000 rules shown in the "CSS Styles"
// panel; every frame selects it again, so the rule rows are rebuilt, their
// cells made and laid out, then a whole UI frame. No peer: time per frame.
//
// Widget tree page: the page mirroring a tree of 10,000 widgets (100 groups
// of 100) while 17 widgets are added and 17 removed each frame, about 1,000
// a second each at 60 frames a second; whole UI frames. No peer: time per
// frame, beside the same churn and frames with the page not shown.
//
// Driver: one command round trip through the automation driver's files
// (the command written aside and renamed into place, a UI frame in which
// the driver takes, runs and answers it, the answer read back) against the
// same file traffic and frame with the driver off and a fixed answer.
#include "common/gtk_font_bench.h"
#include "common/gtk_text_view.h"
#include "common/ratio.h"
#include "common/zr_frame_side.h"
#include "zr/controls/zr_button.h"
#include "zr/controls/zr_slider.h"
#include "zr/devtools/debug_info/pages/css_styles_panel.h"
#include "zr/devtools/debug_info/pages/page_widget_tree.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/devtools/debug_info/zr_log_widget.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/log_msg.h"
#include "zr/runtime/log_sink_memory.h"
#include "zr/runtime/process_frame_state.h"
#include "zr/runtime/zr_system.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr int kLines = 1'000'000;
constexpr int kBatch = 10'000;
constexpr int kWidth = 600, kHeight = 400;
const char* const kWord = "needle";

// Every 1,000th line carries the word once.
std::string lineText(int i) {
    std::string text = "12:00:00.000 [worker " + std::to_string(i % 8) + "] step " + std::to_string(i) + " done";
    if (i % 1000 == 7) text += " after a needle check";
    return text;
}

void settleGtk() {
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

struct OurLog {
    OurLog() : side(kWidth, kHeight), sink(zr::LogLevel::Trace) {
        side.useSheet("ZRLogWidget { font-family: \"DejaVu Sans Mono\"; font-size: 12px; }");
        widget = new zr::ZRLogWidget();
        widget->setRect(0, 0, kWidth, kHeight);
        side.root->addChildRelative(widget, zr::WidgetZRel::Before, nullptr);
        widget->setLogSink(&sink);
        side.frame();
    }
    ~OurLog() { widget->setLogSink(nullptr); }

    void append(const std::vector<std::string>& lines) {
        for (int first = 0; first < int(lines.size()); first += kBatch) {
            for (int i = first; i < first + kBatch && i < int(lines.size()); ++i) {
                zr::LogMsg msg;
                msg.text = qk::ImmutableString(lines[size_t(i)]);
                msg.level = zr::LogLevel::Info;
                sink.log(msg);
            }
            sink.drainStaged();
            side.frame();
        }
    }
    // Frames until the searcher has been through every row; the matches.
    size_t search() {
        zr::LogSearcher& searcher = widget->getSearcher();
        searcher.findText(qk::ImmutableString(kWord), true);
        const int rows = widget->getMemLogSource().getRowCount();
        while (searcher.getNextRow() < rows)
            side.frame();
        return searcher.getResults().size();
    }

    bench::FrameSide side;
    zr::LogSinkMemory sink;
    zr::ZRLogWidget* widget = nullptr;
};

struct GtkLog {
    GtkLog() {
        const bench::GtkTextViewWindow w = bench::openGtkTextView("12px \"DejaVu Sans Mono\"", kWidth, kHeight,
                                                                  GTK_WRAP_WORD_CHAR, GTK_POLICY_AUTOMATIC,
                                                                  GTK_POLICY_ALWAYS);
        window = w.window;
        view = w.view;
        buffer = w.buffer;
        gtk_text_view_set_editable(GTK_TEXT_VIEW(view), FALSE);
    }
    ~GtkLog() { gtk_widget_destroy(window); }

    void append(const std::vector<std::string>& lines) {
        std::string chunk;
        for (int first = 0; first < int(lines.size()); first += kBatch) {
            chunk.clear();
            for (int i = first; i < first + kBatch && i < int(lines.size()); ++i) {
                chunk += lines[size_t(i)];
                chunk += '\n';
            }
            GtkTextIter end;
            gtk_text_buffer_get_end_iter(buffer, &end);
            gtk_text_buffer_insert(buffer, &end, chunk.data(), int(chunk.size()));
            gtk_text_buffer_get_end_iter(buffer, &end);
            gtk_text_view_scroll_to_iter(GTK_TEXT_VIEW(view), &end, 0.0, FALSE, 0.0, 0.0);
            settleGtk();
            // An offscreen window lays out and paints on its frame clock
            // only: both are done here, a frame per batch as on our side.
            target.draw(window, view);
        }
    }
    size_t search() {
        size_t found = 0;
        GtkTextIter at, matchStart, matchEnd;
        gtk_text_buffer_get_start_iter(buffer, &at);
        while (gtk_text_iter_forward_search(&at, kWord, GTK_TEXT_SEARCH_TEXT_ONLY, &matchStart, &matchEnd, nullptr)) {
            ++found;
            at = matchEnd;
        }
        return found;
    }

    GtkWidget* window = nullptr;
    GtkWidget* view = nullptr;
    GtkTextBuffer* buffer = nullptr;
    bench::GtkDrawTarget target{kWidth, kHeight};
};

void benchLog() {
    std::vector<std::string> lines;
    lines.reserve(kLines);
    for (int i = 0; i < kLines; ++i)
        lines.push_back(lineText(i));

    double ourAppend = 0, ourSearch = 0;
    size_t ourMatches = 0;
    {
        OurLog ours;
        zr::AnimationBlocker jump(true);
        ourAppend = bench::bestOf(1, [&] { ours.append(lines); });
        ourSearch = bench::bestOf(1, [&] { ourMatches = ours.search(); });
    }
    double peerAppend = 0, peerSearch = 0;
    size_t peerMatches = 0;
    {
        GtkLog peer;
        peerAppend = bench::bestOf(1, [&] { peer.append(lines); });
        peerSearch = bench::bestOf(1, [&] { peerMatches = peer.search(); });
    }
    std::printf("%d lines in batches of %d; matches: ours %zu, GTK %zu\n", kLines, kBatch, ourMatches, peerMatches);
    bench::printTimeRatio("log_append_1000000_lines", ourAppend, peerAppend, 32);
    bench::printTimeRatio("log_search_1000000_lines", ourSearch, peerSearch, 32);
}

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Written aside and renamed into place, as the driver's clients do.
void writeAtomically(const std::string& path, const std::string& text) {
    const std::string aside = path + ".tmp";
    {
        std::ofstream out(aside, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::rename(aside.c_str(), path.c_str());
}

// A tree of 100 buttons and one slider for the command to look through.
void buildPanel(zr::ZRWidget* root) {
    for (int i = 0; i < 100; ++i) {
        auto* button = new zr::ZRButton();
        button->setText(qk::ImmutableString("Button " + std::to_string(i)));
        button->setRect(0, i * 4, 80, 4);
        root->addChildRelative(button, zr::WidgetZRel::Before, nullptr);
    }
    auto* slider = new zr::ZRSlider();
    slider->setID(zr::makeZRID("knob"));
    slider->setRect(100, 0, 200, 20);
    root->addChildRelative(slider, zr::WidgetZRel::Before, nullptr);
}

void benchDriver() {
    constexpr int kTrips = 2000;
    char folder[] = "/tmp/zr2_driver_bench.XXXXXX";
    if (mkdtemp(folder) == nullptr) {
        std::perror("mkdtemp");
        return;
    }
    const std::string cmd = std::string(folder) + "/cmd.txt", resp = std::string(folder) + "/resp.txt";
    bench::FrameSide side(kWidth, kHeight);
    buildPanel(side.root);
    side.frame();

    zr::GUIDriver driver;
    driver.start(cmd.c_str(), resp.c_str());
    int64_t request = 0;
    bool answered = true;
    const double ours = bench::bestOf(3, [&] {
        for (int i = 0; i < kTrips; ++i) {
            const std::string tag = "#req " + std::to_string(++request);
            writeAtomically(cmd, tag + "\nQUERY_VALUE knob\n");
            side.frame();
            answered = answered && readWhole(resp).rfind(tag, 0) == 0;
        }
    });
    driver.stop();
    // The driver's frame settings stay on for the other side.
    zr::ZRSystem::getOptions().showFrameRate = true;
    zr::ProcessFrameState::instance().continuousRepaint = true;

    // The same files and frames with the driver off: the command is taken
    // and a fixed answer written as the driver would.
    const double peer = bench::bestOf(3, [&] {
        for (int i = 0; i < kTrips; ++i) {
            const std::string tag = "#req " + std::to_string(++request);
            writeAtomically(cmd, tag + "\nQUERY_VALUE knob\n");
            side.frame();
            const std::string command = readWhole(cmd);
            std::remove(cmd.c_str());
            writeAtomically(resp, command.substr(0, command.find('\n') + 1) + "OK 0\n");
            answered = answered && readWhole(resp).rfind(tag, 0) == 0;
        }
    });
    zr::ZRSystem::getOptions().showFrameRate = false;
    zr::ProcessFrameState::instance().continuousRepaint = false;
    std::remove(resp.c_str());
    rmdir(folder);
    std::printf("%d round trips each, every answer carried its request: %s\n", kTrips, answered ? "yes" : "NO");
    std::printf("driver_round_trip %.1f us, files and frame alone %.1f us\n", ours / kTrips * 1e6,
                peer / kTrips * 1e6);
    bench::printTimeRatio("driver_round_trip", ours, peer, 32);
}

} // namespace

// 2,000 rules of one selector, each a padding and a colour: every rule
// matches, and all colours but the last lose.
std::string manyRules(int count) {
    std::string sheet;
    char line[96];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, ".target { padding-left: %dpx; color: #%06x; }\n", i % 10, i * 97 % 0xFFFFFF);
        sheet += line;
    }
    return sheet;
}

void benchStylesPanel() {
    constexpr int kRules = 2000, kFrames = 10;
    // The panel is built from resource text, as at start-up.
    zr::registerDefaultWidgets();
    bench::FrameSide side(kWidth, kHeight);
    side.useSheet(manyRules(kRules).c_str());
    auto* target = new zr::ZRWidget();
    target->setCSSClassString(qk::ImmutableString("target"));
    target->setRect(0, 0, 40, 20);
    side.root->addChildRelative(target, zr::WidgetZRel::Before, nullptr);
    auto* panel = new zr::CSSStylesPanel();
    panel->setRect(0, 0, kWidth, kHeight);
    side.root->addChildRelative(panel, zr::WidgetZRel::Before, nullptr);
    zr::AnimationBlocker jump(true);
    side.frame();
    panel->setWidget(target);
    side.frame();
    const size_t rows = panel->getRulesSource().getRows().size();
    const double perFrame = bench::bestOf(3, [&] {
        for (int i = 0; i < kFrames; ++i) {
            panel->setWidget(target);
            side.frame();
        }
    }) / kFrames;
    std::printf("styles panel: %d rules, %zu rows, %.3f ms per frame\n", kRules, rows, perFrame * 1e3);
}

// A tree of groups of leaves, and churn that keeps its size: each step
// deletes the oldest leaf of one group and adds a new one to the next.
class ChurningTree {
public:
    static constexpr int kGroups = 100, kLeaves = 100;

    explicit ChurningTree(zr::ZRWidget* parent) {
        top = new zr::ZRWidget();
        top->setRect(0, 0, 10, 10);
        parent->addChildRelative(top, zr::WidgetZRel::Before, nullptr);
        for (int g = 0; g < kGroups; ++g) {
            auto* group = new zr::ZRWidget();
            top->addChildRelative(group, zr::WidgetZRel::Before, nullptr);
            groups.push_back(group);
            for (int i = 0; i < kLeaves; ++i)
                addLeaf(group);
        }
    }
    zr::ZRWidget* root() const { return top; }
    int count() const { return int(groups.size()) * (kLeaves + 1) + 1; }
    void step() {
        zr::ZRWidget* group = groups[size_t(next++ % kGroups)];
        zr::ZRWidget* oldest = group->getFirstChild();
        group->removeChild(oldest);
        delete oldest;
        addLeaf(groups[size_t(next % kGroups)]);
    }

private:
    static void addLeaf(zr::ZRWidget* group) {
        auto* leaf = new zr::ZRWidget();
        leaf->setRect(0, 0, 2, 2);
        group->addChildRelative(leaf, zr::WidgetZRel::After, group->getLastChild());
    }
    zr::ZRWidget* top = nullptr;
    std::vector<zr::ZRWidget*> groups;
    int next = 0;
};

// Rows under index in the page's mirror, all levels.
int mirroredRows(zr::ItemSourceWidgetTree& source, const zr::ItemIndex& index) {
    int rows = 0;
    for (zr::ItemIndex child = source.getIndexFirstChild(index); child.isValid(); child = source.getIndexNext(child))
        rows += 1 + mirroredRows(source, child);
    return rows;
}

void benchWidgetTreePage() {
    constexpr int kChurnPerFrame = 17, kFrames = 60;
    zr::registerDefaultWidgets();
    bench::FrameSide side(kWidth * 2, kHeight * 2);
    ChurningTree tree(side.root);
    auto* page = new zr::PageWidgetTree();
    page->setRect(0, 0, kWidth * 2, kHeight * 2);
    side.root->addChildRelative(page, zr::WidgetZRel::Before, nullptr);
    page->setSourceRootWidget(tree.root());
    zr::AnimationBlocker jump(true);
    side.frame();
    auto churnFrames = [&] {
        for (int f = 0; f < kFrames; ++f) {
            for (int i = 0; i < kChurnPerFrame; ++i)
                tree.step();
            side.frame();
        }
    };
    const double shown = bench::bestOf(3, churnFrames) / kFrames;
    zr::ItemSourceWidgetTree& mirror = page->getTreeSource();
    const int rows = mirroredRows(mirror, mirror.getRootIndex());
    page->setVisibility(zr::Visibility::Gone);
    side.frame();
    const double hidden = bench::bestOf(3, churnFrames) / kFrames;
    std::printf("widget tree page: %d widgets (%d rows mirrored below the root), %d added and %d removed a frame: "
                "%.3f ms per frame shown, %.3f ms with the page not shown\n",
                tree.count(), rows, kChurnPerFrame, kChurnPerFrame, shown * 1e3, hidden * 1e3);
}

int main() {
    if (!bench::startGtkOnXvfb()) return 1;
    const auto atlas = bench::useOnlyFontFile(kFontFile);
    benchWidgetTreePage();
    benchStylesPanel();
    benchDriver();
    benchLog();
    return 0;
}
