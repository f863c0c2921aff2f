/*
 * Puts a jackd server and a PipeWire session behind one LinkServer interface, and starts programs
 * and command-line tools with the environment that leads them to that server. make() picks the
 * implementation by Kind. Listing ports and removing links both go through runTool(), which calls
 * the virtual launch(), so the same code serves either server. The last two functions need no
 * server: they locate the link settings file and decode the saved links from it.
 */
#include "link_server.h"

#include "jack_server.h"
#include "zra/core/data_folders.h"
#include "zra/core/plugin_entry.h"
#include "zra/formats/standalone/link_settings.h"
#include "zra/formats/standalone/settings_files.h"

#include <fstream>
#include <iterator>

namespace orvane::e2e {

namespace {

class JackdLinkServer final : public LinkServer {
public:
    explicit JackdLinkServer(const std::string& folder) : LinkServer(Kind::Jackd, folder) {}
    bool start() override { return server.start(256); }
    void stop() override { server.stop(); }
    std::string log() const override { return "jackd " + server.name(); }
    std::unique_ptr<AppProcess> program(const std::string& home, std::vector<std::string> more) const override {
        more.push_back(env());
        return std::make_unique<AppProcess>(home, nullptr, more);
    }
    // False tells the caller that this kind cannot be held; the PipeWire one returns true after
    // passing the request on.
    bool hold(bool) const override { return false; }
    std::unique_ptr<AppProcess> launch(std::vector<std::string> args, const std::string& tag) const override {
        return std::make_unique<AppProcess>(std::move(args), std::vector<std::string>{env()},
                                            folder + "/" + tag + ".log");
    }

private:
    // libjack reads this variable when a client names no server, so programs and tools reach this
    // instance and not one called "default".
    std::string env() const { return "JACK_DEFAULT_SERVER=" + server.name(); }
    zrtest::JackServer server;
};

class PipeWireLinkServer final : public LinkServer {
public:
    explicit PipeWireLinkServer(const std::string& folder) : LinkServer(Kind::PipeWire, folder), session(folder) {}
    bool start() override { return session.start(); }
    void stop() override { session.stop(); }
    std::string log() const override { return session.log(); }
    // No jackd answers at the default server's socket path, whatever other
    // tests start.
    std::unique_ptr<AppProcess> program(const std::string& home, std::vector<std::string> more) const override {
        std::vector<std::string> env = session.env();
        env.push_back("JACK_DEFAULT_SERVER=" + zrtest::uniqueName("no-jackd"));
        env.insert(env.end(), more.begin(), more.end());
        // pw-jack starts the program with PipeWire's libjack, so its JACK calls go to PipeWire.
        return std::make_unique<AppProcess>(home, nullptr, env, std::vector<std::string>{"pw-jack"});
    }
    bool hold(bool held) const override {
        session.hold(held);
        return true;
    }
    std::unique_ptr<AppProcess> launch(std::vector<std::string> args, const std::string& tag) const override {
        return session.launch(std::move(args), tag);
    }

private:
    PipeWireSession session;
};

} // namespace

std::unique_ptr<LinkServer> LinkServer::make(Kind kind, const std::string& folder) {
    if (kind == Kind::Jackd) return std::make_unique<JackdLinkServer>(folder);
    return std::make_unique<PipeWireLinkServer>(folder);
}

// An empty string means nothing is missing, which is the answer for jackd in every case.
std::string LinkServer::missing(Kind kind) { return kind == Kind::PipeWire ? PipeWireSession::missing() : ""; }

// A tool that could not become a client of the server (jackd turns one
// down now and then while the machine is busy) is run again, a few times.
std::string LinkServer::runTool(std::vector<std::string> const& args, int& status) const {
    std::string said;
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The counter goes up on each attempt, so a retry gets a log tag of its own and its output
        // is not mixed with the refused one's.
        std::unique_ptr<AppProcess> tool = launch(args, "run-" + std::to_string(++runs));
        status = tool->waitExit(20);
        said = tool->log();
        bool const turnedDown = said.find("Cannot open client") != std::string::npos ||
                                said.find("Cannot create new client") != std::string::npos ||
                                said.find("Cannot connect to server") != std::string::npos;
        // Only a refused connection is retried. A tool that fails for another reason, such as a
        // link that does not exist, ends the loop on its first attempt; after five refusals the
        // last status and output stand.
        if (status == 0 || !turnedDown) break;
    }
    return said;
}

int LinkServer::run(std::vector<std::string> args) const {
    int status = -1;
    runTool(args, status);
    return status;
}

std::vector<ListedPort> LinkServer::ports() const {
    int status = -1;
    // The exit status is dropped here, so a failed listing shows only in what the parser makes of
    // the output.
    return listedPorts(runTool({"jack_lsp", "-c"}, status));
}

int LinkServer::undo(const std::string& from, const std::string& to) const {
    if (kind == Kind::PipeWire) return run({"pw-link", "-d", from, to});
    return run({"jack_disconnect", from, to});
}

std::string linkSettingsFile() {
    return std::string(zra::linkSettingsPath(zra::dataFolderName(zra::thisPlugin().descriptor())).view());
}

std::vector<zr::PortLink> savedLinksOf(const std::string& client) {
    const zra::PluginDescriptor& d = zra::thisPlugin().descriptor();
    std::ifstream in(linkSettingsFile(), std::ios::binary);
    // If the file cannot be opened, this yields an empty string and the decoder gets a size of
    // zero.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<zr::ClientLinks> clients;
    zra::decodeLinkBook(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), d.name, clients);
    return zr::linksOfClient(clients, client);
}

} // namespace orvane::e2e
