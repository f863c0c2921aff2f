// Panel documents through the slot scanner: every slot must have an id and
// a role, finite numbers and pages no longer than the document; the slot
// count can never exceed the group starts of the text.
#include "zra/widgets/svg_slot.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

size_t countOf(std::string_view text, std::string_view what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string_view::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    std::vector<char> bytes(reinterpret_cast<const char*>(data), reinterpret_cast<const char*>(data) + size);
    const std::string_view text(bytes.data(), bytes.size());
    std::vector<zra::SvgSlot> slots;
    double width = -1, height = -1;
    const bool ok = zra::parseSvgSlots(text, slots, width, height);
    if (!ok) {
        check(slots.empty() && width == 0 && height == 0);
        return 0;
    }
    check(std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0);
    check(slots.size() <= countOf(text, "<g"));
    for (const zra::SvgSlot& s : slots) {
        check(!s.id.empty() && !s.role.empty());
        check(std::isfinite(s.x) && std::isfinite(s.y) && std::isfinite(s.w) && std::isfinite(s.h));
        // Pages are raw values joined by spaces: never longer than the text.
        check(s.page.size() <= text.size() && s.id.size() < text.size() && s.role.size() < text.size());
        (void)zra::slotAttr(text, s.id.view(), "travel");
    }
    return 0;
}
