// The text area on a 100,000-line text against GTK 3's GtkTextView in
// GTK_WRAP_WORD on the same text, font and width: setting the text and
// scrolling from the top to the end, so that every line gets wrapped on our
// side, at two widths; GTK lays out every line in idle steps. Parsing 10 MB
// of each markup dialect has no GTK 3 peer and is reported on its own. GTK
// runs on the tests' Xvfb.
#include "common/gtk_font_bench.h"
#include "common/gtk_text_view.h"
#include "common/paired_ratio.h"
#include "common/ratio.h"
#include "vg/util/fons_atlas.h"
#include "x_server.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_renderer_freetype.h"
#include "zr/graphics/font/fontconfig_matcher.h"
#include "zr/runtime/process_env.h"
#include "zr/text/text_format.h"
#include "zr/text/zr_text_area.h"
#include "zr/widget/process_props.h"

#include <fontconfig/fontconfig.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr float kSize = 14.0f;
constexpr int kLines = 100000;
constexpr int kViewHeight = 600;

std::string proseText() {
    static const char* const words[] = {"the", "quick", "brown", "fox", "jumps", "over", "lazy", "dog",
                                        "while", "several", "wizards", "quietly", "box", "jugs"};
    std::string text;
    for (int i = 0; i < kLines; ++i) {
        const int count = 4 + (i * 7) % 23;
        for (int w = 0; w < count; ++w) {
            text += words[(i + w * 3) % 14];
            text += ' ';
        }
        text += std::to_string(i);
        text += '\n';
    }
    return text;
}

std::string markupText(int dialect, size_t bytes) {
    static const char* const pieces[] = {
        "plain \xC2\xA7" "cred \xC2\xA7lbold\xC2\xA7r words and more words ",
        "plain [b]bold [color=#ff8000]orange[/color][/b] [i]it[/i] [url]x[/url] ",
        "plain **bold** *it* __under__ ~~strike~~ \\*not\\* words ",
        "plain \x1B[1;31mred bold\x1B[0m \x1B[4munder\x1B[24m words ",
    };
    std::string text;
    text.reserve(bytes + 100);
    while (text.size() < bytes)
        text += pieces[dialect];
    return text;
}

void settleGtk() {
    while (gtk_events_pending())
        gtk_main_iteration_do(FALSE);
}

struct Gtk {
    explicit Gtk(int width) {
        const bench::GtkTextViewWindow w = bench::openGtkTextView("14px \"DejaVu Sans\"", width, kViewHeight,
                                                                  GTK_WRAP_WORD, GTK_POLICY_NEVER, GTK_POLICY_ALWAYS);
        window = w.window;
        view = w.view;
        buffer = w.buffer;
    }
    ~Gtk() { gtk_widget_destroy(window); }
    GtkWidget* window;
    GtkWidget* view;
    GtkTextBuffer* buffer;
};

// Sets the text and walks the view from the top to the end, a page a frame.
int wrapAndScroll(zr::ZRTextArea& area, const qk::ImmutableString& text, int width) {
    area.setText(text);
    area.setRect(0, 0, width, kViewHeight);
    zr::ProcessProps props;
    props.visibleRect = {0, 0, width, kViewHeight};
    area.onProcess(props);
    int frames = 1;
    while (props.visibleRect.y + kViewHeight < area.getNumDisplayLines() * area.getLineHeightPixels()) {
        props.visibleRect.y += kViewHeight;
        area.onProcess(props);
        ++frames;
    }
    return frames;
}

// Pairs of whole runs: each run takes most of a second on our side.
constexpr int kPairs = 5;

} // namespace

int main() {
    using namespace zr;
    if (!bench::startGtkOnXvfb()) return 1;
    const auto atlas = bench::useOnlyFontFile(kFontFile);
    FaceSpec face;
    face.setFontFamily("DejaVu Sans");

    const std::string text = proseText();
    const qk::ImmutableString source(text);
    std::printf("%zu bytes, %d lines\n", text.size(), kLines);
    for (const int width : {400, 800}) {
        int frames = 0, displayLines = 0;
        Gtk gtk(width);
        // The sides take turns (ours, GTK's, ours, ...), so load from
        // elsewhere on a shared machine falls on both alike.
        const bench::PairedRatio r = bench::comparePaired(
            [&] {
                ZRTextArea area;
                area.updateFont(FontManager::instance().getFont(face, kSize, FontMissAll), false);
                area.setWordWrap(true);
                frames = wrapAndScroll(area, source, width);
                displayLines = area.getNumDisplayLines();
            },
            [&] {
                gtk_text_buffer_set_text(gtk.buffer, "", 0);
                settleGtk();
                gtk_text_buffer_set_text(gtk.buffer, text.data(), int(text.size()));
                settleGtk(); // the view wraps every line in idle steps
                GtkTextIter end;
                gtk_text_buffer_get_end_iter(gtk.buffer, &end);
                gtk_text_view_scroll_to_iter(GTK_TEXT_VIEW(gtk.view), &end, 0.0, FALSE, 0.0, 0.0);
                settleGtk();
            },
            kPairs);
        const std::string name = "text_area_wrap_scroll_" + std::to_string(width);
        std::printf("%d display lines, %d frames; ours %.0f ms, GTK %.0f ms a run\n", displayLines, frames,
                    r.ourSeconds * 1e3, r.peerSeconds * 1e3);
        bench::printPairedRatio(name.c_str(), r);
    }

    static const char* const dialects[] = {"minecraft", "bbcode", "discord", "ansi"};
    using Parser = void (*)(std::string_view, qk::ImmutableString&, std::vector<TextFormatRun>&);
    static const Parser parsers[] = {parseMinecraftFormatting, parseBBCodeFormatting,
                                                 parseDiscordFormatting, parseAnsiFormatting};
    for (int d = 0; d < 4; ++d) {
        const std::string markup = markupText(d, 10u << 20);
        qk::ImmutableString out;
        std::vector<TextFormatRun> runs;
        const double ours = bench::bestOf(3, [&] { parsers[d](markup, out, runs); });
        std::printf("%-28s ours %9.3f ms (%zu runs, %.0f MB/s; no GTK 3 peer)\n",
                    ("text_format_" + std::string(dialects[d])).c_str(), ours * 1e3, runs.size(),
                    double(markup.size()) / ours / 1e6);
    }
    // Closing tags that match nothing, each over a stack one entry deeper.
    {
        std::string markup;
        for (int i = 0; i < 80'000; ++i)
            markup += "[i][/b]";
        qk::ImmutableString out;
        std::vector<TextFormatRun> runs;
        const double ours = bench::bestOf(3, [&] { parseBBCodeFormatting(markup, out, runs); });
        std::printf("%-28s ours %9.3f ms (%zu bytes; no GTK 3 peer)\n", "text_format_bbcode_unmatched", ours * 1e3,
                    markup.size());
    }
    return 0;
}
