#pragma once

#include "qk/math/color.h"
#include "qk/math/gradient.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zr::anlv {

// Analyzer looks and saved analyzer settings: "ANLV", version 1, then
// records of u16 id, u16 size and size bytes, all little-endian.
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 8;
constexpr int kMaxGradientStops = 64;
constexpr size_t kMaxLookName = 47;
constexpr std::string_view kLookSuffix = ".zralook";

// Colour words as the files write them, 0xAARRGGBB.
uint32_t toArgb(qk::Color c);
qk::Color fromArgb(uint32_t argb);

struct Record {
    uint16_t id;
    const uint8_t* data;
    uint16_t size;
};

// Clears out and writes the header.
void beginData(std::vector<uint8_t>& out);
void putValue(std::vector<uint8_t>& out, uint16_t id, double value);
// Stored as 0xAARRGGBB.
void putColour(std::vector<uint8_t>& out, uint16_t id, qk::Color colour);
// At most 64 stops are written; an empty gradient writes n = 0.
void putGradient(std::vector<uint8_t>& out, uint16_t id, const qk::Gradient& gradient);
void putBytes(std::vector<uint8_t>& out, uint16_t id, std::string_view bytes);

// False for null data, fewer than 8 bytes, a wrong magic or version.
bool hasValidHeader(const uint8_t* data, size_t size);
// The records after a valid header, in order; the walk ends at a record
// that runs past the end, keeping those before it.
std::vector<Record> readRecords(const uint8_t* data, size_t size);

// Record data of the three kinds; false when the size does not fit. A
// gradient of n = 0 reads as no stops; positions and midpoints are kept in 0..1.
bool readValue(const Record& record, double& value);
bool readColour(const Record& record, qk::Color& colour);
bool readGradient(const Record& record, qk::Gradient& gradient);

// A look name safe as a file name: no leading or trailing dots and spaces,
// at most 47 characters, and "-" for path separators, wildcards, quotes,
// colons, angle brackets, bars and control characters.
std::string cleanLookName(std::string_view name);
// "{folder}/{name}.zralook".
std::string lookFilePath(std::string_view folder, std::string_view name);

} // namespace zr::anlv
