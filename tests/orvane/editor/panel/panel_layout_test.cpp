#include "editor/orvane_resources.h"
#include "glyph_ink.h"
#include "qk/memory/temp_buffer.h"
#include "support/runtime_fixture.h"
#include "zr/controls/zr_svg_text_runs.h"
#include "zr/file/virtual_file_system.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/image/svg_xml_tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// The panel document's section frames against its labels and control caps:
// every label and every cap's reach lies wholly inside or wholly outside
// each frame, so no frame line runs through one of them.

namespace {

struct Box {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string what;
};

// An outlined rectangle: the outer and inner edges of its stroke.
struct Frame {
    Box outer, inner;
};

struct PanelBoxes {
    std::vector<Frame> frames;
    std::vector<Box> labels;
    // A slot's rectangle: where its cap can stand (a slider's cap travels
    // from one end of its slot to the other).
    std::vector<Box> caps;
};

float number(std::string_view text) { return std::strtof(std::string(text).c_str(), nullptr); }

std::string_view attribute(const std::vector<zr::svg::XmlAttribute>& attributes, std::string_view name) {
    for (const zr::svg::XmlAttribute& a : attributes)
        if (a.name == name) return a.value;
    return {};
}

// Outlined rectangles are the frames; groups with a role are the slots.
class FrameAndSlotReader : public zr::svg::XmlHandler {
public:
    explicit FrameAndSlotReader(PanelBoxes& boxes) : boxes(boxes) {}
    void startElement(std::string_view name, const std::vector<zr::svg::XmlAttribute>& a) override {
        const auto at = [&](std::string_view key) { return number(attribute(a, key)); };
        if (name == "rect" && attribute(a, "fill") == "none" && !attribute(a, "stroke").empty() &&
            attribute(a, "stroke") != "none") {
            const std::string_view widthText = attribute(a, "stroke-width");
            const float half = (widthText.empty() ? 1.0f : number(widthText)) / 2;
            const float x = at("x"), y = at("y"), w = at("width"), h = at("height");
            boxes.frames.push_back({{x - half, y - half, x + w + half, y + h + half, "frame"},
                                    {x + half, y + half, x + w - half, y + h - half, "frame"}});
        } else if (name == "g" && !attribute(a, "data-role").empty()) {
            const float x = at("data-x"), y = at("data-y");
            boxes.caps.push_back({x, y, x + at("data-w"), y + at("data-h"), std::string(attribute(a, "id"))});
        }
    }
    void endElement(std::string_view) override {}
    void content(std::string_view) override {}

private:
    PanelBoxes& boxes;
};

// A label's box as the panel draws it: the run's width in the default font
// at its size, moved by its anchor; from 0.8 of the size above the baseline,
// 1.02 of the size tall.
Box labelBox(const zr::SvgTextRun& run, std::string_view text) {
    zr::FontManager& fonts = zr::FontManager::instance();
    zr::FontSpec spec = fonts.getDefaultFontSpec();
    spec.setSize(run.fontSize);
    const zr::TextPaintConfig config = zr::FontStash::makeTextConfig(fonts.getFont(spec, 7), run.fill, 17);
    const float width = zr::FontStash::textWidth(config, text);
    const float x0 = run.x - (run.anchor == 1 ? width / 2 : run.anchor == 2 ? width : 0.0f);
    const float y0 = run.y - 0.8f * run.fontSize;
    return {x0, y0, x0 + width, y0 + 1.02f * run.fontSize, std::string(text)};
}

PanelBoxes readPanel(std::string_view svg) {
    PanelBoxes boxes;
    FrameAndSlotReader reader(boxes);
    zr::svg::tokenizeXml(svg, reader);
    std::vector<zr::SvgGradient> gradients;
    zr::parseSvgGradients(svg.data(), int(svg.size()), gradients);
    std::vector<zr::SvgTextRun> runs;
    zr::SvgTextPool pool;
    zr::extractSvgTextRuns(svg.data(), int(svg.size()), runs, pool, gradients);
    for (const zr::SvgTextRun& run : runs)
        boxes.labels.push_back(labelBox(run, zr::svgPoolText(pool, run.textOffset, run.textLength)));
    return boxes;
}

bool within(const Box& b, const Box& area) {
    return b.x0 >= area.x0 && b.x1 <= area.x1 && b.y0 >= area.y0 && b.y1 <= area.y1;
}

bool apart(const Box& b, const Box& area) {
    return b.x1 <= area.x0 || b.x0 >= area.x1 || b.y1 <= area.y0 || b.y0 >= area.y1;
}

// The labels and caps that a frame's line runs through.
std::vector<std::string> crossings(const PanelBoxes& boxes) {
    std::vector<std::string> found;
    for (const Frame& f : boxes.frames)
        for (const std::vector<Box>* list : {&boxes.labels, &boxes.caps})
            for (const Box& b : *list)
                if (!within(b, f.inner) && !apart(b, f.outer)) found.push_back(b.what);
    return found;
}

class PanelLayout : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        fonts.start();
    }
    void TearDown() override {
        fonts.stop();
        RuntimeFixture::TearDown();
    }

    e2e::ApplicationFonts fonts;
};

