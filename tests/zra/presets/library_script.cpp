/*
 * Turns one line of text into one action on a preset library and a text answer, so that a test can
 * drive a library in another process. run reads the command word, and each branch takes its own
 * arguments from the rest of the line. Presets and banks are looked up in the index as it stands
 * at that moment. Commands that edit metadata write it out before they answer. Locks taken by one
 * line are kept in members and outlast it, while the stop point is static because the move hook is
 * a plain function.
 */
#include "library_script.h"

#include "file_birth.h"

#include "zr/file/move_note.h"
#include "zra/presets/preset_library.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <optional>
#include <utility>
#include <sstream>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace zra::test {
namespace {

// Polls every 100 microseconds; false means the file did not appear in time.
bool waitForFile(const std::string& path, int timeoutMs) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// Where "stopat" stops the process; one for the process, as the hook is.
struct StopAt {
    zr::MoveStep step = zr::MoveStep::Noted;
    int nth = 0;
    // Counts only the steps of the chosen kind.
    int seen = 0;
    std::string file;
};

StopAt& stopAt() {
    static StopAt at;
    return at;
}

// Called at the steps of a move. With nth 2, the first matching step only counts and the second
// stops; other kinds of step pass through uncounted. nth 0 does not stop anything, as the count is
// already 1 at the first comparison.
void stopHere(zr::MoveStep step) {
    StopAt& at = stopAt();
    if (step != at.step || ++at.seen != at.nth) return;
    // Made before the process halts, so that whoever sees the file knows the move has got this far
    // and can kill the process there.
    std::ofstream(at.file).close();
    // pause returns after a handled signal, so the loop is what keeps the process here.
    for (;;) ::pause();
}

std::string setStop(const std::string& step, int nth, const std::string& file) {
    constexpr std::pair<const char*, zr::MoveStep> kSteps[] = {{"noted", zr::MoveStep::Noted},
                                                               {"claimed", zr::MoveStep::Claimed},
                                                               {"entry", zr::MoveStep::EntryMoved},
                                                               {"moved", zr::MoveStep::Moved}};
    for (const auto& [name, value] : kSteps) {
        if (step != name) continue;
        // The count starts again at 0, so a later "stopat" does not inherit the steps seen by an
        // earlier one. An unknown step name leaves the former setting in place.
        stopAt() = StopAt{value, nth, 0, file};
        zr::setMoveStepHook(&stopHere);
        return "ok";
    }
    return "no such step";
}

} // namespace

// The peer's side: one command of the script.
class LibraryScript::Impl {
public:
    Impl(PresetLibrary& lib, std::string sync) : lib_(lib), sync_(std::move(sync)) {}

