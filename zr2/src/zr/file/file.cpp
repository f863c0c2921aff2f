/*
 * Wraps one open file of the shared VirtualFileSystem together with its mode, and forwards path
 * operations to that file system or to the desktop functions. Each open call closes the current
 * file and passes the result to adopt, which keeps file_ and mode_ in step. Reads, writes and
 * queries forward to file_, or give a fixed answer when nothing is open.
 */
#include "zr/file/file.h"

#include "zr/file/desktop_integration.h"
#include "zr/file/file_path.h"
#include "zr/file/virtual_file_system.h"

namespace zr {

File::File(File&& other) noexcept : file_(std::move(other.file_)), mode_(other.mode_) {
    // Moving file_ does not touch the mode, so it is reset by hand; otherwise the source would
    // report a mode with no file.
    other.mode_ = FileMode::None;
}

File& File::operator=(File&& other) noexcept {
    if (this != &other) {
        close();
        file_ = std::move(other.file_);
        mode_ = other.mode_;
        other.mode_ = FileMode::None;
    }
    return *this;
}

File::~File() {
    close();
}

// Takes ownership of file. Null means the open failed, and leaves the object closed with mode
// None.
bool File::adopt(FileSystemFileI* file, FileMode mode) {
    file_.reset(file);
    mode_ = file ? mode : FileMode::None;
    return file != nullptr;
}

bool File::openRead(FilePath const& path) {
    // Closing comes first, so a failed open also loses the file that was open before.
    close();
    return adopt(VirtualFileSystem::instance().openRead(path.view()), FileMode::Read);
}

bool File::openWrite(FilePath const& path) {
    close();
    return adopt(VirtualFileSystem::instance().openWrite(path.view()), FileMode::Write);
}

bool File::openReadWrite(FilePath const& path) {
    close();
    return adopt(VirtualFileSystem::instance().openReadWrite(path.view()), FileMode::ReadWrite);
}

bool File::open(FilePath const& path, FileMode mode) {
    switch (mode) {
    case FileMode::Read:
        return openRead(path);
    case FileMode::Write:
        return openWrite(path);
    case FileMode::ReadWrite:
        return openReadWrite(path);
    default:
        // Any other mode is refused before anything is closed, so the current file stays open.
        return false;
    }
}

void File::close() {
    file_.reset();
    mode_ = FileMode::None;
}

// The file is closed whether or not the commit succeeds, so there is no second try: another call
// answers false. The result has to be taken before close drops file_.
bool File::commit() {
    const bool ok = file_ && file_->commit();
    close();
    return ok;
}

uint64_t File::size() {
    return file_ ? file_->size() : 0;
}

size_t File::read(void* buffer, size_t itemSize, size_t count) {
    return file_ ? file_->read(buffer, itemSize, count) : 0;
}

size_t File::write(void const* data, size_t itemSize, size_t count) {
    return file_ ? file_->write(data, itemSize, count) : 0;
}

size_t File::write(std::string_view text) {
    // An item size of 1 makes the returned count a number of bytes.
    return write(text.data(), 1, text.size());
}

bool File::seek(int64_t offset, SeekOrigin origin) {
    return file_ && file_->seek(offset, origin);
}

int64_t File::tell() {
    return file_ ? file_->tell() : -1;
}

bool File::atEnd() {
    // With no file this is true, so a loop that reads until the end stops at once.
    return file_ ? file_->atEnd() : true;
}

int File::getVirtualFileType() const {
    return file_ ? file_->getVirtualFileType() : 0;
}

std::pair<uint8_t const*, uint64_t> File::getMemoryFileData() const {
    return file_ ? file_->getMemoryFileData() : std::pair<uint8_t const*, uint64_t>{nullptr, 0};
}

bool File::fileExists(std::string_view path) {
    return VirtualFileSystem::instance().fileExists(path);
}
bool File::deleteFile(std::string_view path) {
    return VirtualFileSystem::instance().deleteFile(path);
}
bool File::deleteDir(std::string_view path) {
    return VirtualFileSystem::instance().deleteDir(path);
}
bool File::makeDir(std::string_view path) {
    return VirtualFileSystem::instance().makeDir(path);
}

bool File::rename(std::string_view from, std::string_view to, bool overwrite) {
    return VirtualFileSystem::instance().rename(from, to, overwrite);
}

bool File::copyFile(std::string_view from, std::string_view to, bool overwrite) {
    return VirtualFileSystem::instance().copyFile(from, to, overwrite);
}

bool File::revealInFileManager(FilePath const& path) {
    return !path.empty() && revealPathInFileManager(path);
}

bool File::moveToTrash(FilePath const& path) {
    // Where the item went is not reported here; a caller that wants to restore it later calls
    // movePathToTrash with a TrashedItem.
    return !path.empty() && movePathToTrash(path);
}

} // namespace zr
