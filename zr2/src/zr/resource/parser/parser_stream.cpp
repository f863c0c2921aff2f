#include "zr/resource/parser/parser_stream.h"

#include "zr/file/file_path.h"
#include "zr/resource/parser/parser.h"

#include <cstring>

namespace zr {

int DataParserStream::getMoreData(char* buffer, int capacity) {
    if (capacity <= 0) return 0;
    size_t n = remaining < size_t(capacity) ? remaining : size_t(capacity);
    std::memcpy(buffer, data, n);
    data += n;
    remaining -= n;
    return int(n);
}

int FileParserStream::getMoreData(char* buffer, int capacity) {
    if (capacity <= 0) return 0;
    return int(file.read(buffer, 1, size_t(capacity)));
}

bool FileParserStream::read(std::string_view path, ParserTarget* target) {
    if (!file.openRead(FilePath(path))) return false;
    Parser parser;
    bool parsed = parser.read(this, target) == 0;
    file.close();
    return parsed;
}

} // namespace zr
