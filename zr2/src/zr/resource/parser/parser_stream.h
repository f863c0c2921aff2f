#pragma once

#include "zr/file/file.h"

#include <cstddef>
#include <string_view>

namespace zr {

class ParserTarget;

// A source of bytes for the parser.
class ParserStream {
public:
    virtual ~ParserStream() = default;
    // Bytes written into buffer, at most capacity; 0 at the end.
    virtual int getMoreData(char* buffer, int capacity) = 0;
};

// Bytes of a block of memory that outlives the stream.
class DataParserStream : public ParserStream {
public:
    DataParserStream(const char* data, size_t length) : data(data), remaining(length) {}
    explicit DataParserStream(std::string_view text) : DataParserStream(text.data(), text.size()) {}
    int getMoreData(char* buffer, int capacity) override;

private:
    const char* data;
    size_t remaining;
};

// Bytes of a file of the virtual file system.
class FileParserStream : public ParserStream {
public:
    int getMoreData(char* buffer, int capacity) override;
    // False when the file cannot be opened or the parser fails; true when the
    // whole file was parsed.
    bool read(std::string_view path, ParserTarget* target);

private:
    File file;
};

} // namespace zr
