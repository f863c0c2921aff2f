#include "zraudio/file/pcm_read_window.h"

#include "zr/file/file.h"

#include <algorithm>
#include <cstring>

namespace zr {

PcmReadWindow::PcmReadWindow(File const& file, uint32_t frameBytes, int64_t dataStart, int64_t dataEnd,
                             size_t bufferBytes)
    : frameBytes_(std::max<uint32_t>(frameBytes, 1)), dataEnd_(std::max(dataEnd, dataStart)),
      // A buffer never needs to be larger than the data it reads from.
      capacity_(std::max<size_t>(
          std::min<uint64_t>(bufferBytes, uint64_t(dataEnd_ - dataStart)) / frameBytes_ * frameBytes_,
          frameBytes_)),
      start_(dataStart) {
    if (file.getMemoryFileData().first == nullptr) buffer_.reset(new uint8_t[capacity_]);
}

PcmReadWindow::Frames PcmReadWindow::frames(File& file, int64_t offset, uint32_t wanted) {
    if (wanted == 0) return {reinterpret_cast<uint8_t const*>(""), 0};
    Frames const direct = inMemory(file, offset, wanted);
    return direct.count > 0 ? direct : fromBuffer(file, offset, wanted);
}

PcmReadWindow::Frames PcmReadWindow::inMemory(File& file, int64_t offset, uint32_t wanted) const {
    auto const [data, size] = file.getMemoryFileData();
    uint64_t const end = std::min<uint64_t>(size, uint64_t(dataEnd_));
    if (data == nullptr || offset < 0 || uint64_t(offset) >= end) return {};
    // Only whole frames; a partial last one is read and padded.
    uint64_t const count = std::min<uint64_t>(wanted, (end - uint64_t(offset)) / frameBytes_);
    return {data + offset, uint32_t(count)};
}

PcmReadWindow::Frames PcmReadWindow::fromBuffer(File& file, int64_t offset, uint32_t wanted) {
    int64_t const at = offset - start_;
    if (at < 0 || at >= int64_t(held_)) return fill(file, offset, wanted);
    uint32_t const count = uint32_t(std::min<size_t>(wanted, (held_ - size_t(at)) / frameBytes_));
    return {buffer_.get() + at, count};
}

PcmReadWindow::Frames PcmReadWindow::fill(File& file, int64_t offset, uint32_t wanted) {
    if (!buffer_) buffer_.reset(new uint8_t[capacity_]);
    // Reading on from the buffer's end (or from the data's start on the
    // first call) is taken as playing through: fetch as much as fits.
    bool const onwards = offset == start_ + int64_t(held_);
    size_t const asked = std::min<size_t>(size_t(wanted) * frameBytes_, capacity_);
    int64_t const dataLeft = std::max<int64_t>(dataEnd_ - offset, 0);
    size_t const bytes = onwards ? std::max<size_t>(asked, std::min<uint64_t>(capacity_, uint64_t(dataLeft))) : asked;
    held_ = 0;
    start_ = offset;
    // Reading on needs no seek, which on a buffered stream would cost a
    // system call; someone else may have moved the file, though.
    if (file.tell() != offset && !file.seek(offset, File::SeekOrigin::Begin)) return {};
    size_t const got = file.read(buffer_.get(), 1, bytes);
    if (got < asked) {
        // Frames that cannot be read are silence, for this call only.
        std::memset(buffer_.get() + got, 0, asked - got);
        return {buffer_.get(), uint32_t(asked / frameBytes_)};
    }
    held_ = got / frameBytes_ * frameBytes_;
    return {buffer_.get(), uint32_t(std::min<size_t>(wanted, held_ / frameBytes_))};
}

} // namespace zr
