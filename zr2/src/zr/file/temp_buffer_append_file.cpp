// qk::TempBuffer::appendFile lives with the file library: loading a file
// needs zr::File, and the base library must not depend on the file library.

#include "qk/memory/temp_buffer.h"

#include "zr/file/file.h"
#include "zr/file/file_path.h"

#include <cstdint>

namespace qk {

bool TempBuffer::appendFile(std::string_view path) {
    zr::File file;
    if (!file.openRead(zr::FilePath(path))) return false;
    const uint64_t size = file.size();
    // An empty file is not appended; the terminator must still fit.
    if (size == 0 || static_cast<uint64_t>(appendPos) + size > 0x7FFFFFFE) return false;
    const int64_t end = static_cast<int64_t>(appendPos) + static_cast<int64_t>(size);
    if (end >= capacity && !resizeStorage(end + 1)) return false;
    if (file.read(data + appendPos, 1, static_cast<size_t>(size)) != size) return false;
    appendPos = static_cast<int32_t>(end);
    data[appendPos] = '\0';
    return true;
}

} // namespace qk
