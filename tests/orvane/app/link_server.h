#pragma once

#include "app_process.h"
#include "pipewire_session.h"
#include "zradevice/port_link_memory.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane::e2e {

// A JACK server for the tests of the links the user makes with the
// program's ports: a jackd of the test's own (dummy driver) or a PipeWire
// of its own, reached the way a user's programs reach each.
class LinkServer {
public:
    enum class Kind { Jackd, PipeWire };
    static std::unique_ptr<LinkServer> make(Kind kind, const std::string& folder);
    // Empty when the server's programs are installed; otherwise what is missing.
    static std::string missing(Kind kind);

    virtual ~LinkServer() = default;
    // start() again after stop() brings the same server back.
    virtual bool start() = 0;
    virtual void stop() = 0;
    virtual std::string log() const = 0;
    // orvane-app on this server with its folders in `home`, `env` added.
    virtual std::unique_ptr<AppProcess> program(const std::string& home,
                                                std::vector<std::string> env = {}) const = 0;
    // A JACK program of the test's until it is stopped; its output in the
    // folder's `tag`.log.
    virtual std::unique_ptr<AppProcess> launch(std::vector<std::string> args, const std::string& tag) const = 0;

    // The server stops answering anyone, or goes on; false where the test
    // cannot hold it.
    virtual bool hold(bool held) const = 0;

    // A JACK program run to its end (bounded): its exit status, -1 when it
    // did not end in time.
    int run(std::vector<std::string> args) const;
    // Every port with its connections, through jack_lsp -c.
    std::vector<ListedPort> ports() const;
    // Undoes a link as a patchbay does on this server (pw-link -d on
    // PipeWire).
    int undo(const std::string& from, const std::string& to) const;

protected:
    std::string runTool(std::vector<std::string> const& args, int& status) const;
    explicit LinkServer(Kind kind, std::string folder) : kind(kind), folder(std::move(folder)) {}
    Kind kind;
    std::string folder;
    mutable int runs = 0;
};

// Where the program keeps "connections.zra" in the test's folders.
std::string linkSettingsFile();

// What "connections.zra" in the test's folders holds for the program's
// client `client`, read from the disk as it is now.
std::vector<zr::PortLink> savedLinksOf(const std::string& client);

} // namespace orvane::e2e
