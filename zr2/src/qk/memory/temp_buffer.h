#pragma once

#include <cstdint>
#include <string_view>

namespace qk {

// Byte buffer plus write cursor, used to build text or binary data in parts
// and to hold whole files. Text appends write a trailing NUL but leave the
// cursor on it, so the next append overwrites it and the result reads as a
// single C string. Size is capped at 0x7FFFFFFF. A failed append returns
// false and changes nothing. Single-threaded.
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
