#include "qk/memory/temp_buffer.h"

#include "qk/core/memory.h"

#include <cstdlib>

namespace qk {

namespace {

constexpr int64_t kMaxContent = 0x7FFFFFFF;

} // namespace

TempBuffer::TempBuffer(const TempBuffer& other) {
    const int64_t wanted = other.capacity > other.appendPos + int64_t{1} ? other.capacity : other.appendPos + int64_t{1};
    if (wanted <= 0 || other.data == nullptr) return;
    if (!resizeStorage(wanted)) return;
    if (other.appendPos > 0 && !append(other.data, other.appendPos)) return;
    data[appendPos] = '\0';
}

TempBuffer::TempBuffer(TempBuffer&& other) noexcept
    : data(other.data), capacity(other.capacity), appendPos(other.appendPos) {
    other.data = nullptr;
    other.capacity = 0;
    other.appendPos = 0;
}

TempBuffer::~TempBuffer() {
    std::free(data);
}

int32_t TempBuffer::getAppendReserveSize(int32_t needed) {
    if (needed < 16) return 32;
    if (needed < 0x40000000) return needed * 2;
    return 0x7FFFFFFF;
}

bool TempBuffer::resizeStorage(int64_t size) {
    if (size > kMaxContent) return false;
    void* fresh = std::realloc(data, static_cast<size_t>(size));
    if (fresh == nullptr) return false;
    data = static_cast<char*>(fresh);
    capacity = static_cast<int32_t>(size);
    return true;
}

bool TempBuffer::ensureForAppend(int64_t needed) {
    if (needed > kMaxContent) return false;
    if (capacity >= needed) return true;
    return resizeStorage(getAppendReserveSize(static_cast<int32_t>(needed)));
}

bool TempBuffer::reserve(int32_t size) {
    if (capacity >= size) return true;
    return resizeStorage(size);
}

bool TempBuffer::append(const void* bytes, int32_t size) {
    if (size < 0) return false;
    if (!ensureForAppend(int64_t{appendPos} + size)) return false;
    if (data == nullptr) return false;
    memCopy(data + appendPos, bytes, static_cast<size_t>(size));
    appendPos += size;
    return true;
}

bool TempBuffer::appendSpace(int32_t size) {
    if (size < 0) return false;
    if (!ensureForAppend(int64_t{appendPos} + size)) return false;
    appendPos += size;
    return true;
}

bool TempBuffer::appendTerminated(const char* text, int32_t length) {
    if (!ensureForAppend(int64_t{appendPos} + length + 1)) return false;
    if (data == nullptr) return false;
    memCopy(data + appendPos, text, static_cast<size_t>(length));
    data[appendPos + length] = '\0';
    appendPos += length;
    return true;
}

bool TempBuffer::appendString(std::string_view text) {
    if (text.size() >= static_cast<size_t>(kMaxContent)) return false;
    return appendTerminated(text.data(), static_cast<int32_t>(text.size()));
}

bool TempBuffer::appendPath(std::string_view path) {
    const size_t separator = path.find_last_of("/\\");
    if (separator == std::string_view::npos) {
        const int64_t needed = int64_t{appendPos} + 3;
        if (capacity < needed && !resizeStorage(needed)) return false;
        return appendTerminated("./", 2);
    }
    // Directory part including the separator, with room for the terminator.
    const int64_t directoryLength = static_cast<int64_t>(separator) + 1;
    const int64_t needed = int64_t{appendPos} + directoryLength + 1;
    if (needed > kMaxContent) return false;
    if (capacity < needed && !resizeStorage(needed)) return false;
    return appendTerminated(path.data(), static_cast<int32_t>(directoryLength));
}

} // namespace qk
