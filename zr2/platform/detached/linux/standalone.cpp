#include "detached/linux/standalone.h"

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "detached/linux/application_host.h"
#include "detached/linux/context.h"

namespace detached {

namespace {

std::atomic<bool> s_endWithoutExitHandlers{false};

// Interrupt and terminate end the program through its event loop, so that
// the application shuts down as after a close. Blocked before any thread
// starts, so that every thread leaves them to the loop.
class TerminationSignals {
public:
    TerminationSignals() {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, SIGINT);
        sigaddset(&signals, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &signals, &previous);
        fd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    }
    ~TerminationSignals() {
        if (fd >= 0) {
            // Taken here, so that the signal that ended the loop does not
            // end the process once it is unblocked.
            signalfd_siginfo info;
            while (read(fd, &info, sizeof(info)) == ssize_t(sizeof(info))) {
            }
            close(fd);
        }
        pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    }
    int descriptor() const { return fd; }

private:
    sigset_t previous;
    int fd = -1;
};

// Typed and composed text arrives in the locale's encoding, which in the
// plain C locale holds ASCII alone.
void useUtf8Characters() {
    const char* ctype = std::setlocale(LC_CTYPE, "");
    if (!ctype || std::strcmp(ctype, "C") == 0 || std::strcmp(ctype, "POSIX") == 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

// The display a program was to open, as the user would name it.
std::string displayOfProgram(const char* displayName) {
    const char* name = displayName != nullptr && *displayName != '\0' ? displayName : std::getenv("DISPLAY");
    return name != nullptr && *name != '\0' ? std::string(name) : std::string("(DISPLAY is not set)");
}

} // namespace

int runStandalone(int argc, char** argv, AppMain appMain, const char* displayName) {
    useUtf8Characters();
    void* instanceData = ApplicationInitialize();
    int exitCode = 1;
    {
        TerminationSignals signals;
        Context context(displayName, appMain);
        context.setQuitFd(signals.descriptor());
        int width = 1280;
        int height = 720;
        getInitialWindowSize(width, height);
        if (context.initCreateWindow(argc, argv, width, height, instanceData)) {
            // The program failed when its application did (no renderer, say),
            // not only when the loop did.
            exitCode = context.eventLoop();
            if (exitCode == 0)
                exitCode = context.getAppThreadExitCode();
            // A program whose display went away did not end as asked.
            if (context.isDisplayLost())
                exitCode = 1;
        } else
            std::fprintf(stderr, "cannot open a window on the X display %s\n", displayOfProgram(displayName).c_str());
    }
    ApplicationShutdown();
    if (s_endWithoutExitHandlers.load(std::memory_order_acquire)) {
        std::fflush(nullptr);
        std::quick_exit(exitCode);
    }
    return exitCode;
}

void endWithoutExitHandlers() {
    s_endWithoutExitHandlers.store(true, std::memory_order_release);
}

} // namespace detached
