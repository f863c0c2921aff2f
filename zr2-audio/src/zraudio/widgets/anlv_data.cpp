/*
 * Turns values, colours, gradients and byte strings into ANLV records and back, and forms the
 * names and paths of look files. Writing starts with beginData, after which each put call appends
 * a four-byte head and its data. For reading, readRecords checks the header and splits the data
 * into records that point into the caller's bytes, so those must outlive them. The read functions
 * then check a record's size before they use its data. Integers are shifted in and out byte by
 * byte, so the layout doesn't depend on the machine's byte order.
 */
#include "zraudio/widgets/anlv_data.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zr::anlv {

namespace {

constexpr uint8_t kMagic[4] = {'A', 'N', 'L', 'V'};
constexpr size_t kRecordHead = 4;
// Position, midpoint and colour, four bytes each.
constexpr size_t kStopSize = 12;

void putU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void putF32(std::vector<uint8_t>& out, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    putU32(out, bits);
}

uint16_t getU16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t getU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float getF32(const uint8_t* p) {
    const uint32_t bits = getU32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// The size is narrowed to 16 bits, so callers must keep it within 65535. The largest gradient
// takes 2 + 12 * 64 = 770 bytes, and putBytes cuts its input.
void putHead(std::vector<uint8_t>& out, uint16_t id, size_t size) {
    putU16(out, id);
    putU16(out, uint16_t(size));
}

float unit(float v) {
    // NaN is tested first because clamp's comparisons would all fail and let it through.
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

bool mustReplace(unsigned char c) {
    // Taking an unsigned char keeps bytes from 0x80 up, as in UTF-8 names, from counting as
    // control characters. strchr would also match a zero byte, but the first test has caught it by
    // then.
    return c < 0x20 || std::strchr("/\\*:<>?\"|", c) != nullptr;
}

} // namespace

uint32_t toArgb(qk::Color c) {
    return uint32_t(c.a()) << 24 | uint32_t(c.r()) << 16 | uint32_t(c.g()) << 8 | c.b();
}

qk::Color fromArgb(uint32_t argb) {
    // Swaps red and blue, because the colour's own word has red in the lowest byte: 0xFF112233 is
    // passed on as 0xFF332211.
    return qk::Color((argb & 0xFF000000u) | (argb & 0xFF) << 16 | (argb & 0xFF00) | (argb >> 16 & 0xFF));
}


void beginData(std::vector<uint8_t>& out) {
    out.clear();
    for (uint8_t byte : kMagic) out.push_back(byte);
    putU32(out, kVersion);
}

void putValue(std::vector<uint8_t>& out, uint16_t id, double value) {
    putHead(out, id, 8);
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    putU32(out, uint32_t(bits));
    putU32(out, uint32_t(bits >> 32));
}

void putColour(std::vector<uint8_t>& out, uint16_t id, qk::Color colour) {
    putHead(out, id, 4);
    putU32(out, toArgb(colour));
}

void putGradient(std::vector<uint8_t>& out, uint16_t id, const qk::Gradient& gradient) {
    // Head and count both use the clipped number, so they agree with the stops that follow. One
    // stop gives a size of 14.
    const int n = std::min(gradient.count(), kMaxGradientStops);
    putHead(out, id, 2 + kStopSize * size_t(n));
    putU16(out, uint16_t(n));
    for (int i = 0; i < n; ++i) {
        const qk::GradientStop& stop = gradient.stops[size_t(i)];
        putF32(out, stop.position);
        putF32(out, stop.midpoint);
        putU32(out, toArgb(stop.color));
    }
}

void putBytes(std::vector<uint8_t>& out, uint16_t id, std::string_view bytes) {
    const size_t size = std::min<size_t>(bytes.size(), 0xFFFF);
    putHead(out, id, size);
    out.insert(out.end(), bytes.begin(), bytes.begin() + long(size));
}

bool hasValidHeader(const uint8_t* data, size_t size) {
    return data != nullptr && size >= kHeaderSize && std::memcmp(data, kMagic, 4) == 0 &&
           getU32(data + 4) == kVersion;
}

std::vector<Record> readRecords(const uint8_t* data, size_t size) {
    std::vector<Record> records;
    if (!hasValidHeader(data, size)) return records;
    // The offset never passes size, so the unsigned subtraction can't wrap: the header check
    // ensures 8 bytes, and each length is tested before it is added. Fewer than 4 bytes left over
    // are ignored.
    for (size_t at = kHeaderSize; size - at >= kRecordHead;) {
        const uint16_t id = getU16(data + at), length = getU16(data + at + 2);
        at += kRecordHead;
        if (size - at < length) break;
        records.push_back({id, data + at, length});
        at += length;
    }
    return records;
}

bool readValue(const Record& record, double& value) {
    if (record.size != 8) return false;
    const uint64_t bits = uint64_t(getU32(record.data)) | uint64_t(getU32(record.data + 4)) << 32;
    std::memcpy(&value, &bits, 8);
    return true;
}

bool readColour(const Record& record, qk::Color& colour) {
    if (record.size != 4) return false;
    colour = fromArgb(getU32(record.data));
    return true;
}

bool readGradient(const Record& record, qk::Gradient& gradient) {
    if (record.size < 2) return false;
    const size_t n = getU16(record.data);
    // Two stops need at least 26 bytes, and extra bytes after them are accepted. The count isn't
    // held to kMaxGradientStops here; the record's size limits it.
    if (record.size < 2 + kStopSize * n) return false;
    gradient = qk::Gradient();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* stop = record.data + 2 + kStopSize * i;
        gradient.stops.push_back({fromArgb(getU32(stop + 8)), unit(getF32(stop)), unit(getF32(stop + 4))});
    }
    return true;
}

// Trims before it replaces, so " ..a/b. " becomes "a-b". A name of only dots and spaces comes back
// empty, which saveLook refuses.
std::string cleanLookName(std::string_view name) {
    const auto trimmed = [](char c) { return c == '.' || c == ' '; };
    while (!name.empty() && trimmed(name.front())) name.remove_prefix(1);
    while (!name.empty() && trimmed(name.back())) name.remove_suffix(1);
    std::string clean(name.substr(0, kMaxLookName));
    for (char& c : clean)
        if (mustReplace(static_cast<unsigned char>(c))) c = '-';
    return clean;
}

std::string lookFilePath(std::string_view folder, std::string_view name) {
    std::string path(folder);
    path += '/';
    path += name;
    path += kLookSuffix;
    return path;
}

} // namespace zr::anlv
