#pragma once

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

// Collects the chunks of an incremental (INCR) transfer. The owner decides
// how much it sends, so the total is capped: past the limit the transfer
// fails and what came so far is dropped.
class IncrReceiver {
public:
    explicit IncrReceiver(size_t limitBytes) : limitBytes(limitBytes) {}

    // An empty chunk ends the transfer. False once the transfer failed.
    bool append(const void* bytes, size_t size);
    bool isFinished() const { return finished; }
    bool hasFailed() const { return failed; }
    std::string take() { return std::move(data); }

private:
    size_t limitBytes;
    std::string data;
    bool finished = false;
    bool failed = false;
};

} // namespace detached
