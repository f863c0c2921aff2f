// The virtual list over 1,000,000 texts against GTK 4's GtkListView over a
// GtkStringList: build and first frame, a page scrolled per frame for 600
// frames, then 10,000 random inserts and removals and a frame. GTK 4 runs in
// its own process (bench_lists_gtk4_peer, beside this executable) on the
// tests' Xvfb with our row height; whole runs alternate between the two
// processes and each pair gives one ratio per phase. The edits are timed a
// second time on a list no view shows, to tell the view's share.
#include "common/font_file_bench.h"
#include "common/paired_ratio.h"
#include "common/zr_frame_side.h"
#include "lists/list_bench_script.h"
#include "x_server.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/model/string_item.h"
#include "zr/runtime/animation_manager.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// Times four phases in this process and in a spawned GTK 4 peer, then prints one ratio line per
// phase. main first runs Ours once untimed, because that run also yields the row height that
// PeerProcess passes on the peer's command line. After that it alternates one run here with one
// "run" request to the peer. A run builds its source and list anew and tears them down, so what
// carries over between runs is the window side and a few reported numbers. Times at the same index
// of two vectors belong to the same pair.
extern char** environ;

namespace {

using namespace bench::lists;
using Clock = std::chrono::steady_clock;

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double secondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Ours {
    Ours() : side(kWidth, kHeight) {
        zr::FontSpec font;
        font.setFontFamily("DejaVu Sans");
        font.setSize(kFontSize);
        side.root->setFontSpec(font);
        // Drawn before any clock starts, so the side's first frame is not charged to the build
        // phase.
        side.frame();
    }

    // The timed build covers filling the source, creating the list and drawing its first frame.
    // The source is filled before setSource attaches it, so this list does not have to follow a
    // million separate insertions.
    void build() {
        source = std::make_unique<zr::StringItemSource>();
        for (int i = 0; i < kItems; ++i)
            source->addStringItem(new zr::StringItem(qk::ImmutableString(itemText(i)), 0), true);
        list = new zr::ZRListViewVirtual();
        list->setRect(0, 0, kWidth, kHeight);
        list->setRowSpacing(0);
        side.root->addChildRelative(list, zr::WidgetZRel::Before, nullptr);
        list->setSource(source.get(), zr::ItemIndex::kInvalidIndex);
        side.frame();
    }
    void scroll() {
        // One step is the height of the row container, not of the whole list. If the container had
        // the full 600 px, 600 frames would ask for 360,000 px in total.
        const int page = list->getContainer().getRect().h;
        for (int i = 0; i < kScrollFrames; ++i) {
            // The next target is worked out from the position read back, so each step starts from
            // where the list really is.
            list->scrollTo({0, list->getScrollInfo().y.position + page}, true);
            side.frame();
            maxRowWidgets = std::max(maxRowWidgets, list->getContainer().getChildCount());
        }
        scrolledTo = list->getScrollInfo().y.position;
        scrollMax = list->getScrollInfo().y.max;
    }
    void edits() {
        applyEditScript(*source);
        // One frame follows all 10,000 edits, so layout and drawing in this call are paid once and
        // not per edit.
        side.frame();
        finalCount = source->getNumChildren(source->getRootIndex());
        maxRowWidgets = std::max(maxRowWidgets, list->getContainer().getChildCount());
    }
    // Takes the source as a parameter so that the viewed and the unviewed phase run the same code.
    // The script object is new on each call and starts from a fixed state, so equal starting
    // counts give equal edits.
    static void applyEditScript(zr::StringItemSource& source) {
        EditScript script;
        const zr::ItemIndex root = source.getRootIndex();
        for (int i = 0; i < kEdits; ++i) {
            // The script draws its row from the current count, so the count has to be read again
            // after each edit.
            const int count = source.getNumChildren(root);
            const Edit e = script.next(count);
            if (e.insert) {
                // New texts go on numbering after the initial 0 to 999,999: an insert at i = 5
                // gets number 1,000,005, so it repeats no earlier text. Removals use up a number
                // too, which leaves gaps.
                auto* item = new zr::StringItem(qk::ImmutableString(itemText(kItems + i)), 0);
                // A row equal to the count has no child to insert before, so the item is appended.
                if (e.row == count)
                    source.addStringItem(item);
                else
                    source.addItemBefore(source.getIndexChild(e.row, root), item, false);
            } else {
                source.deleteItem(source.getIndexChild(e.row, root), false);
            }
        }
    }
    // The edit script on a source that no list shows: what the edits cost
    // the source alone.
    static double bareEdits() {
        zr::StringItemSource bare;
        for (int i = 0; i < kItems; ++i)
            bare.addStringItem(new zr::StringItem(qk::ImmutableString(itemText(i)), 0), true);
        // The clock starts after the fill, and the result is computed before bare is destroyed, so
        // neither filling nor freeing a million items is counted.
        const auto start = Clock::now();
        applyEditScript(bare);
        return secondsSince(start);
    }
    // The order matters: the list lets go of the source and leaves the root before it is deleted,
    // and only then is the source destroyed. run() calls this after the edits time is taken, so
    // the cleanup belongs to no phase.
    void tearDown() {
        list->setSource(nullptr, zr::ItemIndex::kInvalidIndex);
        side.root->removeChild(list);
        delete list;
        list = nullptr;
        source.reset();
        side.frame();
    }
    RunTimes run() {
        RunTimes t;
        auto start = Clock::now();
        build();
        t.build = secondsSince(start);
        // Read between two timed phases, while the list still exists. It is rounded because the
        // peer is given whole pixels: an average of 18.6 becomes 19.
        rowHeight = int(std::lround(list->getContainer().getAvgRowHeight()));
        start = Clock::now();
        scroll();
        t.scroll = secondsSince(start);
        start = Clock::now();
        edits();
        t.edits = secondsSince(start);
        tearDown();
        t.sourceEdits = bareEdits();
        return t;
    }

    bench::FrameSide side;
    zr::AnimationBlocker noAnimations{true};
    std::unique_ptr<zr::StringItemSource> source;
    // Owned here between build() and tearDown(), which deletes it and sets it back to null.
    zr::ZRListViewVirtual* list = nullptr;
    // maxRowWidgets is a maximum over all runs, the warm-up included; the other values are
    // overwritten by each run.
    int rowHeight = 0, finalCount = 0, maxRowWidgets = 0;
    int64_t scrolledTo = 0, scrollMax = 0;
};

// The GTK 4 process, spoken to over its standard input and output.
class PeerProcess {
public:
    bool start(const std::string& path, int rowHeight) {
        int toPeer[2], fromPeer[2];
        if (pipe(toPeer) != 0 || pipe(fromPeer) != 0) return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // In the child, the command pipe becomes standard input and the reply pipe standard
        // output. The child also closes our two ends; if it kept the write end of its own input,
        // it would not see end of file when we close ours.
        posix_spawn_file_actions_adddup2(&actions, toPeer[0], 0);
        posix_spawn_file_actions_adddup2(&actions, fromPeer[1], 1);
        posix_spawn_file_actions_addclose(&actions, toPeer[1]);
        posix_spawn_file_actions_addclose(&actions, fromPeer[0]);
        const std::string height = std::to_string(rowHeight);
        char* argv[] = {const_cast<char*>(path.c_str()), const_cast<char*>(height.c_str()), nullptr};
        const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent drops the child's ends. With the reply pipe's write end still open here,
        // fgets in ask() would wait forever after the peer's death instead of seeing end of file.
        close(toPeer[0]);
        close(fromPeer[1]);
        if (rc != 0) {
            close(toPeer[1]);
            close(fromPeer[0]);
            // A failed spawn leaves pid unspecified; -1 keeps the destructor from waiting for some
            // other process.
            pid = -1;
            return false;
        }
        in = fdopen(toPeer[1], "w");
        out = fdopen(fromPeer[0], "r");
        return in != nullptr && out != nullptr;
    }
    ~PeerProcess() {
        if (in != nullptr) {
            // The peer is told to quit and its input closed before waitpid; in the other order
            // both processes could wait for each other.
            std::fputs("quit\n", in);
            std::fclose(in);
        }
        if (out != nullptr) std::fclose(out);
        if (pid > 0) waitpid(pid, nullptr, 0);
    }
    // One line of reply to a command line; empty when the peer is gone.
    std::string ask(const char* command) {
        std::fprintf(in, "%s\n", command);
        // A stream on a pipe is fully buffered, so without the flush the command would stay here
        // while fgets waits for its answer.
        std::fflush(in);
        char line[256];
        if (std::fgets(line, sizeof line, out) == nullptr) return {};
        return line;
    }

private:
    pid_t pid = -1;
    FILE* in = nullptr;
    FILE* out = nullptr;
};

std::string peerPath() {
    char self[PATH_MAX];
    // readlink adds no terminating zero, so one byte is kept free for it. A result of
    // "/b/bench_lists" leads to "/b/bench_lists_gtk4_peer".
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "bench_lists_gtk4_peer";
    self[n] = 0;
    std::string path(self);
    return path.substr(0, path.rfind('/') + 1) + "bench_lists_gtk4_peer";
}

} // namespace

