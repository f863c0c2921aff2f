// Feeds arbitrary bytes as typed text to the int and double number edits,
// with and without bounds and an empty value, and to the hex colour field:
// the value must stay as it was or become a finite number inside the clamp,
// and the hex field must keep its colour or take one that formats back to
// the same colour.
#include "zr/controls/value/zr_hex_color_edit_field.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/runtime/context.h"
#include "zr/runtime/zr_system.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

zr::Context* setUp() {
    zr::Context* context = zr::ZRSystem::createContext(nullptr);
    if (context == nullptr) std::abort();
    zr::ZRSystem::setCurrentContext(context);
    return context;
}

template <class Edit, typename V> void checkEdit(Edit& edit, std::string_view text, bool clamped, bool empty) {
    using Clamp = zr::NumberEditClampT<V>;
    edit.setClamp(clamped ? Clamp{V(-50), V(1000)} : Clamp{});
    edit.setEmptyValue(empty ? std::optional<V>(V(-1)) : std::nullopt);
    edit.setValueT(V(7));
    const V before = edit.getValueT();
    edit.setReadOnly(false);
    edit.setText(qk::ImmutableString(text));
    const bool parsed = edit.updateValueFromText();
    const V after = edit.getValueT();
    if (!parsed && after != before) std::abort();
    if constexpr (std::is_floating_point_v<V>) {
        if (!std::isfinite(after)) std::abort();
    }
    const bool isEmptyValue = empty && after == V(-1);
    if (clamped && !isEmptyValue && (after < V(-50) || after > V(1000))) std::abort();
    edit.commitText(true);
    if (edit.getValueT() != after) std::abort();
    if (edit.getText().size() > 31) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static zr::Context* context = setUp();
    (void)context;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const uint8_t mode = size > 0 ? data[0] : 0;
    {
        zr::ZRNumberEditInt edit;
        checkEdit<zr::ZRNumberEditInt, int>(edit, text, mode & 1, mode & 2);
    }
    {
        zr::ZRNumberEditFloat edit;
        edit.setDigits(int(mode % 8) - 1);
        checkEdit<zr::ZRNumberEditFloat, double>(edit, text, mode & 1, mode & 2);
    }
    zr::ZRHexColorEditField hex;
    hex.setShowAlpha(mode & 4);
    hex.setColor(qk::Color(1, 2, 3, 255));
    hex.setText(qk::ImmutableString(text));
    const bool parsed = hex.updateColorFromText();
    if (!parsed && hex.getColor() != qk::Color(1, 2, 3, 255)) std::abort();
    if (!hex.getShowAlpha() && hex.getColor().a() != 255) std::abort();
    hex.commitText(true);
    const qk::Color kept = hex.getColor();
    hex.commitText(true);
    if (hex.getColor() != kept) std::abort();
    return 0;
}
