/*
 * Drives the GTK peer with XTest input and learns the result only from its growing log. The latest
 * line of a kind is the current state, and each wait polls the log within a time limit.
 */
#include "gtk_entries.h"

#include "support/bounded_wait.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace orvane::e2e {

GtkEntries::GtkEntries(const std::string& folder, const std::vector<std::string>& env)
    : peer(std::make_unique<AppProcess>(std::vector<std::string>{GTK_TWO_ENTRIES}, env, folder + "/gtk.log")) {}

bool GtkEntries::waitShown() {
    return zrtest::within(std::chrono::seconds(60), [&] { return log().find("at 1 ") != std::string::npos; });
}

std::string GtkEntries::last(const std::string& kind, int entry) const {
    // The closing space keeps entry 1 apart from 10: "text 1 abc" gives "abc" for entry 1.
    const std::string prefix = kind + " " + std::to_string(entry) + " ";
    std::istringstream lines(log());
    std::string line, found;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0) found = line.substr(prefix.size());
    return found;
}

const char* GtkEntries::type(WindowProbe& probe, const std::vector<const char*>& keys) {
    const auto lines = [&] {
        const std::string text = log();
        return std::count(text.begin(), text.end(), '\n');
    };
    for (const char* key : keys) {
        // Counted before the press, so that a quick answer is not missed; any new line counts as
        // the answer.
        const auto before = lines();
        probe.pressKey(key);
        if (!zrtest::within(std::chrono::seconds(30), [&] { return lines() > before; })) return key;
    }
    return nullptr;
}

bool GtkEntries::click(WindowProbe& probe, int entry) {
    const std::string place = last("at", entry);
    int left = 0, top = 0, width = 0, height = 0;
    // With no "at" line yet the place is empty, and nothing is clicked.
    if (std::sscanf(place.c_str(), "%d %d %d %d", &left, &top, &width, &height) != 4) return false;
    probe.click(left + width / 2, top + height / 2);
    const std::string focused = "focus " + std::to_string(entry);
    // An entry whose focus line is already the last one passes at once.
    return zrtest::within(std::chrono::seconds(30), [&] { return lastFocus() == focused; });
}

std::string GtkEntries::lastFocus() const {
    std::istringstream lines(log());
    std::string line, found;
    while (std::getline(lines, line))
        if (line.rfind("focus ", 0) == 0) found = line;
    return found;
}

} // namespace orvane::e2e
