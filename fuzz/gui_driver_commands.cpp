// Runs arbitrary command files through the automation driver the way an
// outside program hands them over: written to the command file, taken by
// the driver's frame poll, split into lines with their "#req" numbers and
// checked against the mode and size limits, then run against a small
// widget tree. A model of the file rules, kept apart from the driver's
// code, says which commands must run and which request number heads the
// last answer; nothing may crash.
//
// An input that starts with a byte below 0x10 takes it as the file's
// shape: 0x1 group may write, 0x2 others may write, 0x4 the file grows
// (sparse) past the size limit. Any other input is the file as it stands,
// mode 0600. (A file of exactly the limit is left to the unit tests: a
// megabyte of lines is slow under the fuzzer's instrumentation.)
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

#include "qk/string/utf8.h"
#include "zr/containers/zr_window.h"
#include "zr/controls/zr_button.h"
#include "zr/devtools/testing/gui_driver.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/viewport.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/zr_widget.h"

namespace {

struct Setup {
    zr::Context* context = nullptr;
    zr::GUIDriver driver;
    std::string folder, cmd, resp;

    Setup() {
        context = zr::ZRSystem::createContext(nullptr);
        if (context == nullptr) std::abort();
        zr::ZRSystem::setCurrentContext(context);
        // A memory file system: every command writes an answer by rename.
        std::string name = (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + std::string("/fuzz_gui_driver_XXXXXX");
        if (mkdtemp(name.data()) == nullptr) std::abort();
        folder = name;
        cmd = folder + "/cmd.txt";
        resp = folder + "/resp.txt";
        driver.start(cmd.c_str(), resp.c_str());
        zr::Viewport* vp = zr::ZRSystem::getMainViewport();
        if (vp == nullptr || vp->root == nullptr) std::abort();
        vp->size = vp->framebufferSize = {400, 300};
        vp->root->setRect(0, 0, 400, 300);
        auto* window = new zr::ZRWindow();
        window->setID(zr::makeZRID("win"));
        window->setRect(10, 10, 200, 150);
        vp->root->getContentRoot()->addChildRelative(window, zr::WidgetZRel::Before, nullptr);
        auto* button = new zr::ZRButton();
        button->setID(zr::makeZRID("btn"));
        button->setText(qk::ImmutableString("Save"));
        window->addContentChildRelative(button, zr::WidgetZRel::Before, nullptr);
        // The window lives for the whole process, in a viewport that the
        // framework's statics tear down at exit in no fixed order with the
        // pools its widgets hold slots in. A run that ends normally leaves
        // at once instead; crashes and failures never reach exit handlers.
        static Setup* self = this;
        std::atexit([] {
            for (const std::string& path : {self->cmd, self->resp}) unlink(path.c_str());
            rmdir(self->folder.c_str());
            std::_Exit(0);
        });
    }
};

std::string readAll(const std::string& path) {
    std::string out;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), f)) > 0;) out.append(buffer, n);
        std::fclose(f);
    }
    return out;
}

bool exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

bool validUtf8(std::string_view text) {
    int at = 0;
    while (at < int(text.size()))
        if (qk::utf8::decodeNext(text.data(), &at, int(text.size())) == qk::utf8::kInvalid) return false;
    return true;
}

bool blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view firstWord(std::string_view line) {
    size_t start = 0;
    while (start < line.size() && blank(line[start])) ++start;
    size_t end = start;
    while (end < line.size() && !blank(line[end])) ++end;
    return line.substr(start, end - start);
}

bool sameWord(std::string_view a, const char* b) {
    if (a.size() != std::strlen(b)) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] >= 'a' && a[i] <= 'z' ? a[i] - 32 : a[i]) != b[i]) return false;
    return true;
}

// What the driver must do with a file it takes: how many answers the
// commands it runs write, the request number of the last one, and whether
// the file breaks the command limit.
struct Expected {
    int answers = 0;
    long long lastRequest = -1;
    long long headRequest = -1;
    int commands = 0;
};

