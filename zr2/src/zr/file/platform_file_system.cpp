/*
 * Answers file system requests with native POSIX calls and serves open files through PosixFile,
 * which has two modes. Small reads and writes go through the stdio stream; a large read can switch
 * to direct mode, where pread fills the caller's buffer and position_ stands for the file
 * position. seek() can stay in that mode, while a write or a small read first calls leaveDirect()
 * to move the stream there. Once written_ is set, direct mode is not entered again. openRead and
 * its siblings return a new PosixFile or null, and commit() ends the use of its stream.
 */
#include "zr/file/platform_file_system.h"

#include "zr/file/folder_handle.h"
#include "zr/file/native_listing.h"
#include "zr/file/native_stat.h"
#include "zr/file/replace_file.h"
#include "zr/file/terminated_path.h"
#include "zr/file/xdg_directories.h"

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace zr {

// Takes over the stream: the destructor or commit() closes it. setvbuf must come before any other
// use of the stream, so it belongs here and not in a later call.
PosixFile::PosixFile(FILE* stream) : stream_(stream), buffer_(new char[kBufferBytes]) {
    std::setvbuf(stream_, buffer_.get(), _IOFBF, kBufferBytes);
}

// fclose may still write out bytes held in buffer_. That works because this body runs before the
// members are destroyed. A failure here goes unreported; commit() is the call that tells.
PosixFile::~PosixFile() {
    if (stream_) std::fclose(stream_);
}

uint64_t PosixFile::size() {
    // Until something is written the disk holds the whole file; after that
    // the stream may still buffer bytes past the end.
    struct stat info;
    if (!written_ && fstat(fileno(stream_), &info) == 0) return static_cast<uint64_t>(info.st_size);
    // Seeking to the end makes the stream write out what it holds, so the end counts those bytes:
    // 4096 bytes on disk with 100 more buffered after them give 4196. The caller's position is
    // then put back.
    long position = std::ftell(stream_);
    std::fseek(stream_, 0, SEEK_END);
    long end = std::ftell(stream_);
    std::fseek(stream_, position, SEEK_SET);
    return end < 0 ? 0 : static_cast<uint64_t>(end);
}

// Once direct mode is on, the answer is true for a request of any size, so read() has to compare
// the size again before it calls readDirect().
bool PosixFile::canReadDirect(size_t bytes) {
    if (direct_) return true;
    // Written bytes may still sit in the stream, and an end or error the
    // stream has seen must stay as stdio reports it.
    if (bytes < kBufferBytes || written_ || std::feof(stream_) || std::ferror(stream_)) return false;
    // ftello gives the caller's position, not the descriptor's, which runs ahead by what the
    // stream has buffered. After a 10-byte read the descriptor may stand at 4096, yet the direct
    // read must start at 10.
    off_t position = ftello(stream_);
    if (position < 0) return false; // pipes and the like stay buffered
    position_ = position;
    directEnd_ = false;
    direct_ = true;
    return true;
}

// Repeats pread until the request is filled, since one call may return less than asked. The count
// can be short at the end or on an error.
size_t PosixFile::readDirect(void* buffer, size_t bytes) {
    int fd = fileno(stream_);
    size_t done = 0;
    while (done < bytes) {
        // pread leaves the descriptor's offset alone, so whatever the stream
        // read ahead stays valid for its next use.
        ssize_t got = pread(fd, static_cast<char*>(buffer) + done, bytes - done, static_cast<off_t>(position_));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Zero bytes mean the end and a negative result an error, so atEnd() stays false after
            // a failed read.
            directEnd_ = got == 0;
            break;
        }
        done += static_cast<size_t>(got);
        position_ += got;
    }
    return done;
}

bool PosixFile::leaveDirect() {
    if (!direct_) return true;
    // The seek also drops the stream's read-ahead and its end mark, both out of date by now. If it
    // fails, direct mode and position_ stay as they were.
    if (fseeko(stream_, static_cast<off_t>(position_), SEEK_SET) != 0) return false;
    direct_ = false;
    return true;
}

