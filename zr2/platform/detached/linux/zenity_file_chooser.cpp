/*
 * Shows a file dialog by running zenity as a child process and reading the chosen paths from its
 * standard output through a pipe. runZenityFileChooser finds the program, builds its arguments and
 * environment, spawns it, then blocks until the output closes or cancelFd wakes it. The child is
 * reaped either way, and its output is parsed only after a normal exit with status 0. The argument
 * builder and the parser share one separator, so a change to it reaches both.
 */
#include "detached/linux/zenity_file_chooser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace detached {

namespace {

// Between the paths of a multiple choice. A file name may hold any byte but
// '/' and NUL, so "//" never occurs inside the absolute paths zenity prints,
// whereas a line break may.
constexpr const char* kPathSeparator = "//";

// The zenity found on PATH, or empty.
std::string findZenity() {
    const char* path = std::getenv("PATH");
    std::string_view folders = path ? path : "";
    while (!folders.empty()) {
        size_t end = folders.find(':');
        std::string_view folder = folders.substr(0, end);
        // The last folder has no colon after it; emptying the view then ends the loop.
        folders = end == std::string_view::npos ? std::string_view() : folders.substr(end + 1);
        // An empty entry is skipped and not taken as the current folder: "/usr/bin::/bin" tries
        // two folders.
        if (folder.empty())
            continue;
        std::string candidate = std::string(folder) + "/zenity";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

// With a name given, inherited DISPLAY entries are left out, so the child finds just the new one;
// an empty name keeps the environment as it is.
std::vector<std::string> environmentWithDisplay(const std::string& displayName) {
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e)
        if (displayName.empty() || std::strncmp(*e, "DISPLAY=", 8) != 0)
            entries.emplace_back(*e);
    if (!displayName.empty())
        entries.push_back("DISPLAY=" + displayName);
    return entries;
}

// The pointers lead into the strings of `texts`, which must stay alive and unchanged while the
// list is used. The null at the end is how exec finds where it stops.
std::vector<char*> pointers(std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (std::string& text : texts)
        list.push_back(text.data());
    list.push_back(nullptr);
    return list;
}

// Reads the child's output until it closes it; false when cancelled first.
bool readUntilClosed(int output, int cancelFd, std::string& text) {
    pollfd fds[2] = {{output, POLLIN, 0}, {cancelFd, POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // Looked at before the output, so a cancel wins when both are ready.
        if (fds[1].revents & POLLIN)
            return false;
        char buffer[4096];
        ssize_t n = read(output, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        // A read error ends the reading just like the end of the output; the exit status then
        // decides the outcome.
        if (n <= 0)
            return true;
        text.append(buffer, size_t(n));
    }
}

} // namespace

std::vector<std::string> zenityArguments(const zr::platform::FileDialogParams& params) {
    std::vector<std::string> args{"zenity", "--file-selection"};
    if (!params.title.empty())
        args.push_back("--title=" + params.title.toString());
    switch (params.kind) {
    case zr::platform::FileDialogKind::OpenFiles:
        args.push_back("--multiple");
        args.push_back(std::string("--separator=") + kPathSeparator);
        break;
    case zr::platform::FileDialogKind::SaveFile:
        args.push_back("--save");
        args.push_back("--confirm-overwrite");
        break;
    case zr::platform::FileDialogKind::ChooseFolder: args.push_back("--directory"); break;
    default: break;
    }
    std::string start = params.folder.toString();
    // The slash marks the start as a folder and joins a save name to it: "/tmp" and "a.txt" give
    // "/tmp/a.txt".
    if (!start.empty() && start.back() != '/')
        start += '/';
    if (params.kind == zr::platform::FileDialogKind::SaveFile)
        start += params.fileName.toString();
    if (!start.empty())
        args.push_back("--filename=" + start);
    if (params.kind != zr::platform::FileDialogKind::ChooseFolder) {
        for (const zr::platform::FileDialogFilter& filter : params.filters) {
            // A nameless filter with png and jpg becomes "Files | *.png *.jpg".
            std::string line = (filter.name.empty() ? std::string("Files") : filter.name.toString()) + " |";
            for (const qk::ImmutableString& extension : filter.extensions)
                line += " *." + extension.toString();
            args.push_back("--file-filter=" + line);
        }
    }
    return args;
}

std::vector<std::string> parseZenityOutput(const std::string& output, bool several) {
    std::string_view text = output;
    // Takes off one newline at most, so a file name that itself ends in one keeps it.
    if (!text.empty() && text.back() == '\n')
        text.remove_suffix(1);
    std::vector<std::string> paths;
    if (text.empty())
        return paths;
    if (!several) {
        paths.emplace_back(text);
        return paths;
    }
    const std::string_view separator = kPathSeparator;
    // "/a///b" splits at the first "//": "/a", then from index 4 "/b", whose own slash survives.
    for (size_t start = 0;;) {
        size_t end = text.find(separator, start);
        std::string_view path = text.substr(start, end == std::string_view::npos ? end : end - start);
        if (!path.empty())
            paths.emplace_back(path);
        if (end == std::string_view::npos)
            return paths;
        start = end + separator.size();
    }
}

ZenityAnswer runZenityFileChooser(const zr::platform::FileDialogParams& params, const std::string& displayName,
                                  int cancelFd) {
    ZenityAnswer answer;
    std::string program = findZenity();
    if (program.empty())
        return answer;
    std::vector<std::string> args = zenityArguments(params);
    // Must come before pointers(args), as assigning the string later could move its text.
    args[0] = program;
    std::vector<std::string> environment = environmentWithDisplay(displayName);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(environment);

    int pipeFds[2];
    // Close-on-exec keeps both pipe ends out of the new program; the copy that dup2 makes as
    // descriptor 1 stays open.
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return answer;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    pid_t pid = -1;
    int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end open, the read would never see the end of the output.
    close(pipeFds[1]);
    if (spawned != 0) {
        close(pipeFds[0]);
        return answer;
    }
    std::string output;
    bool finished = readUntilClosed(pipeFds[0], cancelFd, output);
    close(pipeFds[0]);
    if (!finished)
        kill(pid, SIGTERM);
    int status = 0;
    // Waiting also after SIGTERM leaves no zombie; a signal that interrupts the wait just repeats
    // it.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Once the child has run, a failure of zenity also counts as Cancelled; Missing is left to the
    // early returns above.
    answer.outcome = ZenityOutcome::Cancelled;
    // Exit status 1 is the user's cancel; anything else but 0 is a failure.
    if (finished && WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        answer.outcome = ZenityOutcome::Accepted;
        answer.paths = parseZenityOutput(output, params.kind == zr::platform::FileDialogKind::OpenFiles);
    }
    return answer;
}

} // namespace detached
