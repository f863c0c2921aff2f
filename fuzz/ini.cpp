// The resource editor's settings file on arbitrary text: writing one key
// changes that key and nothing else that the reader sees, and the new value
// reads back.
#include "resource_editor/inicpp.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

using inicpp::IniManager;

// Every key of `a` but the written one has the same value in `b`, and `b`
// has no key `a` lacks but the written one.
void checkOthersKept(const inicpp::ini& a, const inicpp::ini& b, const std::string& sec, const std::string& key) {
    for (const auto& [name, s] : a.sections) {
        for (const auto& [k, node] : s.values) {
            if (name == sec && k == key) continue;
            const inicpp::section* other = b.find(name);
            check(other != nullptr);
            const inicpp::ValueNode* found = other->find(k);
            check(found != nullptr && found->value == node.value);
        }
    }
    for (const auto& [name, s] : b.sections) {
        for (const auto& [k, node] : s.values) {
            if (name == sec && k == key) continue;
            const inicpp::section* other = a.find(name);
            check(other != nullptr && other->find(k) != nullptr);
        }
    }
}

size_t lineCount(std::string_view text) {
    size_t lines = 0;
    for (char c : text) lines += c == '\n' ? 1 : 0;
    return lines + (!text.empty() && text.back() != '\n' ? 1 : 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const uint8_t choice = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    inicpp::ini before;
    IniManager::parseText(text, before);

    // An existing section and key picked by the first byte, or new ones.
    std::string sec = "recent";
    std::string key = "file01";
    if (!before.sections.empty() && (choice & 1) != 0) {
        auto it = before.sections.begin();
        std::advance(it, (choice >> 1) % before.sections.size());
        sec = it->first;
        if (!it->second.values.empty() && (choice & 0x80) != 0) key = it->second.values.begin()->first;
    }
    const std::string value = "v" + std::to_string(choice);
    std::string out;
    if (!IniManager::rewriteText(text, before, sec, key, value, {}, out)) return 0;
    check(lineCount(out) >= lineCount(text)); // a written key replaces at most its own line
    inicpp::ini after;
    IniManager::parseText(out, after);
    checkOthersKept(before, after, sec, key);
    const bool reachable = before.isSectionExists(sec) || sec.empty() || sec.find_first_of("[]=") == std::string::npos;
    if (reachable) {
        const inicpp::section* written = after.find(sec);
        check(written != nullptr);
        const inicpp::ValueNode* node = written->find(key);
        check(node != nullptr && node->value == value);
    }
    return 0;
}
