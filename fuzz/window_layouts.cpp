// Reads arbitrary resource text as a window layouts file and as a single
// window set, checks the set's structure, normalizes it and matches it
// against a fixed set. Structures that do not hold are refused with a
// message; nothing may crash, and the input size bounds the work.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "window_manager/zr_window_manager.h"
#include "window_manager/zr_windowset_matcher.h"
#include "zr/resource/parser/zr_node.h"

namespace {

// Layout files people keep hold dozens of sets; the matching stays quick
// at this size.
constexpr size_t kMaxInput = 64 * 1024;

const char* const kFixed = "item DockContainer\n"
                           "\titem Layout\n"
                           "\t\titem Layout\n"
                           "\t\t\titem Window\n\t\t\t\tid Alpha\n"
                           "\t\titem DockContainerMain\n"
                           "\t\t\titem Tabs\n"
                           "\t\t\t\titem Window\n\t\t\t\t\tid Beta\n"
                           "\t\t\t\titem Window\n\t\t\t\t\tid Gamma\n"
                           "item Window\n\tid Delta\n\trect 10 10 200 100\n";

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > kMaxInput) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    zr::WindowManager manager;
    for (const char* name : {"Alpha", "Beta", "Gamma", "Delta"})
        manager.getRegistry().registerInternal(name, {}, nullptr, {});

    zr::ZRNode file;
    if (file.readStringData(text, zr::NodeReadFlags::None)) manager.readWindowSets(file, false);

    zr::WindowSet set;
    set.fromStringData(text, manager.getRegistry());
    set.testIntegrity();
    zr::WindowSet normalized = set;
    zr::WindowSetMatcher::normalize(normalized);

    zr::WindowSet fixed;
    fixed.fromStringData(kFixed, manager.getRegistry());
    zr::WindowSet output;
    zr::WindowSetMatcher matcher(set, fixed, manager.getRegistry());
    matcher.computeTransform(output, false);
    zr::WindowSet back;
    zr::WindowSetMatcher reverse(fixed, set, manager.getRegistry());
    reverse.computeTransform(back, false);
    return 0;
}
