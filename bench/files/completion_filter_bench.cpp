// Completion filtering of 50,000 candidates against `fzf --filter` on the
// same query. Both sides run as a process that reads the candidates from
// stdin, keeps the fuzzy matches, ranks them and writes them to stdout; the
// processes are timed whole. This program is its own side: run with
// `--filter QUERY` it filters stdin through the completion model.
// Prints one "ratio NAME = X.XX" line per comparison (our throughput over the peer's).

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

int filterStdin(const char* query) {
    std::string input;
    char chunk[1 << 16];
    for (ssize_t n; (n = read(STDIN_FILENO, chunk, sizeof chunk)) > 0;)
        input.append(chunk, size_t(n));
    std::vector<zr::CompletionItem> items;
    size_t start = 0;
    while (start < input.size()) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        zr::CompletionItem item;
        item.label = qk::ImmutableString(std::string_view(input).substr(start, end - start));
        items.push_back(std::move(item));
        start = end + 1;
    }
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

// Runs argv with stdin from `in` and stdout to `out`; false when it failed.
bool run(const char* const* argv, const std::string& in, const char* out) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, in.c_str(), O_RDONLY, 0);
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
    std::filesystem::remove_all(dir);
    return 0;
}
