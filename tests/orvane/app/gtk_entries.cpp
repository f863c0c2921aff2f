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
    const std::string prefix = kind + " " + std::to_string(entry) + " ";
    std::istringstream lines(log());
    std::string line, found;
    while (std::getline(lines, line))
        if (line.rfind(prefix, 0) == 0) found = line.substr(prefix.size());
    return found;
}

void GtkEntries::type(WindowProbe& probe, const std::vector<const char*>& keys) {
    const auto lines = [&] {
        const std::string text = log();
        return std::count(text.begin(), text.end(), '\n');
    };
    for (const char* key : keys) {
        const auto before = lines();
        probe.pressKey(key);
        zrtest::within(std::chrono::seconds(30), [&] { return lines() > before; });
    }
}

void GtkEntries::centre(int entry, int& x, int& y) const {
    const std::string place = last("at", entry);
    int left = 0, top = 0, width = 0, height = 0;
    std::sscanf(place.c_str(), "%d %d %d %d", &left, &top, &width, &height);
    x = left + width / 2;
    y = top + height / 2;
}

} // namespace orvane::e2e