size_t PosixFile::read(void* buffer, size_t itemSize, size_t count) {
    if (itemSize == 0 || count == 0) return 0;
    // Tested by division because itemSize * count could wrap around to a small number and pass for
    // a short read.
    bool fits = count <= SIZE_MAX / itemSize;
    if (fits && canReadDirect(itemSize * count)) {
        // glibc asks the system again for a large read after the end, but a
        // small one finds the end kept until a seek; both stay so.
        if (itemSize * count >= kBufferBytes) return readDirect(buffer, itemSize * count) / itemSize;
        // The division above drops an incomplete last item, as fread does: six items of 1000 bytes
        // from a file of 5500 return 5. A small request reaches this line only in direct mode, and
        // has to move the stream to position_ before fread can serve it.
        if (directEnd_ || !leaveDirect()) return 0;
    }
    return std::fread(buffer, itemSize, count, stream_);
}

size_t PosixFile::write(void const* data, size_t itemSize, size_t count) {
    // The stream must stand at position_ before it takes the bytes, or they would land where the
    // stream was left. written_ is never cleared, so from here on size() asks the stream and large
    // reads stay buffered.
    if (!leaveDirect()) return 0;
    written_ = true;
    return std::fwrite(data, itemSize, count, stream_);
}

bool PosixFile::seek(int64_t offset, SeekOrigin origin) {
    int64_t base = 0;
    // In direct mode the seek is plain arithmetic on position_. The stream does it only when the
    // base cannot be found, and then needs its own position set first, as SEEK_CUR counts from
    // there.
    if (direct_ && directSeekBase(origin, base)) return moveDirect(base, offset);
    if (!leaveDirect()) return false;
    int whence = origin == End ? SEEK_END : origin == Current ? SEEK_CUR : SEEK_SET;
    return fseeko(stream_, static_cast<off_t>(offset), whence) == 0;
}

bool PosixFile::directSeekBase(SeekOrigin origin, int64_t& base) {
    if (origin != End) {
        base = origin == Current ? position_ : 0;
        return true;
    }
    struct stat info;
    if (fstat(fileno(stream_), &info) != 0) return false;
    // The size is asked anew for each seek from the end, so bytes appended since the last one
    // count.
    base = static_cast<int64_t>(info.st_size);
    return true;
}

// The base is never negative, so -base cannot overflow. From base 100 an offset of -100 lands on 0
// and -101 is refused. A target past the end is accepted, and a read there finds the end.
bool PosixFile::moveDirect(int64_t base, int64_t offset) {
    // Only the kept position moves, so a seek between large reads costs no
    // call; the stream follows when something else needs it.
    if (offset < 0 ? offset < -base : offset > INT64_MAX - base) {
        errno = EINVAL;
        return false; // refused, as fseeko refuses, with the position kept
    }
    position_ = base + offset;
    directEnd_ = false;
    return true;
}

int64_t PosixFile::tell() {
    return direct_ ? position_ : ftello(stream_);
}

bool PosixFile::atEnd() {
    return direct_ ? directEnd_ : std::feof(stream_) != 0;
}

// Has to be the last use of the file: the stream is gone afterwards whatever the result, and a
// second call returns false.
bool PosixFile::commit() {
    if (!stream_) return false;
    // A full disk or a failing device often shows only here, when the
    // buffer is written back, not in the write calls before.
    bool ok = std::fflush(stream_) == 0 && fsync(fileno(stream_)) == 0;
    const int firstError = errno;
    // fclose stands first in the condition so that it runs even when flushing or syncing failed.
    ok = std::fclose(stream_) == 0 && ok;
    // fclose ends the stream even when it reports an error, so the destructor must not close it
    // again.
    stream_ = nullptr;
    // The caller reports why: the first refusal, not what closing said after it.
    if (!ok && firstError != 0) errno = firstError;
    return ok;
}

namespace {

FileSystemFileI* openStream(std::string_view path, char const* mode) {
    FILE* stream = std::fopen(TerminatedPath(path).c_str(), mode);
    return stream ? new PosixFile(stream) : nullptr;
}

// A variable set to nothing counts as unset; both give an empty path.
FilePath environmentPath(char const* name) {
    char const* value = std::getenv(name);
    return value && value[0] ? FilePath(value) : FilePath();
}

FilePath workingDirectory() {
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof buffer) ? FilePath(buffer) : FilePath();
}

FilePath executablePath() {
    char buffer[PATH_MAX + 1];
    ssize_t length = readlink("/proc/self/exe", buffer, PATH_MAX);
    if (length <= 0) return FilePath();
    // readlink does not terminate the text, so the length it returned bounds the view.
    return FilePath(std::string_view(buffer, static_cast<size_t>(length)));
}

} // namespace

