#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace detached {

// Text as another client hands it over, made UTF-8. UTF8_STRING and
// text/plain;charset=utf-8 must already be valid UTF-8 (else the text reads
// as empty); STRING is Latin-1 and is converted.
enum class SelectionEncoding { Utf8, Latin1 };
std::string selectionTextToUtf8(std::string_view bytes, SelectionEncoding encoding);
bool isValidUtf8(std::string_view bytes);
// The length of `bytes` without a character cut at its end: what is left
// of a text kept up to a byte bound.
size_t completeUtf8Prefix(std::string_view bytes);

// Collects what another client sends of a selection: the pieces of a
// property, the chunks of an incremental (INCR) transfer. The owner decides
// how much it sends, so what is kept is capped: past the limit the data is
// cut, only its first limitBytes kept, and nothing more is taken.
class IncrReceiver {
public:
    explicit IncrReceiver(size_t limitBytes) : limitBytes(limitBytes) {}

    // A piece of the data. False once the data was cut.
    bool add(const void* bytes, size_t size);
    // A chunk of an INCR transfer: an empty one ends it.
    bool append(const void* bytes, size_t size);
    bool isFinished() const { return finished; }
    bool isCut() const { return cut; }
    size_t size() const { return data.size(); }
    void reserve(size_t bytes) { data.reserve(std::min(bytes, limitBytes)); }
    std::string take() { return std::move(data); }

private:
    size_t limitBytes;
    std::string data;
    bool finished = false;
    bool cut = false;
};

} // namespace detached
