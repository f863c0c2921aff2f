/*
 * Writes timed channel messages as a one-track MIDI file and reads such a file back into frames.
 * The writer builds the track in memory first, because its length stands in front of it. The
 * reader goes through a cursor whose `ok` stays false after the first failed read, so readMidiFile
 * can check it at a few points and not after each byte.
 */
#include "smf_file.h"

#include <fstream>
#include <iterator>

namespace orvane::e2e {

namespace {

constexpr uint16_t kDivision = 480;
constexpr uint32_t kTempo = 480000; // microseconds per quarter: one tick per millisecond

// Seven bits to a byte, highest group first, the top bit set on all but the last: 200 becomes 0x81
// 0x48. Zero still takes one byte, hence the do loop.
void putVarLength(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t groups[5];
    int n = 0;
    do {
        groups[n++] = uint8_t(value & 0x7F);
        value >>= 7;
    } while (value != 0);
    while (n-- > 0) out.push_back(uint8_t(groups[n] | (n > 0 ? 0x80 : 0)));
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out.push_back(uint8_t(value >> (8 * i)));
}

struct Reader {
    const std::vector<uint8_t>& data;
    size_t at = 0;
    bool ok = true;
    // Big-endian. Past the end it yields 0, which can also be real data, so only `ok` tells the
    // two apart.
    uint32_t take(int bytes) {
        uint32_t v = 0;
        for (int i = 0; i < bytes; ++i) {
            if (at >= data.size()) return ok = false, 0;
            v = v << 8 | data[at++];
        }
        return v;
    }
    // Undoes putVarLength, up to four bytes; a fourth that still announces another is an error.
    // The writer stays within that, as a 32-bit frame divided by 48 fits in 28 bits.
    uint32_t varLength() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            uint32_t const b = take(1);
            v = v << 7 | (b & 0x7F);
            if ((b & 0x80) == 0) return v;
        }
        return ok = false, 0;
    }
};

// Program change and channel pressure carry one data byte, the other channel messages two.
int dataBytes(uint8_t status) { return (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2; }

} // namespace

bool writeMidiFile(const std::string& path, const std::vector<TimedMidi>& events) {
    std::vector<uint8_t> track;
    putVarLength(track, 0);
    track.insert(track.end(), {0xFF, 0x51, 0x03});
    putBigEndian(track, kTempo, 3);
    uint32_t lastTick = 0;
    for (const TimedMidi& e : events) {
        uint32_t const tick = e.frame / 48;
        // Refused rather than rounded: frame 4800 is tick 100, 4801 is none. Equal ticks pass with
        // a delta of 0. The file has not been opened yet, so a refusal leaves the path untouched.
        if (e.frame % 48 != 0 || tick < lastTick || e.bytes.empty()) return false;
        putVarLength(track, tick - lastTick);
        track.insert(track.end(), e.bytes.begin(), e.bytes.end());
        lastTick = tick;
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});

    std::vector<uint8_t> file{'M', 'T', 'h', 'd'};
    putBigEndian(file, 6, 4);
    putBigEndian(file, 0, 2); // format 0
    putBigEndian(file, 1, 2); // one track
    putBigEndian(file, kDivision, 2);
    file.insert(file.end(), {'M', 'T', 'r', 'k'});
    putBigEndian(file, uint32_t(track.size()), 4);
    file.insert(file.end(), track.begin(), track.end());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    return bool(out);
}

std::vector<TimedMidi> readMidiFile(const std::string& path, double rateHz) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Reader r{data};
    // "MThd" as a number. An unreadable path gives no data and fails here too.
    if (r.take(4) != 0x4D546864 || r.take(4) != 6) return {};
    r.take(2);
    r.take(2);
    const uint32_t division = r.take(2);
    // A set top bit means SMPTE timing, which has no ticks per quarter; zero would be divided by
    // below.
    if (r.take(4) != 0x4D54726B || division == 0 || (division & 0x8000) != 0) return {};
    const size_t end = r.at + r.take(4);
    if (!r.ok || end > data.size()) return {};

    std::vector<TimedMidi> events;
    double tempo = 500000.0; // the file format's default
    uint64_t tick = 0;
    uint8_t running = 0;
    while (r.ok && r.at < end) {
        tick += r.varLength();
        uint8_t status = uint8_t(r.take(1));
        if (status == 0xFF) {
            const uint32_t type = r.take(1);
            const uint32_t length = r.varLength();
            if (type == 0x51 && length == 3) tempo = double(r.take(3));
            else r.at += length;
            if (type == 0x2F) break;
            continue;
        }
        if (status < 0x80) { // running status: this byte is data
            // Steps back so that the loop below reads this byte again as the first data byte.
            --r.at;
            status = running;
        }
        // `running` starts at 0, so a data byte before any status is refused here, as are system
        // messages.
        if (status < 0x80 || status >= 0xF0) return {};
        running = status;
        TimedMidi e;
        // The tempo scales the whole tick count, not just the part after it. Tick 100 at 480000
        // and 480 is 0.1 s, frame 4800 at 48 kHz; the 0.5 rounds to nearest.
        e.frame = uint32_t(double(tick) * tempo / division * 1e-6 * rateHz + 0.5);
        e.bytes.push_back(status);
        for (int i = 0; i < dataBytes(status); ++i) e.bytes.push_back(uint8_t(r.take(1)));
        events.push_back(std::move(e));
    }
    // A track cut off inside an event gives nothing, not the events before the cut.
    if (!r.ok) return {};
    return events;
}

} // namespace orvane::e2e
