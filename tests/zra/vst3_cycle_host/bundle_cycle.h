#pragma once

#include <functional>

struct _XDisplay;

namespace zra::test {

// The host's side of the cycles: its X connection, the GL driver it keeps
// loaded as a host that draws with GL does (so Mesa's own leaks keep the
// names the leak checker's suppressions know) unless it is a host without
// GL, and the window editors open in. DISPLAY names the X server.
struct CycleWindow {
    static constexpr int kWidth = 1400, kHeight = 449;

    CycleWindow() = default;
    ~CycleWindow();
    CycleWindow(const CycleWindow&) = delete;
    CycleWindow& operator=(const CycleWindow&) = delete;
    // False, with a line "error: ..." on standard output, when a step fails.
    // A host without GL links no GL library and opens none: the bundle
    // brings the driver with its editor.
    bool open(bool withGl = true);

    _XDisplay* display = nullptr;
    unsigned long window = 0;
};

// One load and unload of the bundle: the library opened (its entry called
// unless callExit is false, as some hosts never call entry and exit), an
// instance made, its editor opened in the host's window until it has drawn
// its panel and closed, a note played, the instance destroyed and the
// library closed. whileLoaded runs once the library is open. False, with a
// line "error: ..." on standard output, when a step fails.
bool cycleBundle(CycleWindow& host, bool callExit, const std::function<void()>& whileLoaded = {});

} // namespace zra::test
