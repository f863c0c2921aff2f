#pragma once

#include <cstdint>
#include <string_view>

namespace qk {

// Growable byte buffer with an append position, for assembling text or raw
// bytes piece by piece and for loading whole files. Text appends keep the
// content NUL-terminated while the position stays before the terminator, so
// successive appends concatenate into one C string. Content never exceeds
// 0x7FFFFFFF bytes. Every append reports failure as false and leaves content
// and position unchanged. One thread only.
class TempBuffer {
public:
    TempBuffer() = default;
    TempBuffer(const TempBuffer& other);
    TempBuffer(TempBuffer&& other) noexcept;
    TempBuffer& operator=(const TempBuffer&) = delete;
    TempBuffer& operator=(TempBuffer&&) = delete;
    ~TempBuffer();

    bool reserve(int32_t size);
    bool append(const void* bytes, int32_t size);
    bool appendSpace(int32_t size);
    bool appendString(std::string_view text);
    bool appendPath(std::string_view path);
    // Loads a whole file of the virtual file system plus a NUL. Defined in
    // the file library (zr_file), which callers of it link.
    bool appendFile(std::string_view path);

    void setAppendPos(int32_t pos) { appendPos = pos; }
    static int32_t getAppendReserveSize(int32_t needed);

    char* getData() const { return data; }
    int32_t getCapacity() const { return capacity; }
    int32_t getAppendPos() const { return appendPos; }
    std::string_view view() const { return {data, static_cast<size_t>(data != nullptr ? appendPos : 0)}; }

private:
    bool resizeStorage(int64_t size);
    bool ensureForAppend(int64_t needed);
    bool appendTerminated(const char* text, int32_t length);

    char* data = nullptr;
    int32_t capacity = 0;
    int32_t appendPos = 0;
};

} // namespace qk