Expected model(std::string_view text) {
    Expected out;
    long long request = -1;
    bool stopped = false;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view line = text.substr(at, end - at);
        at = end + 1;
        if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++at;
        if (line.empty()) continue;
        if (line[0] == '#') {
            std::string_view rest = line;
            const std::string_view word = firstWord(rest);
            if (word.size() == 4 && sameWord(word, "#REQ")) {
                rest.remove_prefix(size_t(word.data() - rest.data()) + word.size());
                const std::string number(firstWord(rest).substr(0, 31));
                request = std::atoi(number.c_str());
            }
            continue;
        }
        const std::string_view word = firstWord(line);
        if (word.empty()) continue;
        if (out.commands++ == 0) out.headRequest = request;
        if (stopped) continue;
        ++out.answers;
        out.lastRequest = request;
        if (sameWord(word, "WAIT")) {
            // A count past the limit is refused: nothing waits.
            const std::string_view rest = line.substr(size_t(word.data() - line.data()) + word.size());
            const std::string count(firstWord(rest).substr(0, 31));
            stopped = count.empty() || std::atoi(count.c_str()) <= zr::GUIDriver::kMaxWaitFrames;
        }
        if (sameWord(word, "CLOSE") || sameWord(word, "QUIT") || sameWord(word, "REQUEST_QUIT"))
            stopped = true;
    }
    if (out.commands == 0) out.headRequest = request;
    return out;
}

bool placeFile(const Setup& s, std::string_view text, unsigned shape) {
    const std::string temp = s.folder + "/cmd.new";
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) return false;
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    mode_t mode = 0600;
    if (shape & 1) mode |= 0020;
    if (shape & 2) mode |= 0002;
    if (!written || chmod(temp.c_str(), mode) != 0) return false;
    if ((shape & 4) && truncate(temp.c_str(), off_t(zr::GUIDriver::kMaxCommandFileSize) + 1 + off_t(text.size())) != 0)
        return false;
    return rename(temp.c_str(), s.cmd.c_str()) == 0;
}

std::string requestHead(long long request) {
    return request >= 0 ? "#req " + std::to_string(request) + "\n" : std::string();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup* setup = new Setup();
    zr::AnimationBlocker blocker(true);
    std::string_view input(reinterpret_cast<const char*>(data), size);
    unsigned shape = 0;
    if (!input.empty() && static_cast<unsigned char>(input[0]) < 0x10) {
        shape = static_cast<unsigned char>(input[0]);
        input.remove_prefix(1);
    }
    const std::string text(input);
    unlink(setup->resp.c_str());
    if (!placeFile(*setup, text, shape)) std::abort();

    const uint64_t before = setup->driver.getResponseCount();
    setup->driver.onFrame();
    const uint64_t answers = setup->driver.getResponseCount() - before;
    const std::string answer = readAll(setup->resp);
    const bool tooLarge = (shape & 4) != 0;
    const bool loose = (shape & 3) != 0;
    // Of a refused file the driver reads only the head.
    const Expected expected =
        model(loose ? std::string_view(text).substr(0, zr::GUIDriver::kRefusedHeadBytes) : std::string_view(text));

    if (text.empty() && !tooLarge) {
        // Still being written, as far as the driver can tell: left alone.
        if (!exists(setup->cmd) || answers != 0) std::abort();
        unlink(setup->cmd.c_str());
    } else if (exists(setup->cmd)) {
        std::abort();
    } else if (loose || tooLarge || expected.commands > zr::GUIDriver::kMaxCommandsPerFile) {
        // Refused whole: one error under the request number at its head
        // (of the first bytes only, for a file too large to read).
        // The mode is looked at before the size.
        const char* error = loose      ? "ERROR command file is writable by group or others"
                            : tooLarge ? "ERROR command file too large: "
                                       : "ERROR command file holds ";
        if (answers != 1 || setup->driver.getWaitFrames() != 0) std::abort();
        if (answer.find(error) == std::string::npos) std::abort();
        // A file grown past the limit reads zeros after the text.
        if (!tooLarge && answer.rfind(requestHead(expected.headRequest) + error, 0) != 0) std::abort();
    } else {
        if (answers != uint64_t(expected.answers)) std::abort();
        if (expected.answers > 0) {
            const std::string head = requestHead(expected.lastRequest);
            if (answer.rfind(head, 0) != 0) std::abort();
            if (answer.rfind("OK", head.size()) != head.size() && answer.rfind("ERROR", head.size()) != head.size())
                std::abort();
        } else if (!answer.empty()) {
            std::abort();
        }
    }
    if (validUtf8(text) && !validUtf8(answer)) std::abort();

    // The next input starts with a driver that polls.
    while (setup->driver.getWaitFrames() > 0) setup->driver.onFrame();
    zr::ZRSystem::getIO().frame();
    zr::ZRSystem::setCurrentContext(setup->context);
    return 0;
}
