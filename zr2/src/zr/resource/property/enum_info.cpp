#include "zr/resource/property/enum_info.h"

#include "qk/string/string_builder.h"

namespace zr {

int EnumTable::indexFromValue(long long value) const {
    for (int i = 0; i < count; ++i) {
        if (entries[i].value == value) return i;
    }
    return -1;
}

int EnumTable::indexFromKeyword(std::string_view keyword) const {
    if (keyword.empty()) return -1;
    for (int i = 0; i < count; ++i) {
        if ((entries[i].flags & EnumInfoEntry::NotRead) == 0 && entries[i].keyword == keyword) return i;
    }
    return -1;
}

std::string_view EnumTable::keywordFromValue(long long value) const {
    int i = indexFromValue(value);
    return i >= 0 ? entries[i].keyword : std::string_view();
}

long long EnumTable::fromString(std::string_view text, long long fallback, bool& found) const {
    found = false;
    if (!isFlags) {
        int i = indexFromKeyword(text);
        if (i < 0) return fallback;
        found = true;
        return entries[i].value;
    }
    long long combined = 0;
    while (!text.empty()) {
        size_t space = text.find(' ');
        std::string_view word = text.substr(0, space);
        text = space == std::string_view::npos ? std::string_view() : text.substr(space + 1);
        int i = indexFromKeyword(word);
        if (i < 0) continue;
        combined |= entries[i].value;
        found = true;
    }
    return found ? combined : fallback;
}

void EnumTable::toString(long long value, qk::ImmutableString& out, std::string_view separator) const {
    if (!isFlags) {
        out.assignFromView(keywordFromValue(value));
        return;
    }
    qk::StringBuilder words;
    bool first = true;
    unsigned long long rest = (unsigned long long)value;
    auto pass = [&](auto admits) {
        for (int i = 0; i < count; ++i) {
            const EnumInfoEntry& e = entries[i];
            auto bits = (unsigned long long)e.value;
            if (!admits(e.flags) || bits == 0 || e.keyword.empty() || (bits & rest) != bits) continue;
            if (!first) words.append(separator);
            words.append(e.keyword);
            first = false;
            rest &= ~bits;
        }
    };
    constexpr uint64_t kFirst = EnumInfoEntry::WrittenFirst;
    constexpr uint64_t kSecond = EnumInfoEntry::WrittenSecond;
    constexpr uint64_t kNever = EnumInfoEntry::NeverWritten;
    pass([](uint64_t f) { return (f & kFirst) != 0; });
    pass([](uint64_t f) { return (f & kSecond) != 0 && (f & kFirst) == 0; });
    pass([](uint64_t f) { return (f & (kNever | kSecond | kFirst)) == 0; });
    out = first ? qk::ImmutableString() : words.build();
}

int EnumTable::visibleCount() const {
    int visible = 0;
    for (int i = 0; i < count; ++i) {
        if ((entries[i].flags & EnumInfoEntry::Hidden) == 0) ++visible;
    }
    return visible;
}

} // namespace zr
