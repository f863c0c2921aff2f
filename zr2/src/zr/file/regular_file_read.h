#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr {

// The most that any file read whole may hold (64 MiB): a settings, state,
// layout or metadata file larger than that is not one this program wrote,
// and reading it would only stall or exhaust memory.
constexpr uint64_t kMaxWholeFileBytes = uint64_t(64) << 20;

// Reads a whole regular file (also one reached through a link) of 1 to
// maxBytes bytes through the virtual file system. Anything else is refused
// from its record alone, never opened: a pipe would wait for a writer, a
// device could be read without end, and a file larger than any the caller
// takes is not worth reading. False with `out` empty and the reason in
// `reason`; a path with nothing at it leaves the reason empty.
bool readRegularFile(std::string_view path, uint64_t maxBytes, std::vector<unsigned char>& out,
                     std::string* reason = nullptr);

// After a read refused it: a regular file larger than kMaxWholeFileBytes
// is none of this program's, and goes aside (setFileAside with `suffix`)
// so that nothing of it is lost and no later read meets it again. Returns
// what to add to the reason (", set aside as <name>"); empty for any other
// file.
std::string setAsideWhenHuge(std::string_view path, std::string_view suffix = ".bad");

} // namespace zr
