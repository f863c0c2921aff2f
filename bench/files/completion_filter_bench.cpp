// Completion filtering of 50,000 candidates against `fzf --filter` on the
// same query. Both sides run as a process that reads the candidates from
// stdin, keeps the fuzzy matches, ranks them and writes them to stdout; the
// processes are timed whole. This program is its own side: run with
// `--filter QUERY` it filters stdin through the completion model.
// Prints one "ratio NAME = X.XX" line per comparison (our throughput over the peer's).
//
// Then pasted lines: keystrokes refiltering the same candidates with a 4 MB
// hex word as the query, and with a short query while one candidate is a
// 4 MB hex line. Each case runs in a process of its own (`--pasted CASE`),
// which prints the time per keystroke and its peak resident memory before
// and after typing. No peer: fzf takes its query on the command line,
// where one argument holds at most 128 KiB.

#include "common/ratio.h"
#include "completion/completion_model.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kItems = 50000;
constexpr int kNameWidth = 30;
constexpr const char* kQuery = "cbit";

// Identifiers of the kind a code editor completes: words joined in camel
// case, snake case and with dashes, with numbers.
std::string candidates() {
    static const char* const words[] = {"combo", "box",   "item", "button", "text", "view",  "list",  "menu",
                                        "tree",  "index", "edit", "field",  "grid", "color", "value", "range"};
    std::string out;
    unsigned x = 12345;
    for (int i = 0; i < kItems; ++i) {
        const int parts = 2 + int(i % 3);
        for (int p = 0; p < parts; ++p) {
            x = x * 1664525u + 1013904223u;
            std::string w = words[(x >> 16) % 16];
            if (i % 4 == 0 && p > 0) out += '_';
            if (i % 4 == 1 && p > 0) out += '-';
            if (i % 4 == 2) w[0] = char(w[0] - 'a' + 'A');
            out += w;
        }
        out += std::to_string(i % 997);
        out += '\n';
    }
    return out;
}

std::vector<zr::CompletionItem> itemsOf(const std::string& lines) {
    std::vector<zr::CompletionItem> items;
    size_t start = 0;
    while (start < lines.size()) {
        size_t end = lines.find('\n', start);
        if (end == std::string::npos) end = lines.size();
        zr::CompletionItem item;
        item.label = qk::ImmutableString(std::string_view(lines).substr(start, end - start));
        items.push_back(std::move(item));
        start = end + 1;
    }
    return items;
}

int filterStdin(const char* query) {
    std::string input;
    char chunk[1 << 16];
    for (ssize_t n; (n = read(STDIN_FILENO, chunk, sizeof chunk)) > 0;)
        input.append(chunk, size_t(n));
    const std::vector<zr::CompletionItem> items = itemsOf(input);
    // As the controller fills it: the items arrive, then the typed query.
    zr::CompletionModel model;
    model.addItems(items);
    model.refilter(query);
    std::string out;
    for (size_t r = 0; r < model.getResults().size(); ++r) {
        out += model.itemOfRow(int(r)).label.view();
        out += '\n';
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}

std::string hexLine(size_t bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out(bytes, '0');
    unsigned x = 987654321;
    for (char& c : out) {
        x = x * 1664525u + 1013904223u;
        c = digits[(x >> 20) & 15];
    }
    return out;
}

double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

constexpr size_t kPastedBytes = 4u << 20;
constexpr int kKeystrokes = 20;

// One pasted-line case: "word" types kKeystrokes more hex digits after a
// 4 MB word, "item" types "beef" and deletes back to "b", over and over,
// with a 4 MB hex line among the candidates. Each keystroke refilters the model as the controller does.
int typePasted(const char* which) {
    const bool word = std::strcmp(which, "word") == 0;
    zr::CompletionModel model;
    std::vector<zr::CompletionItem> items = itemsOf(candidates());
    if (!word) {
        zr::CompletionItem line;
        line.label = qk::ImmutableString(hexLine(kPastedBytes));
        items.push_back(std::move(line));
    }
    model.addItems(items);
    items.clear();
    // The query after each keystroke, as a length of `typed`.
    const std::string typed = word ? hexLine(kPastedBytes + kKeystrokes) : std::string("beef");
    const size_t typing[] = {1, 2, 3, 4, 3, 2};
    std::vector<size_t> lengths;
    for (size_t k = 0; k < size_t(kKeystrokes); ++k)
        lengths.push_back(word ? kPastedBytes + k : typing[k % std::size(typing)]);
    const double before = peakResidentMiB();
    size_t matches = 0;
    std::vector<double> seconds;
    for (size_t n : lengths) {
        seconds.push_back(bench::bestOf(1, [&] { model.refilter(std::string_view(typed).substr(0, n)); }));
        matches += model.getResults().size();
    }
    double rest = 0;
    for (size_t k = 1; k < seconds.size(); ++k) rest += seconds[k];
    rest /= double(seconds.size() - 1);
    std::printf("completion_pasted_%-5s first keystroke %8.3f ms, then %8.3f ms a keystroke; peak %7.1f MiB "
                "(%.1f MiB before typing); %zu matches\n",
                which, seconds[0] * 1e3, rest * 1e3, peakResidentMiB(), before, matches);
    return 0;
}

// Runs argv with stdin from `in` and stdout to `out` (null: this program's
// own); false when it failed.
bool run(const char* const* argv, const std::string& in, const char* out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
    if (out != nullptr)
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

size_t lineCount(const std::string& path) {
    std::ifstream file(path);
    size_t n = 0;
    for (std::string line; std::getline(file, line);)
        ++n;
    return n;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--filter") == 0) return filterStdin(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--pasted") == 0) return typePasted(argv[2]);

    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "bench_completion_filter";
    std::filesystem::create_directories(dir);
    const std::string items = (dir / "items.txt").string();
    std::ofstream(items) << candidates();
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const char* ours[] = {self.c_str(), "--filter", kQuery, nullptr};
    const char* fzf[] = {"fzf", "--filter", kQuery, nullptr};

    // The same matches on both sides, once, before timing.
    const std::string oursOut = (dir / "ours.txt").string(), fzfOut = (dir / "fzf.txt").string();
    if (!run(ours, items, oursOut.c_str())) {
        std::fprintf(stderr, "our filter failed\n");
        return 1;
    }
    if (!run(fzf, items, fzfOut.c_str())) {
        std::fprintf(stderr, "fzf is missing (Debian package fzf)\n");
        return 1;
    }
    std::printf("%d candidates, query \"%s\": %zu matches ours, %zu fzf\n", kItems, kQuery, lineCount(oursOut),
                lineCount(fzfOut));

    double oursSeconds = 0, fzfSeconds = 0;
    bench::alternateBest(
        10, [&] { run(ours, items, "/dev/null"); }, [&] { run(fzf, items, "/dev/null"); }, oursSeconds, fzfSeconds);
    bench::printTimeRatio("completion_filter_vs_fzf_filter", oursSeconds, fzfSeconds, kNameWidth);
    std::fflush(stdout);
    for (const char* which : {"word", "item"}) {
        const char* pasted[] = {self.c_str(), "--pasted", which, nullptr};
        if (!run(pasted, items, nullptr)) std::fprintf(stderr, "the pasted %s case failed\n", which);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