    std::string run(const std::string& line) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        // Does nothing but answer: its line in the output shows that the library is set up and the
        // script is running.
        if (command == "started") return "started";
        // "ready" and "wait" are the two halves of a meeting: one side makes a named file in the
        // sync folder, the other waits up to 30 seconds for it.
        if (command == "ready") return make(sync_ + "/" + word(words)) ? "ok" : "no sync file";
        if (command == "wait") return waitForFile(sync_ + "/" + word(words), 30000) ? "ok" : "timed out";
        if (command == "write") return written();
        if (command == "stopat") {
            const std::string step = word(words);
            return setStop(step, std::atoi(word(words).c_str()), sync_ + "/stopped");
        }
        if (command == "cutmoves") {
            std::string said;
            for (const std::string& words : lib_.takeCutMoves()) said += (said.empty() ? "" : "; ") + words;
            return said.empty() ? "none" : said;
        }
        if (command == "presets") {
            std::vector<std::string> keys;
            for (const PresetRec& p : lib_.index.presets)
                if (p.isFile()) keys.push_back(p.key);
            // Sorted, so that the answer depends on which files are listed and not on their order
            // in the index.
            std::sort(keys.begin(), keys.end());
            std::string said;
            for (const std::string& key : keys) said += (said.empty() ? "" : ", ") + key;
            return said;
        }
        if (command == "hold") return hold(lib_.presetDir() + "/" + rest(words));
        if (command == "lockfolder" || command == "unlockfolder") {
            // Opened once and kept, because a flock belongs to the open file: the unlock has to go
            // through the descriptor that took the lock. O_NOFOLLOW refuses a symbolic link in the
            // lock file's place.
            if (lock_ < 0) lock_ = ::open(lockFile().c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0200);
            if (lock_ < 0) return std::strerror(errno);
            // Without LOCK_NB this waits until another holder lets go, so the answer comes only
            // once the lock is held.
            return ::flock(lock_, command == "lockfolder" ? LOCK_EX : LOCK_UN) == 0 ? "ok" : std::strerror(errno);
        }
        if (command == "lockasreader") return lockAsReader();
        if (command == "fav" || command == "unfav") {
            const int n = presetOf(word(words));
            if (n < 0) return "no preset";
            // A favourite is an ordinary field holding "1"; "unfav" empties it.
            lib_.index.setField(n, lib_.config.favoriteKey, command == "fav" ? "1" : "");
            return written();
        }
        if (command == "tag" || command == "untag") {
            const int n = presetOf(word(words));
            if (n < 0) return "no preset";
            lib_.index.setTag(n, lib_.index.tagId(word(words), true), command == "tag");
            return written();
        }
        if (command == "field") {
            const int n = presetOf(word(words));
            // The key is one word and is read before the value, which is the rest of the line and
            // may hold blanks.
            const std::string key = word(words);
            if (n < 0) return "no preset";
            lib_.index.setField(n, key, rest(words));
            return written();
        }
        std::string err;
        if (command == "save" || command == "saveover") {
            const int bank = bankOf(word(words));
            const int made = lib_.saveInstance(bank, -1, rest(words), command == "saveover", err);
            return made >= 0 ? "saved " + lib_.index.presets[size_t(made)].key : "refused " + err;
        }
        if (command == "remove") {
            const int n = presetOf(word(words));
            if (n < 0) return "no preset";
            // Answers with the number removed, followed by the reason if there is one.
            const int count = lib_.remove({n}, &err);
            return std::to_string(count) + (err.empty() ? "" : " " + err);
        }
        if (command == "replace") {
            const int n = presetOf(word(words));
            if (n < 0) return "no preset";
            return replaced(lib_.index.presets[size_t(n)].path);
        }
        if (command == "erase") {
            const std::string path = lib_.presetDir() + "/" + word(words);
            waitPastBirthOf(path);
            std::error_code error;
            if (!std::filesystem::remove(path, error)) return "no file";
            return error ? error.message() : "ok";
        }
        if (command == "takein") {
            // A full rescan, after which presets that other programs deleted, added or renamed are
            // looked up as the disk has them.
            lib_.rescan();
            return "ok";
        }
        if (command == "rename") {
            const int n = presetOf(word(words));
            if (n < 0) return "no preset";
            return lib_.rename(n, rest(words), err, nullptr) ? "ok" : err;
        }
        if (command == "move" || command == "drag") {
            const int n = presetOf(word(words));
            // The words must be read in this order, preset then bank, as in: move "Pads/Two Words"
            // Keys.
            const int bank = bankOf(word(words));
            if (n < 0) return "no preset";
            // A paste or a drop onto the bank in the tree; a drop onto the
            // top row of the bank's list.
            const std::vector<int> placed = command == "move" ? lib_.copyPlaced({n}, nullptr, bank, -1, true, false, err)
                                                              : lib_.insertAt({n}, bank, 0, true, err);
            return std::to_string(placed.size()) + (err.empty() ? "" : " " + err);
        }
        if (command == "renamebank") {
            const int bank = bankOf(word(words));
            return lib_.renameBank(bank, rest(words), err) ? "ok" : err;
        }
        if (command == "import") {
            const int made = lib_.importBankFile(rest(words), err);
            // The blank before the reason is there even when the reason is empty, so a plain
            // success ends in a blank.
            return (made >= 0 ? "imported " + lib_.index.banks[size_t(made)].path : "refused") + " " + err;
        }
        return "unknown command " + command;
    }

