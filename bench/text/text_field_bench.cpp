// What one frame of a text field costs while the user types into a long
// text: a character typed at the caret, then the field's visible part laid
// out and painted (into a listener that draws nothing), as the preset
// browser's fields do each frame. The multi-line field holds 10 MB as lines
// of prose and as one line without a break (a paste of one long line); the
// one-line field holds its bound of 65,535 characters. A frame at 60 Hz has
// 16.7 ms. No peer: each case prints its median frame and what the field
// kept. An argument sets a bound on the multi-line field, to weigh one.
#include "common/font_file_bench.h"
#include "common/null_edit_listener.h"
#include "zr/text/style_edit.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr int kFrames = 40;

std::string prose(size_t bytes, bool breaks) {
    std::string text;
    text.reserve(bytes + 100);
    for (int i = 0; text.size() < bytes; ++i) {
        text += "A warm pad with a slow filter sweep, number " + std::to_string(i) + ".";
        text += breaks && i % 2 == 1 ? "\n" : " ";
    }
    return text;
}


struct Case {
    const char* name;
    bool multiline;
    std::string text;
    int bound;  // characters the field keeps; 0: the engine's default
};

// The median of kFrames frames, each a typed character and a paint.
double medianFrameMs(const Case& c, size_t* keptBytes) {
    zr::FontSpec spec;
    spec.setFontFamily("DejaVu Sans");
    spec.setSize(14.0f);
    bench::NullEditListener listener;
    zr::StyleEdit edit;
    edit.setListener(&listener);
    edit.setMultiline(c.multiline);
    edit.setMaxCharacters(c.bound);
    edit.setFont(spec);
    edit.setLayoutSize(400, c.multiline ? 120 : 24);
    // As a paste puts it there, and with room left for the frames' typing
    // under a bound (the prose is ASCII: a byte a character), so that each
    // frame inserts.
    const size_t room = c.bound > 0 ? size_t(c.bound) - kFrames : c.text.size();
    edit.insertText(std::string_view(c.text).substr(0, room), false, true);
    const qk::RectT<int> area{0, 0, 400, c.multiline ? 120 : 24};
    edit.paint(nullptr, area, spec, qk::Color(0xFFFFFFFFu));
    std::vector<double> frames;
    for (int i = 0; i < kFrames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        edit.keyChar('x', 0);
        edit.paint(nullptr, area, spec, qk::Color(0xFFFFFFFFu));
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(frames.begin(), frames.end());
    qk::ImmutableString kept;
    edit.getText(kept);
    *keptBytes = kept.size();
    return frames[frames.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // A bound for the multi-line field's cases, to weigh one before setting it.
    const int multilineBound = argc > 1 ? std::atoi(argv[1]) : 0;
    const auto atlas = bench::useOnlyFontFile(kFontFile);
    const size_t tenMegabytes = size_t(10) << 20;
    const Case cases[] = {
        {"field_multiline_10MB_lines", true, prose(tenMegabytes, true), multilineBound},
        {"field_multiline_10MB_one_line", true, prose(tenMegabytes, false), multilineBound},
        {"field_one_line_at_bound", false, prose(tenMegabytes, false), zr::StyleEdit::kSingleLineMaxCharacters},
    };
    for (const Case& c : cases) {
        size_t kept = 0;
        const double ms = medianFrameMs(c, &kept);
        std::printf("%-32s %9.3f ms a frame (%.1f frames of 16.7 ms), %zu bytes kept\n", c.name, ms, ms / 16.7,
                    kept);
    }
    return 0;
}