int main() {
    auto& x = detached::test::XServer::shared();
    if (!x.isRunning()) {
        std::fprintf(stderr, "no Xvfb\n");
        return 1;
    }
    // Set before the peer is spawned, since the peer gets this process's environ and with it the
    // display.
    setenv("DISPLAY", x.display(), 1);
    // A peer that dies shows as a missing answer, not as SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    const auto atlas = bench::useOnlyFontFile(kFontFile);

    Ours ours;
    ours.run(); // warm-up, and the row height the peer is given
    PeerProcess peer;
    if (!peer.start(peerPath(), ours.rowHeight)) {
        std::fprintf(stderr, "cannot start %s\n", peerPath().c_str());
        return 1;
    }
    if (peer.ask("run").empty()) { // the peer's warm-up
        std::fprintf(stderr, "the GTK 4 peer did not answer\n");
        return 1;
    }

    std::vector<double> ourBuild, ourScroll, ourEdits, ourSource, peerBuild, peerScroll, peerEdits, peerSource;
    for (int p = 0; p < kPairs; ++p) {
        const RunTimes o = ours.run();
        RunTimes g;
        // ask() blocks until the peer's line arrives, so our next run starts after its run has
        // been reported. An empty reply makes sscanf return EOF, which is not 4 either and ends in
        // the same exit.
        if (std::sscanf(peer.ask("run").c_str(), "%lf %lf %lf %lf", &g.build, &g.scroll, &g.edits,
                        &g.sourceEdits) != 4) {
            std::fprintf(stderr, "the GTK 4 peer did not answer\n");
            return 1;
        }
        ourBuild.push_back(o.build);
        ourScroll.push_back(o.scroll);
        ourEdits.push_back(o.edits);
        ourSource.push_back(o.sourceEdits);
        peerBuild.push_back(g.build);
        peerScroll.push_back(g.scroll);
        peerEdits.push_back(g.edits);
        peerSource.push_back(g.sourceEdits);
    }
    struct Phase {
        const char* name;
        const std::vector<double>& ours;
        const std::vector<double>& peer;
    };
    const Phase phases[] = {{"lists_build_1000000", ourBuild, peerBuild},
                            {"lists_scroll_600_pages", ourScroll, peerScroll},
                            {"lists_10000_random_edits", ourEdits, peerEdits},
                            {"lists_10000_random_edits_unviewed", ourSource, peerSource}};
    for (const Phase& ph : phases) {
        const bench::PairedRatio r = bench::pairedFromTimes(ph.ours, ph.peer);
        bench::printPairedRatio(ph.name, r);
        std::printf("  median per run: ours %.1f ms, GTK 4 %.1f ms\n", r.ourSeconds * 1e3, r.peerSeconds * 1e3);
    }
    double gtkTo = 0, gtkRange = 0;
    int gtkCount = 0, gtkRows = 0, gtkRowHeight = 0;
    // Asks for the peer's end state, not for times. Values that cannot be read stay at zero.
    std::sscanf(peer.ask("info").c_str(), "%lf %lf %d %d %d", &gtkTo, &gtkRange, &gtkCount, &gtkRows, &gtkRowHeight);
    std::printf("row height: ours %d px, GTK 4 %d px; scrolled to: ours %lld of %lld px, GTK 4 %.0f of %.0f px\n",
                ours.rowHeight, gtkRowHeight, static_cast<long long>(ours.scrolledTo),
                static_cast<long long>(ours.scrollMax), gtkTo, gtkRange);
    // Both counts result from the same script on the same starting size, so a difference means the
    // two sides did not do the same work.
    std::printf("items after the edits: ours %d, GTK 4 %d; row widgets: ours at most %d, GTK 4 %d at the end\n",
                ours.finalCount, gtkCount, ours.maxRowWidgets, gtkRows);
    return 0;
}
