/*
 * Thin layer over qk::unicode that sorts file names and splits off their extensions.
 */
#include "file_browser/file_name_order.h"

#include "qk/string/normal_form.h"

namespace zr {

namespace {

// Shared by comparison and key, so that both place "a1" and "a01" alike.
constexpr qk::unicode::ZeroPadding kPadding = qk::unicode::ZeroPadding::ShorterFirst;

} // namespace

int compareFileNamesNatural(std::string_view a, std::string_view b) {
    return qk::unicode::compareFoldedNatural(a, b, kPadding);
}

std::string fileNameOrderKey(std::string_view name) {
    return qk::unicode::naturalFoldedKey(name, kPadding);
}

std::string_view fileNameExtension(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return {};
    return name.substr(dot);
}

} // namespace zr
