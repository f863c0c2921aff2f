#pragma once

#include "app_process.h"
#include "window_probe.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane::e2e {

// The GTK 3 peer of the text tests: a window of two entries, its lines
// read back from its output (see peers/gtk_two_entries.c).
class GtkEntries {
public:
    GtkEntries(const std::string& folder, const std::vector<std::string>& env);
    // Waits (bounded) until the window is shown and tells where its entries are.
    bool waitShown();
    // The entry's last text and composition as the peer told them.
    std::string text(int entry) const { return last("text", entry); }
    std::string preedit(int entry) const { return last("preedit", entry); }
    // XTest: a click on the entry; whether it then took the keys.
    bool click(WindowProbe& probe, int entry);
    bool isRunning() const { return peer && peer->isRunning(); }
    // XTest: each key pressed once the peer told of the one before. Typed
    // faster, GTK's XIM module and ibus's XIM server can wait for each
    // other's answers for ever.
    // The first key the peer told nothing of, or null.
    const char* type(WindowProbe& probe, const std::vector<const char*>& keys);
    std::string log() const { return peer ? peer->log() : std::string(); }

private:
    std::string last(const std::string& kind, int entry) const;
    std::string lastFocus() const;

    std::unique_ptr<AppProcess> peer;
};

} // namespace orvane::e2e