private:
    // A word, or a text in double quotes (a key with blanks).
    static std::string word(std::istringstream& words) {
        std::string w;
        // std::quoted takes a plain word up to the next blank, or a quoted text in which a
        // backslash escapes the next character. At the end of the line the result is empty.
        words >> std::quoted(w);
        return w;
    }
    static std::string rest(std::istringstream& words) {
        std::string text;
        // Skips the blanks in front only; those inside and at the end belong to the text.
        std::getline(words >> std::ws, text);
        return text;
    }
    static bool make(const std::string& path) { return std::ofstream(path).good(); }
    // The file written anew beside and put in its place, as another tool
    // does: another file (the new one is made while the old one is still
    // there, so the two never share a number), the same bytes.
    static std::string replaced(const std::string& path) {
        waitPastBirthOf(path);
        std::error_code error;
        const std::string beside = path + ".new";
        // Overwrites a ".new" file left by an earlier attempt, which would otherwise make the copy
        // fail.
        std::filesystem::copy_file(path, beside, std::filesystem::copy_options::overwrite_existing, error);
        // Renaming over the old path swaps the file in one step, so a reader finds either the old
        // file or the new one.
        if (!error) std::filesystem::rename(beside, path, error);
        return error ? error.message() : "ok";
    }
    // As a save holds its own file while it writes; kept until the end.
    std::string hold(const std::string& path) {
        // O_EXCL makes this fail with a reason if the path exists, so the command holds only a
        // file it has made itself.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) return std::strerror(errno);
        // Kept from being closed, since closing the descriptor would drop the lock.
        held_.push_back(fd);
        return ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? "ok" : std::strerror(errno);
    }
    std::string lockFile() const { return lib_.presetDir() + "/" + lib_.config.metaFile + ".lock"; }
    // Every lock a user who may only read the folder can take and keep:
    // the folder's own, and the lock file's when it opens.
    std::string lockAsReader() {
        if (folder_ < 0) folder_ = ::open(lib_.presetDir().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        std::string said = ::flock(folder_, LOCK_EX | LOCK_NB) == 0 ? "folder locked" : std::strerror(errno);
        // Rights on the file may allow one way of opening and refuse another, so three are tried
        // and each reports for itself. Each open counts as a separate holder: if all three succeed
        // on a free file, the first says "locked" and the next two "busy".
        for (int flags : {O_RDONLY, O_WRONLY, O_RDWR}) {
            const int fd = ::open(lockFile().c_str(), flags | O_NOFOLLOW | O_CLOEXEC);
            if (fd < 0) {
                said += std::string(", ") + std::strerror(errno);
                continue;
            }
            held_.push_back(fd);
            said += ::flock(fd, LOCK_EX | LOCK_NB) == 0 ? ", lock file locked" : ", lock file busy";
        }
        return said;
    }
    std::string written() {
        std::string why;
        // On failure the answer is the library's own reason, so the test can see why nothing was
        // written.
        return lib_.writeMeta(&why) ? "ok" : why;
    }
    // The preset the list shows under the key's bank and name, as a user
    // picks it: one still there before one another program deleted (which
    // the list shows until its next scan); else the preset of that key.
    int presetOf(const std::string& key) const {
        const size_t slash = key.rfind('/');
        // Splits at the last slash: "Pads/Soft/Warm.orvanepreset" gives bank "Pads/Soft" and name
        // "Warm". Without a slash the user bank is meant. The extension may be left out.
        const std::string bank = slash == std::string::npos ? lib_.config.userBank : key.substr(0, slash);
        std::string name = slash == std::string::npos ? key : key.substr(slash + 1);
        if (name.ends_with(lib_.config.presetExt)) name.resize(name.size() - lib_.config.presetExt.size());
        int gone = -1;
        if (const int b = bankOf(bank); b >= 0) {
            for (int n : lib_.index.banks[size_t(b)].presets) {
                const PresetRec& p = lib_.index.presets[size_t(n)];
                if (p.name != name) continue;
                // An empty key marks a preset whose file is gone. It is only remembered, so that a
                // live one of the same name further down still wins.
                if (!p.key.empty()) return n;
                if (gone < 0) gone = n;
            }
        }
        if (gone >= 0) return gone;
        // A name the list showed before the library took in a rename of it.
        const std::optional<std::string> now = followMetaKey(key, lib_.index.moves, {});
        // Compares full keys over the whole index, with the key as given or as the recorded moves
        // lead on from it.
        for (size_t n = 0; n < lib_.index.presets.size(); ++n)
            if (lib_.index.presets[n].key == key || (now && lib_.index.presets[n].key == *now)) return int(n);
        return -1;
    }
    // The path must match exactly; an unknown one gives -1, which the callers pass on to the
    // library.
    int bankOf(const std::string& path) const {
        for (size_t b = 0; b < lib_.index.banks.size(); ++b)
            if (lib_.index.banks[b].path == path) return int(b);
        return -1;
    }

    // Only a reference, so the library must outlive the script.
    PresetLibrary& lib_;
    std::string sync_;
    std::vector<int> held_;
    // Both descriptors are opened on first use; -1 means not yet.
    int folder_ = -1;
    int lock_ = -1;
};

LibraryScript::LibraryScript(PresetLibrary& lib, std::string sync) : impl_(std::make_unique<Impl>(lib, std::move(sync))) {}
// Defined here, where Impl is complete, as unique_ptr needs the whole type to delete it.
LibraryScript::~LibraryScript() = default;

std::string LibraryScript::run(const std::string& line) {
    return impl_->run(line);
}

} // namespace zra::test
