#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr::test {

// Builds zip archives in memory for tests, with knobs to damage them on
// purpose. Not a general writer: everything fits in memory.
class ZipWriter {
public:
    enum class Method { Stored, Deflated };

    struct Entry {
        std::string name;
        std::string data;
        Method method = Method::Deflated;
        bool corruptCrc = false;
        // When non-zero, the headers claim this uncompressed size instead of the real one.
        uint64_t claimedSize = 0;
        uint16_t flags = 0;
    };

    void add(std::string_view name, std::string_view data, Method method = Method::Deflated);
    void addDirectory(std::string_view name);
    void add(Entry entry) { entries_.push_back(std::move(entry)); }
    // Writes Zip64 extra fields and end records even for small archives.
    void setZip64(bool on) { zip64_ = on; }
    void setComment(std::string_view comment) { comment_ = comment; }

    std::vector<uint8_t> build() const;

private:
    std::vector<Entry> entries_;
    bool zip64_ = false;
    std::string comment_;
};

} // namespace zr::test
