// Feeds arbitrary bytes to the analyzer look and settings reader: the
// records it accepts must write back to the same bytes, every record must
// read as its kinds without touching memory past it, and any record text
// must clean into a name that is safe as a file name.

#include "zraudio/widgets/anlv_data.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    const std::vector<zr::anlv::Record> records = zr::anlv::readRecords(data, size);
    check(records.empty() || zr::anlv::hasValidHeader(data, size));
    std::vector<uint8_t> rewritten;
    zr::anlv::beginData(rewritten);
    for (const zr::anlv::Record& record : records) {
        double value;
        qk::Color colour;
        qk::Gradient gradient;
        (void)zr::anlv::readValue(record, value);
        (void)zr::anlv::readColour(record, colour);
        if (zr::anlv::readGradient(record, gradient))
            for (const qk::GradientStop& stop : gradient.stops)
                check(stop.position >= 0.0f && stop.position <= 1.0f && stop.midpoint >= 0.0f && stop.midpoint <= 1.0f);
        const std::string_view text(reinterpret_cast<const char*>(record.data), record.size);
        zr::anlv::putBytes(rewritten, record.id, text);
        const std::string name = zr::anlv::cleanLookName(text);
        check(name.size() <= zr::anlv::kMaxLookName);
        for (unsigned char c : name) check(c >= 0x20 && std::strchr("/\\*:<>?\"|", c) == nullptr);
    }
    if (!records.empty()) check(rewritten.size() <= size && std::memcmp(rewritten.data(), data, rewritten.size()) == 0);
    return 0;
}