TEST_F(PanelLayout, NoFrameRunsThroughALabelOrACap) {
    zr::VirtualFileSystem& vfs = zr::VirtualFileSystem::instance();
    if (vfs.getFileSystems().empty()) vfs.initialize();
    registerOrvaneResources("/resources");
    qk::TempBuffer file;
    ASSERT_TRUE(file.appendFile("/resources/orvane/orvane-render.svg"));
    const PanelBoxes boxes = readPanel(file.view());
    ASSERT_EQ(boxes.frames.size(), 7u) << "LFO, three voices, unison, filter and loudness";
    ASSERT_GT(boxes.labels.size(), 60u);
    ASSERT_GT(boxes.caps.size(), 50u);
    for (const Box& label : boxes.labels)
        ASSERT_GT(label.x1 - label.x0, 0.0f) << label.what << " has no width: no font";
    for (const std::string& what : crossings(boxes))
        ADD_FAILURE() << "a frame runs through " << what;
}

// The loudness corner as it once was: its frame's bottom line ran through
// the DECAY label and the top of the volume fader's slot.
TEST_F(PanelLayout, LabelsAndCapsOnAFramesLineAreFound) {
    const std::string svg =
        "<svg width=\"2652\" height=\"804\">"
        "<rect x=\"2410\" y=\"20\" width=\"220\" height=\"480\" rx=\"10\" fill=\"none\" stroke=\"#8a8578\""
        " stroke-width=\"2\"/>"
        "<rect x=\"2442\" y=\"90\" width=\"6\" height=\"240\" rx=\"3\" fill=\"#151412\"/>"
        "<text x=\"2426\" y=\"50\" font-size=\"22\" fill=\"#e8e4d8\">LOUD</text>"
        "<text x=\"2465\" y=\"500\" font-size=\"16\" text-anchor=\"middle\">DECAY</text>"
        "<text x=\"2525\" y=\"630\" font-size=\"16\" text-anchor=\"middle\">POWER</text>"
        "<g id=\"decay-switch\" data-role=\"toggle\" data-x=\"2440\" data-y=\"430\" data-w=\"50\" data-h=\"50\"></g>"
        "<g id=\"volume\" data-role=\"slider\" data-x=\"2400\" data-y=\"498\" data-w=\"60\" data-h=\"300\"></g>"
        "<g id=\"power\" data-role=\"toggle\" data-x=\"2500\" data-y=\"560\" data-w=\"50\" data-h=\"50\"></g>"
        "</svg>";
    const PanelBoxes boxes = readPanel(svg);
    ASSERT_EQ(boxes.frames.size(), 1u) << "a filled rectangle is no frame";
    ASSERT_EQ(boxes.labels.size(), 3u);
    ASSERT_EQ(boxes.caps.size(), 3u);
    EXPECT_EQ(crossings(boxes), (std::vector<std::string>{"DECAY", "volume"}));
}

} // namespace