// An empty root becomes "/", which also keeps back() valid, and "/data" becomes "/data/". A root
// already ending in a slash of either kind is kept.
PlatformFileSystem::PlatformFileSystem(std::string_view root) {
    std::string text(root.empty() ? "/" : root);
    if (text.back() != '/' && text.back() != '\\') text.push_back('/');
    root_ = qk::ImmutableString(text);
}

// Opening a named pipe waits for a writer; opened without waiting, the
// reads that follow see whatever a writer sends, or the end at once.
FileSystemFileI* PlatformFileSystem::openRead(std::string_view path) {
    const int fd = ::open(TerminatedPath(path).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const int flags = fcntl(fd, F_GETFL);
    // Only the opening is meant not to wait. The flag is cleared again, with the others kept, so
    // that a later read waits for data instead of failing with EAGAIN.
    FILE* stream = flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0 ? fdopen(fd, "rb") : nullptr;
    // A failed fdopen leaves the descriptor with its caller, so it is closed here.
    if (stream == nullptr) {
        ::close(fd);
        return nullptr;
    }
    return new PosixFile(stream);
}
FileSystemFileI* PlatformFileSystem::openWrite(std::string_view path) {
    // Creates the file, or cuts an existing one to nothing at once, before any write.
    return openStream(path, "wb");
}
FileSystemFileI* PlatformFileSystem::openReadWrite(std::string_view path) {
    // The file must exist; it is neither created nor cut.
    return openStream(path, "r+b");
}

bool PlatformFileSystem::deleteFile(std::string_view path) {
    return std::remove(TerminatedPath(path).c_str()) == 0;
}
bool PlatformFileSystem::deleteDir(std::string_view path) {
    return rmdir(TerminatedPath(path).c_str()) == 0;
}
bool PlatformFileSystem::makeDir(std::string_view path) {
    // The mode is narrowed by the umask. Parent folders are not made, and a folder already there
    // gives false.
    return mkdir(TerminatedPath(path).c_str(), 0777) == 0;
}

bool PlatformFileSystem::syncFolder(std::string_view path) {
    // An empty path means the working directory, as for a file named without a folder. Syncing a
    // folder makes the names in it last, which syncing a file alone does not promise.
    const int fd = ::open(TerminatedPath(path.empty() ? "." : path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // Some file systems cannot sync a folder at all; that is no failure.
    const bool ok = fsync(fd) == 0 || errno == EINVAL;
    ::close(fd);
    return ok;
}

bool PlatformFileSystem::rename(std::string_view from, std::string_view to) {
    // An existing file at the target is replaced in one step. Moving to another file system fails,
    // since nothing is copied.
    return std::rename(TerminatedPath(from).c_str(), TerminatedPath(to).c_str()) == 0;
}

bool PlatformFileSystem::renameNoReplace(std::string_view from, std::string_view to) {
    TerminatedPath source(from), target(to);
    return renameWithoutReplacing(source.c_str(), target.c_str());
}

bool PlatformFileSystem::saveFile(std::string_view path, std::string_view bytes, SaveMode mode,
                                  ReplaceFileResult& out) {
    // The qualifier is needed because this method hides the free function of the same name. The
    // return value is true whatever happened; how the save went is in `out`.
    out = zr::saveFile(path, bytes, mode);
    return true;
}

FileSystemFileI* PlatformFileSystem::openWriteNew(std::string_view path) {
    // The "x" makes the opening fail when the name is taken, so nothing existing is cut.
    return openStream(path, "wbx");
}

bool PlatformFileSystem::isLink(std::string_view path) const {
    struct stat st;
    return lstat(TerminatedPath(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Links are followed, so a link and its target share one identity. Both numbers are needed because
// an inode number is unique only within its device.
bool PlatformFileSystem::getFileIdentity(std::string_view path, FileIdentity& out) const {
    struct stat st;
    if (stat(TerminatedPath(path).c_str(), &st) != 0) return false;
    out.device = uint64_t(st.st_dev);
    out.inode = uint64_t(st.st_ino);
    return true;
}


bool PlatformFileSystem::getEntryStatus(std::string_view path, bool followLinks, EntryStatus& out) const {
    TerminatedPath native(path);
    struct stat st;
    // For a link whose target is gone, following fails and not following still answers. `out` is
    // left alone on failure.
    if ((followLinks ? ::stat(native.c_str(), &st) : ::lstat(native.c_str(), &st)) != 0) return false;
    out = entryStatusOf(st);
    return true;
}

bool PlatformFileSystem::readLink(std::string_view path, std::string& target) const {
    return nativeReadLink(TerminatedPath(path).c_str(), 255, target);
}

bool PlatformFileSystem::makeLink(std::string_view path, std::string_view target) {
    // symlink takes the target first. The target is stored as text without being looked up, so it
    // need not exist.
    return ::symlink(std::string(target).c_str(), TerminatedPath(path).c_str()) == 0;
}

bool PlatformFileSystem::makeFifo(std::string_view path, uint32_t permissions) {
    TerminatedPath native(path);
    if (::mkfifo(native.c_str(), 0600) != 0) return false;
    // Its own bits, not narrowed by the umask; a failure leaves it private.
    ::chmod(native.c_str(), permissions & kCopiedPermissionBits);
    return true;
}

FileSystemFileI* PlatformFileSystem::openWriteNewPrivate(std::string_view path) {
    // O_EXCL refuses a name already taken, even by a dangling link. The private mode is given at
    // creation, so the file is at no moment open to others.
    const int fd = ::open(TerminatedPath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        // close and unlink may overwrite errno, so the reason is kept for the caller. The file
        // removed is the one just created, as O_EXCL has shown.
        const int error = errno;
        ::close(fd);
        ::unlink(TerminatedPath(path).c_str());
        errno = error;
        return nullptr;
    }
    return new PosixFile(stream);
}

bool PlatformFileSystem::makeDirPrivate(std::string_view path) {
    return mkdir(TerminatedPath(path).c_str(), 0700) == 0;
}

bool PlatformFileSystem::setPermissions(std::string_view path, uint32_t permissions) {
    return ::chmod(TerminatedPath(path).c_str(), mode_t(permissions & kCopiedPermissionBits)) == 0;
}

bool PlatformFileSystem::setTimes(std::string_view path, int64_t accessedNs, int64_t modifiedNs) {
    // utimensat expects the access time first. With AT_SYMLINK_NOFOLLOW a link gets the times
    // itself and its target keeps its own.
    const struct timespec times[2] = {timespecOfNs(accessedNs), timespecOfNs(modifiedNs)};
    return ::utimensat(AT_FDCWD, TerminatedPath(path).c_str(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

FileInfo PlatformFileSystem::getFileInfo(std::string_view path) const {
    TerminatedPath native(path);
    FileInfo info = nativeFileInfo(native.c_str(), true);
    // The name is judged as given, by its last part: "a/.git" is hidden and "a/.git/x" is not. For
    // a link, its own name counts.
    if (info.exists() || info.type == FileInfo::Other)
        info.isHidden = FilePath(path).getFileNameView().starts_with('.');
    return info;
}

FilePath PlatformFileSystem::getSpecialDirectory(SpecialDirectory which) const {
    switch (which) {
    case SpecialDirectory::WorkingDirectory:
        return workingDirectory();
    case SpecialDirectory::Executable:
        return executablePath();
    case SpecialDirectory::Temporary:
        return FilePath("/tmp/");
    case SpecialDirectory::Home:
        return environmentPath("HOME");
    case SpecialDirectory::Desktop:
        return xdgUserDirectory("DESKTOP", "Desktop");
    case SpecialDirectory::ApplicationSupport:
        return xdgDataHome();
    default:
        return FilePath();
    }
}

bool PlatformFileSystem::iteratorOpenHandle(void** handle, FilePath const& dir, FilePath& entry) const {
    return openNativeListing(dir.c_str(), handle, dir, entry);
}

bool PlatformFileSystem::iteratorNext(void** handle, FilePath const& dir, FilePath& entry) const {
    return nextNativeListingEntry(handle, dir, entry);
}

bool PlatformFileSystem::iteratorCloseHandle(void** handle) const {
    return closeNativeListing(handle);
}

bool PlatformFileSystem::iteratorGetFileInfo(FileInfo& info, void*, FilePath const& entry) const {
    // Returns true even when the entry has vanished since it was listed; the record then tells.
    info = getFileInfo(entry.view());
    return true;
}

uint32_t PlatformFileSystem::iteratorGetFileType(void* handle, FilePath const& entry) const {
    const uint32_t listed = nativeListingEntryType(handle);
    return listed != FileInfo::None ? listed : getFileInfo(entry.view()).type;
}

uint64_t PlatformFileSystem::iteratorGetFileNumber(void* handle) const {
    return nativeListingEntryNumber(handle);
}

bool PlatformFileSystem::iteratorGetDisplayName(qk::ImmutableString&, void*) const {
    return false;
}

} // namespace zr
