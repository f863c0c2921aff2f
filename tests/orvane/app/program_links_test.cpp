#include "app_process.h"
#include "jack_server.h"
#include "link_server.h"
#include "program_ports.h"
#include "x_server.h"
#include "zra/core/plugin_entry.h"
#include "zra/formats/standalone/link_settings.h"
#include "zradevice/port_link_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// The links a user makes with orvane-app's ports, on a real jackd and on
// PipeWire's JACK alike: other programs that stop their engine and run it
// again (or close and open again), sources that come and go, two copies of
// the program on one settings folder. The other programs are the test's
// own JACK client (zrtest_jack_peer), told by signals when to stop or run.

namespace orvane::e2e {
namespace {

using Clock = std::chrono::steady_clock;
using Kind = LinkServer::Kind;

// A link by the full names of its two ends, the way jack_connect takes it.
using Link = std::pair<std::string, std::string>;

// The program's own windows (an undo is told from a program going within
// them; a port that comes is joined after its own program had its turn):
// waiting past them lets the program decide before the test goes on.
void pastTheProgramsWindows() { std::this_thread::sleep_for(std::chrono::milliseconds(2 * zr::PortLinkMemory::kSettleMs)); }

template <typename F> bool within(int seconds, F&& done) {
    const auto until = Clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (Clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

// The test's JACK client: "out" (MIDI) or "in_1" and "in_2" (audio) on a
// client of its name, whose engine stops and runs when told.
class PeerProgram {
public:
    // `pace` ("100-300"): each of the churn's opens and closes lasts that
    // many milliseconds.
    PeerProgram(const LinkServer& server, const std::string& name, bool audio, int churn = 0, const char* pace = nullptr)
        : name(name) {
        std::vector<std::string> args{ZRTEST_JACK_PEER, name, audio ? "audio-in" : "midi-out"};
        if (churn > 0) args.push_back(std::to_string(churn));
        if (churn > 0 && pace != nullptr) args.push_back(pace);
        process = server.launch(args, name + "-" + std::to_string(++launches));
        up = process->waitForOutput("ready 1\n", 120);
    }
    ~PeerProgram() { process->stop(); }
    bool ok() const { return up; }
    std::string port(const char* shortName) const { return name + ":" + shortName; }
    std::string log() const { return process->log(); }

    bool stopEngine() { return tell(SIGUSR1, "stopped", ++stops); }
    bool runEngine() { return tell(SIGUSR2, "running", ++runs); }
    bool closeClient() { return tell(SIGHUP, "closed", ++closes); }

private:
    bool tell(int signal, const char* said, int count) {
        ::kill(process->processId(), signal);
        return process->waitForOutput(std::string(said) + " " + std::to_string(count) + "\n", 20);
    }

    static inline int launches = 0;
    std::string name;
    std::unique_ptr<AppProcess> process;
    bool up = false;
    int stops = 0, runs = 0, closes = 0;
};

class ProgramLinks : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        const std::string absent = LinkServer::missing(GetParam());
        if (!absent.empty()) GTEST_SKIP() << "PipeWire is not installed (missing: " << absent << ")";
        ASSERT_TRUE(detached::test::XServer::shared().isRunning()) << "Xvfb did not start";
        ASSERT_FALSE(home.path().empty());
        // Programs that other runs left behind look for the test servers'
        // names; this one is out of their sight.
        if (GetParam() == Kind::Jackd && !zrtest::ownShm())
            GTEST_SKIP() << "needs a process of its own, as CTest runs it, and root";
        server = LinkServer::make(GetParam(), home.path());
        ASSERT_TRUE(server->start()) << server->log();
    }
    void TearDown() override {
        for (auto& copy : copies) {
            if (copy) {
                EXPECT_EQ(copy->stop(), 0) << copy->log();
            }
        }
    }

    // A copy of the program, up once its client's ports are there and its
    // outputs feed the sound card (its remembered links are made by then):
    // the name of its client. Another program's copy that some earlier
    // run left behind may join the test's server as well.
    std::string startCopy(size_t copy) {
        if (copies.size() <= copy) copies.resize(copy + 1);
        std::vector<std::string> const before = copyClients();
        copies[copy] = server->program(home.path(), programEnv);
        std::string name;
        EXPECT_TRUE(within(30, [&] {
            for (const std::string& c : copyClients())
                if (std::find(before.begin(), before.end(), c) == before.end() && linked(c + ":out_2", card(2)))
                    name = c;
            return !name.empty();
        })) << "the copy comes up\n" << copies[copy]->log();
        return name;
    }
    AppProcess& app(size_t copy) { return *copies.at(copy); }
    void endCopy(size_t copy) {
        EXPECT_EQ(copies[copy]->stop(), 0) << copies[copy]->log();
        copies[copy].reset();
    }
    // The clients with the program's MIDI input.
    std::vector<std::string> copyClients() const {
        std::vector<std::string> found;
        for (const ListedPort& p : server->ports())
            if (p.name.size() > 8 && p.name.compare(p.name.size() - 8, 8, ":midi_in") == 0)
                found.push_back(p.name.substr(0, p.name.size() - 8));
        return found;
    }
    std::string card(int channel) const {
        if (GetParam() == Kind::Jackd) return "system:playback_" + std::to_string(channel);
        return std::string(PipeWireSession::kSink) + (channel == 1 ? ":playback_FL" : ":playback_FR");
    }

    bool hasPort(const std::string& port) const {
        const std::vector<ListedPort> ports = server->ports();
        return std::any_of(ports.begin(), ports.end(), [&](const ListedPort& p) { return p.name == port; });
    }
    std::vector<std::string> linksOf(const std::string& port) const {
        for (const ListedPort& p : server->ports())
            if (p.name == port) {
                std::vector<std::string> found = p.connections;
                std::sort(found.begin(), found.end());
                return found;
            }
        return {};
    }
    bool linked(const std::string& port, const std::string& peer) const {
        const std::vector<std::string> links = linksOf(port);
        return std::find(links.begin(), links.end(), peer) != links.end();
    }
    bool linked(const Link& link) const { return linked(link.first, link.second); }

    std::vector<zr::PortLink> saved(const std::string& client) const { return savedLinksOf(client); }
    // The file holds the link of `ours` (a full name of the client's) with `peer`.
    bool fileHolds(const std::string& ours, const std::string& peer) const {
        const size_t colon = ours.find(':');
        for (const zr::PortLink& link : saved(ours.substr(0, colon)))
            if (link.port == ours.substr(colon + 1) && !link.peer.empty() && link.peer[0] == peer) return true;
        return false;
    }
    // `ours` names the end of the program's.
    bool fileHolds(const Link& link, bool oursFirst) const {
        return oursFirst ? fileHolds(link.first, link.second) : fileHolds(link.second, link.first);
    }
    bool fileLeavesEmpty(const std::string& ours) const {
        const size_t colon = ours.find(':');
        const std::vector<zr::PortLink> links = saved(ours.substr(0, colon));
        return std::find(links.begin(), links.end(), zr::PortLink{ours.substr(colon + 1), {}}) != links.end();
    }

    // The peer's engine stops (the server takes its links), and after the
    // program's windows runs again, or closes and opens again. PipeWire
    // lists a link made to a stopped port as there while it waits.
    void stopAndRun(PeerProgram& peer, bool closes) {
        ASSERT_TRUE(peer.stopEngine()) << peer.log();
        pastTheProgramsWindows();
        if (closes) {
            ASSERT_TRUE(peer.closeClient()) << peer.log();
        }
        ASSERT_TRUE(peer.runEngine()) << peer.log();
    }

    ScratchFolder home{"program-links"};
    std::unique_ptr<LinkServer> server;
    std::vector<std::unique_ptr<AppProcess>> copies;
    std::vector<std::string> programEnv; // added to each copy's
};

// A DAW restarts its engine (jack_deactivate, then jack_activate), or stops
// it and closes a second later and starts again: the links the user made
// with it come back each time and stay in the file. Beside it, the
// ordinary case: a link the user undoes while both run stays undone
// through the same.
TEST_P(ProgramLinks, ALinkWhoseProgramStopsItsEngineIsMadeAgainWhenItRunsAgain) {
    // Each case's program has a name of its own: the program makes the
    // links it keeps from a case to a new program of that name as it comes,
    // before the user could.
    struct Case {
        const char* what;
        bool audio;
        bool closes;
        const char* peer;
    };
    const Case cases[] = {
        {"MIDI, the engine runs again", false, false, "kbd"},
        {"MIDI, the client closes and opens again", false, true, "keys"},
        {"audio, the engine runs again", true, false, "rec"},
        {"audio, the client closes and opens again", true, true, "tape"},
    };
    // The first source, joined by the program: the user's keyboard is not
    // the input's only link.
    PeerProgram seq(*server, "seq", false);
    ASSERT_TRUE(seq.ok()) << seq.log();
    const std::string ours = startCopy(0);
    ASSERT_TRUE(within(20, [&] { return linksOf(ours + ":midi_in") == std::vector<std::string>{seq.port("out")}; }))
        << "the first source\n" << app(0).log();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PeerProgram peer(*server, c.peer, c.audio);
        ASSERT_TRUE(peer.ok()) << peer.log();
        const std::vector<Link> links =
            c.audio ? std::vector<Link>{{ours + ":out_1", peer.port("in_1")}, {ours + ":out_2", peer.port("in_2")}}
                    : std::vector<Link>{{peer.port("out"), ours + ":midi_in"}};
        auto saved = [&](const Link& l) { return fileHolds(l, c.audio); };
        for (const Link& l : links)
            ASSERT_EQ(server->run({"jack_connect", l.first, l.second}), 0) << l.first << " " << l.second << "\n"
                                                                           << app(0).log();
        ASSERT_TRUE(within(20, [&] { return std::all_of(links.begin(), links.end(), saved); })) << app(0).log();

        stopAndRun(peer, c.closes);
        EXPECT_TRUE(within(20, [&] { return std::all_of(links.begin(), links.end(), [&](const Link& l) { return linked(l); }); }))
            << "made again once its engine runs\n" << app(0).log();
        for (const Link& l : links) EXPECT_TRUE(saved(l)) << l.first << " " << l.second << "\n" << app(0).log();

        ASSERT_EQ(server->undo(links[0].first, links[0].second), 0);
        ASSERT_TRUE(within(20, [&] { return !saved(links[0]); })) << "the user's undo counts\n" << app(0).log();
        EXPECT_FALSE(linked(links[0]));
        stopAndRun(peer, c.closes);
        if (c.audio) {
            EXPECT_TRUE(within(20, [&] { return linked(links[1]); })) << "the link the user kept";
        } else {
            pastTheProgramsWindows();
        }
        EXPECT_FALSE(linked(links[0])) << "the link the user undid";
        EXPECT_FALSE(saved(links[0]));
    }
    EXPECT_TRUE(linksOf(ours + ":midi_in") == std::vector<std::string>{seq.port("out")});
}

// With nothing remembered the input takes the first source: again when
// that source's engine runs again, the next source when it goes, and none
// once the user unjoined the input's last one, at the next start too,
// until the user joins one.
TEST_P(ProgramLinks, TheFirstSourceFollowsTheSourcesUntilTheUserLeavesTheInputEmpty) {
    auto seq = std::make_unique<PeerProgram>(*server, "seq", false);
    ASSERT_TRUE(seq->ok()) << seq->log();
    const std::string ours = startCopy(0);
    const std::string input = ours + ":midi_in";
    AppProcess& app = this->app(0);
    auto joinedTo = [&](std::vector<std::string> sources) {
        return within(20, [&] { return linksOf(input) == sources; });
    };
    ASSERT_TRUE(joinedTo({"seq:out"}));
    stopAndRun(*seq, false);
    EXPECT_TRUE(joinedTo({"seq:out"})) << "a stopped engine is no undo of the user's\n" << app.log();

    PeerProgram kbd(*server, "kbd", false);
    ASSERT_TRUE(kbd.ok());
    seq.reset();
    EXPECT_TRUE(joinedTo({"kbd:out"})) << "the next source once the first went\n" << app.log();
    seq = std::make_unique<PeerProgram>(*server, "seq", false);
    ASSERT_TRUE(seq->ok());
    pastTheProgramsWindows();
    EXPECT_EQ(linksOf(input), std::vector<std::string>{"kbd:out"}) << "the input is taken";

    ASSERT_EQ(server->undo("kbd:out", input), 0);
    ASSERT_TRUE(within(20, [&] { return fileLeavesEmpty(input); })) << "the user left the input empty\n" << app.log();
    seq.reset();
    seq = std::make_unique<PeerProgram>(*server, "seq", false);
    ASSERT_TRUE(seq->ok());
    pastTheProgramsWindows();
    EXPECT_TRUE(linksOf(input).empty());
    endCopy(0);
    ASSERT_EQ(startCopy(0), ours);
    pastTheProgramsWindows();
    EXPECT_TRUE(linksOf(input).empty()) << "nor at the next start";

    ASSERT_EQ(server->run({"jack_connect", "seq:out", input}), 0);
    ASSERT_TRUE(within(20, [&] { return fileHolds(input, "seq:out") && !fileLeavesEmpty(input); }));
    endCopy(0);
    ASSERT_EQ(startCopy(0), ours);
    EXPECT_TRUE(joinedTo({"seq:out"})) << "the source the user joined";
}

// The first source, joined by the program, stops its engine and runs it
// again 0.2 s later, three times: each time the input is joined to it
// again, and the first-source rule stays on, so the next source is joined
// once this one goes. On PipeWire, what PipeWire says of the link tells
// the stop from an undo, however busy the machine.
TEST_P(ProgramLinks, AFirstSourceThatStopsItsEngineBrieflyStaysJoined) {
    auto seq = std::make_unique<PeerProgram>(*server, "seq", false);
    ASSERT_TRUE(seq->ok()) << seq->log();
    const std::string input = startCopy(0) + ":midi_in";
    auto joinedTo = [&](const std::string& source) {
        return within(20, [&] { return linksOf(input) == std::vector<std::string>{source}; });
    };
    ASSERT_TRUE(joinedTo("seq:out")) << app(0).log();
    for (int take = 1; take <= 3; ++take) {
        SCOPED_TRACE("stop " + std::to_string(take));
        ASSERT_TRUE(seq->stopEngine()) << seq->log();
        std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the other program's own pause
        ASSERT_TRUE(seq->runEngine()) << seq->log();
        EXPECT_TRUE(joinedTo("seq:out")) << app(0).log();
        pastTheProgramsWindows();
        EXPECT_EQ(linksOf(input), std::vector<std::string>{"seq:out"}) << app(0).log();
        EXPECT_FALSE(fileLeavesEmpty(input));
    }
    PeerProgram kbd(*server, "kbd", false);
    ASSERT_TRUE(kbd.ok()) << kbd.log();
    seq.reset();
    EXPECT_TRUE(joinedTo("kbd:out")) << "the first-source rule is on\n" << app(0).log();
}

// A source whose client opened and closed many times in a row before it
// stayed: the program joined it, the user undoes that link and makes it
// again; the user's link is remembered. PipeWire's libjack reports the
// errors of binding ports that went at once as a shutdown of the client,
// which the server goes on running: the program keeps its client and name.
TEST_P(ProgramLinks, ASourceThatCameAndWentQuicklyIsRememberedOnceTheUserLinksIt) {
    const std::string input = startCopy(0) + ":midi_in";
    AppProcess& app = this->app(0);
    PeerProgram churn(*server, "churn", false, GetParam() == Kind::PipeWire ? 400 : 40);
    ASSERT_TRUE(churn.ok()) << churn.log();
    ASSERT_TRUE(within(20, [&] { return linksOf(input) == std::vector<std::string>{"churn:out"}; })) << app.log();
    ASSERT_EQ(server->undo("churn:out", input), 0);
    ASSERT_TRUE(within(20, [&] { return linksOf(input).empty(); })) << app.log();
    pastTheProgramsWindows();
    ASSERT_EQ(server->run({"jack_connect", "churn:out", input}), 0);
    EXPECT_TRUE(within(20, [&] { return fileHolds(input, "churn:out"); })) << "the user's own link\n" << app.log();
    EXPECT_EQ(app.log().find("another client is called"), std::string::npos) << "the name was kept\n" << app.log();
    EXPECT_TRUE(app.isRunning()) << app.log();
}

// A source that flickers (comes and goes every 100 to 300 ms for 10 s)
// and then stays: the program joins it; the user undoes that, links it by
// hand and undoes that too. The user's choice of no source is kept, in
// the file and at the next start; so is the user's undo of the program's
// link alone, where the user leaves it at that.
TEST_P(ProgramLinks, AfterASourceFlickeredTheUsersChoiceOfNoSourceIsKept) {
    const std::string input = startCopy(0) + ":midi_in";
    const std::string self = input.substr(0, input.find(':'));
    {
        PeerProgram flicker(*server, "flicker", false, 25, "100-300");
        ASSERT_TRUE(flicker.ok()) << flicker.log();
        ASSERT_TRUE(within(20, [&] { return linksOf(input) == std::vector<std::string>{"flicker:out"}; })) << app(0).log();
        ASSERT_EQ(server->undo("flicker:out", input), 0);
        ASSERT_TRUE(within(20, [&] { return linksOf(input).empty(); })) << app(0).log();
        pastTheProgramsWindows();
        ASSERT_EQ(server->run({"jack_connect", "flicker:out", input}), 0);
        ASSERT_TRUE(within(20, [&] { return fileHolds(input, "flicker:out"); })) << "the user's own link\n" << app(0).log();
        ASSERT_EQ(server->undo("flicker:out", input), 0);
        EXPECT_TRUE(within(20, [&] { return fileLeavesEmpty(input); })) << "the user left the input empty\n" << app(0).log();
        pastTheProgramsWindows();
        EXPECT_TRUE(linksOf(input).empty()) << app(0).log();
        EXPECT_TRUE(fileLeavesEmpty(input));
        endCopy(0);
        ASSERT_EQ(startCopy(0), self);
        pastTheProgramsWindows();
        EXPECT_TRUE(linksOf(input).empty()) << "nor at the next start\n" << app(0).log();
        endCopy(0);
    }
    std::filesystem::remove(linkSettingsFile());
    ASSERT_EQ(startCopy(0), self);
    PeerProgram flicker(*server, "flicker", false, 25, "100-300");
    ASSERT_TRUE(flicker.ok()) << flicker.log();
    ASSERT_TRUE(within(20, [&] { return linksOf(input) == std::vector<std::string>{"flicker:out"}; })) << app(0).log();
    ASSERT_EQ(server->undo("flicker:out", input), 0);
    ASSERT_TRUE(within(20, [&] { return linksOf(input).empty(); })) << app(0).log();
    EXPECT_TRUE(within(20, [&] { return fileLeavesEmpty(input); })) << "the user's undo of the program's link\n" << app(0).log();
    pastTheProgramsWindows();
    EXPECT_TRUE(linksOf(input).empty()) << app(0).log();
}

// Two copies on one settings folder: the second runs under a numbered name
// ("KQ-Orvane-01"), joins none of the first's links, and each keeps, saves
// and undoes only its own, whichever ends last.
TEST_P(ProgramLinks, TwoCopiesKeepTheirOwnLinks) {
    PeerProgram rec(*server, "rec", true);
    ASSERT_TRUE(rec.ok());
    const std::string first = startCopy(0);
    ASSERT_EQ(server->run({"jack_connect", first + ":out_1", "rec:in_1"}), 0);
    ASSERT_TRUE(within(20, [&] { return fileHolds(first + ":out_1", "rec:in_1"); })) << app(0).log();

    const std::string second = startCopy(1);
    ASSERT_NE(second, first);
    EXPECT_NE(app(1).log().find("this copy is \"" + second + "\""), std::string::npos) << app(1).log();
    ASSERT_EQ(server->run({"jack_connect", second + ":out_2", "rec:in_2"}), 0);
    ASSERT_TRUE(within(20, [&] { return fileHolds(second + ":out_2", "rec:in_2"); })) << app(1).log();
    EXPECT_FALSE(linked(second + ":out_1", "rec:in_1")) << "none of the first copy's links";
    EXPECT_TRUE(fileHolds(first + ":out_1", "rec:in_1"));
    EXPECT_FALSE(fileHolds(second + ":out_1", "rec:in_1"));

    ASSERT_EQ(server->undo(second + ":out_2", "rec:in_2"), 0);
    ASSERT_TRUE(within(20, [&] { return !fileHolds(second + ":out_2", "rec:in_2"); })) << app(1).log();
    ASSERT_EQ(server->run({"jack_connect", first + ":out_2", "rec:in_2"}), 0);
    ASSERT_TRUE(within(20, [&] { return fileHolds(first + ":out_2", "rec:in_2"); }));
    endCopy(0);
    ASSERT_EQ(server->run({"jack_connect", second + ":out_1", card(2)}), 0);
    ASSERT_TRUE(within(20, [&] { return fileHolds(second + ":out_1", card(2)); }));
    endCopy(1);
    EXPECT_TRUE(fileHolds(first + ":out_1", "rec:in_1")) << "the copy that ended last kept the other's";
    EXPECT_TRUE(fileHolds(first + ":out_2", "rec:in_2"));
    EXPECT_FALSE(fileHolds(second + ":out_2", "rec:in_2"));

    ASSERT_EQ(startCopy(0), first);
    EXPECT_TRUE(within(20, [&] { return linked(first + ":out_1", "rec:in_1") && linked(first + ":out_2", "rec:in_2"); }));
    EXPECT_FALSE(linked(first + ":out_1", card(2))) << "nor the second's";
}

// A connections.zra this version cannot read (a later version's, one cut
// short) is set aside beside itself, whole, and the program says where;
// it goes on with its own links and saves them in a new file, never over
// that one. The same file at a later start is kept once. One it reads is
// rewritten with nothing of it lost.
TEST_P(ProgramLinks, ASettingsFileThisVersionCannotReadIsSetAsideNotWrittenOver) {
    using Bytes = std::vector<unsigned char>;
    useHomeFolders(home.path());
    const std::string file = linkSettingsFile();
    const std::string self = zra::thisPlugin().descriptor().name;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    auto write = [&](const Bytes& bytes) {
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    PeerProgram rec(*server, "rec", true);
    ASSERT_TRUE(rec.ok()) << rec.log();
    const std::vector<zr::ClientLinks> book{{self, {{"out_1", {"rec:in_1"}}}},
                                            {self + "-07", {{"out_2", {"elsewhere:in_2"}}}}};
    const Bytes whole = zra::encodeLinkBook(book);
    Bytes later = whole;
    later[4] = 3;
    const Bytes cut(whole.begin(), whole.end() - 4);
    struct Case {
        const char* what;
        const Bytes& bytes;
        const char* aside;
        const char* said;
    };
    // The later version writes its file again before the next start: the
    // copy set aside before stands for it.
    const Case cases[] = {{"a later version", later, ".unreadable", "set aside as "},
                          {"a record cut short", cut, ".unreadable2", "set aside as "},
                          {"the later version's file again", later, ".unreadable", "the same file was set aside before, as "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        write(c.bytes);
        const std::string ours = startCopy(0);
        ASSERT_EQ(ours, self);
        const std::string aside = file + c.aside;
        EXPECT_TRUE(within(20, [&] { return app(0).log().find(c.said + aside) != std::string::npos; }))
            << app(0).log();
        ASSERT_EQ(server->run({"jack_connect", ours + ":out_2", "rec:in_2"}), 0);
        ASSERT_TRUE(within(20, [&] { return fileHolds(ours + ":out_2", "rec:in_2"); })) << app(0).log();
        EXPECT_FALSE(linked(ours + ":out_1", "rec:in_1")) << "nothing of the unreadable file is made";
        EXPECT_EQ(saved(ours).size(), 1u);
        EXPECT_TRUE(saved(self + "-07").empty());
        EXPECT_EQ(read(aside), c.bytes) << "set aside whole";
        endCopy(0);
        std::filesystem::remove(file);
    }
    EXPECT_EQ(read(file + ".unreadable"), later) << "the first one set aside is kept";

    write(whole);
    const std::string ours = startCopy(0);
    EXPECT_TRUE(within(20, [&] { return linked(ours + ":out_1", "rec:in_1"); })) << app(0).log();
    ASSERT_EQ(server->run({"jack_connect", ours + ":out_2", "rec:in_2"}), 0);
    ASSERT_TRUE(within(20, [&] { return fileHolds(ours + ":out_2", "rec:in_2"); })) << app(0).log();
    EXPECT_TRUE(fileHolds(ours + ":out_1", "rec:in_1"));
    EXPECT_EQ(saved(self + "-07"), book[1].links) << "another copy's links are kept as they were";
    EXPECT_FALSE(std::filesystem::exists(file + ".unreadable3"));
    EXPECT_EQ(app(0).log().find("set aside"), std::string::npos) << app(0).log();
}

// Three copies, each copy's out_1 linked by the user to a recorder of its
// own; the server stops (the recorders with it) and starts again once
// each copy found it gone, the first copy kept from running meanwhile.
// Each copy comes back under the name it had, its link with it, and goes
// on saving its links.
TEST_P(ProgramLinks, CopiesComeBackUnderTheirOwnNamesWithTheirOwnLinksAfterTheServerRestarts) {
    constexpr size_t kCopies = 3;
    std::vector<std::string> names;
    for (size_t i = 0; i < kCopies; ++i) names.push_back(startCopy(i));
    ASSERT_EQ(std::set<std::string>(names.begin(), names.end()).size(), kCopies);
    auto recorder = [](size_t i) { return "rec" + std::to_string(i); };
    auto startRecorders = [&] {
        std::vector<std::unique_ptr<PeerProgram>> recs;
        for (size_t i = 0; i < kCopies; ++i) {
            recs.push_back(std::make_unique<PeerProgram>(*server, recorder(i), true));
            EXPECT_TRUE(recs.back()->ok()) << recs.back()->log();
        }
        return recs;
    };
    std::vector<std::unique_ptr<PeerProgram>> recs = startRecorders();
    for (size_t i = 0; i < kCopies; ++i) {
        ASSERT_EQ(server->run({"jack_connect", names[i] + ":out_1", recorder(i) + ":in_1"}), 0);
        ASSERT_TRUE(within(20, [&] { return fileHolds(names[i] + ":out_1", recorder(i) + ":in_1"); })) << app(i).log();
    }

    // Each copy finds no server once while it is down; the first copy is
    // slow to come back (a busy machine), so the others ask first.
    auto noServerSaid = [&](size_t i) {
        size_t count = 0;
        const std::string log = app(i).log(), said = "JACK: no server is running";
        for (size_t at = log.find(said); at != std::string::npos; at = log.find(said, at + 1)) ++count;
        return count;
    };
    std::vector<size_t> before;
    for (size_t i = 0; i < kCopies; ++i) before.push_back(noServerSaid(i));
    recs.clear();
    server->stop();
    for (size_t i = 0; i < kCopies; ++i)
        ASSERT_TRUE(within(30, [&] { return noServerSaid(i) > before[i]; })) << app(i).log();
    ::kill(app(0).processId(), SIGSTOP);
    ASSERT_TRUE(server->start()) << server->log();
    const bool othersBack = within(30, [&] { return copyClients().size() == kCopies - 1; });
    ::kill(app(0).processId(), SIGCONT);
    ASSERT_TRUE(othersBack) << app(1).log() << app(2).log();
    recs = startRecorders();
    for (size_t i = 0; i < kCopies; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_TRUE(within(30, [&] { return linked(names[i] + ":out_1", recorder(i) + ":in_1"); }))
            << "its own link, under its own name\n" << app(i).log();
    }
    for (size_t i = 0; i < kCopies; ++i) {
        SCOPED_TRACE(names[i]);
        for (size_t other = 0; other < kCopies; ++other)
            if (other != i) {
                EXPECT_FALSE(linked(names[i] + ":out_1", recorder(other) + ":in_1"));
            }
        EXPECT_EQ(app(i).log().find("are not remembered"), std::string::npos) << app(i).log();
        ASSERT_EQ(server->run({"jack_connect", names[i] + ":out_2", recorder(i) + ":in_2"}), 0);
        EXPECT_TRUE(within(20, [&] { return fileHolds(names[i] + ":out_2", recorder(i) + ":in_2"); }))
            << "its links are saved as before\n" << app(i).log();
        EXPECT_TRUE(fileHolds(names[i] + ":out_1", recorder(i) + ":in_1"));
    }
}

// The same with a program whose libjack calls the test can hold
// (jack_call_hold.cpp, preloaded into it), as a busy machine keeps it
// from reading what the server said.
class ProgramLinksHeldCalls : public ProgramLinks {
protected:
    void SetUp() override {
        const std::vector<std::string> preload = orvane::e2e::jackHoldPreload();
        programEnv.insert(programEnv.end(), preload.begin(), preload.end());
        programEnv.push_back(hold.env());
        ProgramLinks::SetUp();
    }
    zrtest::CallHold hold{home.path()};
};

// The first source stops its engine while the program is kept in a call
// to the server (it makes a remembered link again) for longer than its
// windows, and runs again: the program reads the undo late, PipeWire's
// word on it tells the stop all the same. The input is joined to it
// again, not saved as left empty, and the first-source rule stays on.
TEST_P(ProgramLinksHeldCalls, AFirstSourceThatStopsItsEngineWhileTheProgramIsBusyStaysJoined) {
    auto seq = std::make_unique<PeerProgram>(*server, "seq", false);
    ASSERT_TRUE(seq->ok()) << seq->log();
    const std::string ours = startCopy(0);
    const std::string input = ours + ":midi_in";
    ASSERT_TRUE(within(20, [&] { return linksOf(input) == std::vector<std::string>{"seq:out"}; })) << app(0).log();
    PeerProgram rec(*server, "rec", true);
    ASSERT_TRUE(rec.ok()) << rec.log();
    const Link recorded{ours + ":out_1", rec.port("in_1")};
    ASSERT_EQ(server->run({"jack_connect", recorded.first, recorded.second}), 0);
    ASSERT_TRUE(within(20, [&] { return fileHolds(recorded, true); })) << app(0).log();

    hold.arm("jack_connect", 4 * zr::PortLinkMemory::kSettleMs);
    ASSERT_TRUE(rec.closeClient()) << rec.log();
    ASSERT_TRUE(rec.runEngine()) << rec.log();
    ASSERT_TRUE(hold.taken()) << "the program makes the recorder's link again\n" << app(0).log();
    ASSERT_TRUE(seq->stopEngine()) << seq->log();
    ASSERT_TRUE(seq->runEngine()) << seq->log();

    EXPECT_TRUE(within(20, [&] { return linked(recorded); })) << "the remembered link\n" << app(0).log();
    EXPECT_TRUE(within(20, [&] { return linksOf(input) == std::vector<std::string>{"seq:out"}; })) << app(0).log();
    pastTheProgramsWindows();
    EXPECT_EQ(linksOf(input), std::vector<std::string>{"seq:out"}) << app(0).log();
    EXPECT_FALSE(fileLeavesEmpty(input)) << "the stop is no undo of the user's\n" << app(0).log();
    PeerProgram kbd(*server, "kbd", false);
    ASSERT_TRUE(kbd.ok()) << kbd.log();
    seq.reset();
    EXPECT_TRUE(within(20, [&] { return linksOf(input) == std::vector<std::string>{"kbd:out"}; }))
        << "the first-source rule is on\n" << app(0).log();
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramLinksHeldCalls, ::testing::Values(Kind::PipeWire),
                         [](const ::testing::TestParamInfo<Kind>&) { return "PipeWire"; });

// Beside that, it cannot hear PipeWire itself (pipewire_unheard.cpp), so
// it asks for links to tell a stopped engine from an undo.
class ProgramLinksSlowServer : public ProgramLinksHeldCalls {
protected:
    void SetUp() override {
        programEnv.push_back("ZRTEST_PIPEWIRE_UNHEARD=1");
        ProgramLinksHeldCalls::SetUp();
    }
};

// On PipeWire, where PipeWire cannot be heard itself, the program asks for
// the link again to tell the user's undo from a stopped engine. Here the
// server is slow to make it: the program's request waits a moment, and
// meanwhile the server stops answering anyone for 0.6 s. The other program runs: the user's undo
// stays undone, in the file too, and the link is not made again when the
// engine restarts later. (A stopped engine beside it: ProgramLinks above.)
TEST_P(ProgramLinksSlowServer, AnUndoStaysUndoneWhenTheServerIsSlowToTellItFromAStoppedEngine) {
    const std::string ours = startCopy(0) + ":out_1";
    PeerProgram rec(*server, "rec", true);
    ASSERT_TRUE(rec.ok()) << rec.log();
    const std::string peer = rec.port("in_1");
    ASSERT_EQ(server->run({"jack_connect", ours, peer}), 0);
    ASSERT_TRUE(within(20, [&] { return fileHolds(ours, peer); })) << app(0).log();

    hold.arm("jack_connect", 200);
    ASSERT_EQ(server->undo(ours, peer), 0);
    ASSERT_TRUE(hold.taken()) << "the program links again to tell\n" << app(0).log();
    ASSERT_TRUE(server->hold(true));
    std::this_thread::sleep_for(std::chrono::milliseconds(600)); // the server's stall itself
    server->hold(false);

    EXPECT_TRUE(within(20, [&] { return !fileHolds(ours, peer); })) << "the undo counts\n" << app(0).log();
    EXPECT_TRUE(within(20, [&] { return !linked(ours, peer); })) << "and stays undone";
    stopAndRun(rec, false);
    pastTheProgramsWindows();
    EXPECT_FALSE(linked(ours, peer)) << "not made again when its engine restarts";
    EXPECT_FALSE(fileHolds(ours, peer));
}

INSTANTIATE_TEST_SUITE_P(Servers, ProgramLinksSlowServer, ::testing::Values(Kind::PipeWire),
                         [](const ::testing::TestParamInfo<Kind>&) { return "PipeWire"; });

INSTANTIATE_TEST_SUITE_P(Servers, ProgramLinks, ::testing::Values(Kind::Jackd, Kind::PipeWire),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return info.param == Kind::Jackd ? "Jackd" : "PipeWire";
                         });

} // namespace
} // namespace orvane::e2e
