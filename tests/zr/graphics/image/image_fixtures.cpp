/*
 * Makes the input files for the image tests and measures how close two pictures are. Some files
 * come from ImageMagick run through the shell, and their results are read back from a temporary
 * folder. GIF and BMP files are instead assembled in memory, field by field, on top of put16() and
 * put32(), which write the low byte first as both formats require. Pixels taken as 32-bit words
 * have red in the low byte, while palettes are 0xRRGGBB.
 */
#include "image_fixtures.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace zr::test {

FixtureDir::FixtureDir() {
    // mkdtemp() replaces the X characters in place, so the name must be a writable array and not a
    // pointer to a literal.
    char name[] = "/tmp/zr_image_fixtures_XXXXXX";
    const char* made = mkdtemp(name);
    dir = made != nullptr ? made : "/tmp";
}

FixtureDir::~FixtureDir() {
    std::error_code error;
    // The shared /tmp, used when no folder could be made, must never be deleted. The error_code
    // overload keeps a failed removal from throwing out of the destructor.
    if (dir != "/tmp") std::filesystem::remove_all(dir, error);
}

bool runConvert(const std::string& arguments) {
    // The shell splits this string, so an argument containing spaces must arrive already quoted.
    // The tool's output is discarded, and only the exit status tells of a failure.
    const std::string command = "convert " + arguments + " > /dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out.good();
}

Bytes readFile(const std::string& path) {
    // A file that cannot be opened yields an empty vector rather than an error, so a failed
    // conversion shows up later as a decode or comparison failure.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes patternRgba(int width, int height, bool opaque) {
    Bytes out(static_cast<size_t>(width * height * 4));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &out[static_cast<size_t>((y * width + x) * 4)];
            // Scales the column to 0..255: at width 37, x = 18 gives 127 and x = 36 gives 255. The
            // max() avoids dividing by zero when the picture is one pixel wide.
            p[0] = static_cast<unsigned char>(x * 255 / std::max(1, width - 1));
            p[1] = static_cast<unsigned char>(y * 255 / std::max(1, height - 1));
            p[2] = static_cast<unsigned char>(128 + 100 * std::sin(x * 0.3 + y * 0.2));
            // The subtracted part stays below 200, so alpha remains above 55. At 37 x 23 it falls
            // from 255 to 62 in the last corner.
            p[3] = opaque ? 255 : static_cast<unsigned char>(255 - (x + y) * 200 / std::max(1, width + height));
        }
    }
    return out;
}

double psnr(const Bytes& a, const Bytes& b) {
    // Different sizes or empty data score 0, so they fail any positive threshold instead of being
    // compared in part.
    if (a.size() != b.size() || a.empty()) return 0.0;
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i) {
        const double d = static_cast<double>(a[i]) - b[i];
        sum += d * d;
    }
    // Equal data would divide by zero below. For scale, a difference of 1 in every byte gives
    // about 48.1 dB.
    if (sum == 0.0) return 99.0;
    return 10.0 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

namespace {

void put16(Bytes& out, int value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void put32(Bytes& out, uint32_t value) {
    put16(out, static_cast<int>(value & 0xFFFF));
    put16(out, static_cast<int>(value >> 16));
}

// LZW codes of width 9 from 8-bit literals, a clear code every 254 pixels.
Bytes lzwLiterals(const std::vector<uint8_t>& indices) {
    Bytes packed;
    uint32_t buffer = 0;
    int bits = 0;
    // Codes are packed from the low bit up, and leftover bits wait for the next code. For the
    // single index 2, the codes 256, 2 and 257 become the bytes 00 05 04 04.
    auto emit = [&](uint32_t code) {
        buffer |= code << bits;
        bits += 9;
        while (bits >= 8) {
            packed.push_back(static_cast<unsigned char>(buffer & 0xFF));
            buffer >>= 8;
            bits -= 8;
        }
    };
    emit(256);
    for (size_t i = 0; i < indices.size(); ++i) {
        // A decoder adds one table entry for each code after the first that follows a clear. After
        // 254 codes it has filled 258 to 510, and one short of 512 the width is still 9 bits.
        // Clearing here keeps it from growing.
        if (i > 0 && i % 254 == 0) emit(256);
        emit(indices[i]);
    }
    emit(257);
    if (bits > 0) packed.push_back(static_cast<unsigned char>(buffer & 0xFF));
    return packed;
}

} // namespace

Bytes makeGif(int width, int height, const std::vector<uint32_t>& paletteRgb, const std::vector<GifFrame>& frames) {
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    put16(out, width);
    put16(out, height);
    out.push_back(0xF7); // global table of 256 entries
    out.push_back(0);
    out.push_back(0);
    for (int i = 0; i < 256; ++i) {
        // The header promises 256 entries, so colours that were not given are written as black.
        const uint32_t rgb = i < static_cast<int>(paletteRgb.size()) ? paletteRgb[static_cast<size_t>(i)] : 0;
        out.push_back(static_cast<unsigned char>(rgb >> 16));
        out.push_back(static_cast<unsigned char>(rgb >> 8));
        out.push_back(static_cast<unsigned char>(rgb));
    }
    for (const GifFrame& frame : frames) {
        out.insert(out.end(), {0x21, 0xF9, 4});
        // The disposal method sits above the transparency flag in bit 0: disposal 3 without
        // transparency gives 0x0C, and disposal 0 with it gives 0x01.
        out.push_back(static_cast<unsigned char>((frame.disposal << 2) | (frame.transparentIndex >= 0 ? 1 : 0)));
        put16(out, frame.delayCs);
        out.push_back(static_cast<unsigned char>(frame.transparentIndex >= 0 ? frame.transparentIndex : 0));
        out.push_back(0);
        out.push_back(0x2C);
        put16(out, frame.x);
        put16(out, frame.y);
        put16(out, frame.w);
        put16(out, frame.h);
        out.push_back(0);
        // A size of 8 makes 256 the clear code and 257 the end code, and starts codes at 9 bits,
        // which is what lzwLiterals() emits.
        out.push_back(8); // minimum code size
        const Bytes data = lzwLiterals(frame.indices);
        // Each block has a one-byte length, so 600 bytes are split into 255, 255 and 90. The zero
        // length after the loop ends the frame's data.
        for (size_t pos = 0; pos < data.size(); pos += 255) {
            const size_t chunk = std::min<size_t>(255, data.size() - pos);
            out.push_back(static_cast<unsigned char>(chunk));
            out.insert(out.end(), data.begin() + static_cast<long>(pos), data.begin() + static_cast<long>(pos + chunk));
        }
        out.push_back(0);
    }
    out.push_back(0x3B);
    return out;
}

Bytes makeBmp(int width, int height, int bitsPerPixel, bool topDown, const std::vector<uint32_t>& paletteRgb,
              const std::vector<uint32_t>& pixels) {
    const bool palette = bitsPerPixel <= 8;
    const int colours = palette ? (1 << bitsPerPixel) : 0;
    // Rows are padded to a multiple of four bytes: 13 pixels at 24 bits are 312 bits, and (312 +
    // 31) / 32 * 4 = 40 bytes.
    const int rowBytes = ((width * bitsPerPixel + 31) / 32) * 4;
    // The 32-bit form needs the longer header, because it has room for the channel masks, alpha
    // included.
    const int headerSize = bitsPerPixel == 32 ? 108 : 40;
    const uint32_t dataOffset = static_cast<uint32_t>(14 + headerSize + colours * 4);
    Bytes out = {'B', 'M'};
    put32(out, dataOffset + static_cast<uint32_t>(rowBytes * height));
    put32(out, 0);
    put32(out, dataOffset);
    put32(out, static_cast<uint32_t>(headerSize));
    put32(out, static_cast<uint32_t>(width));
    // A negative height marks rows stored from the top; -5 is written as FB FF FF FF.
    put32(out, static_cast<uint32_t>(topDown ? -height : height));
    put16(out, 1);
    put16(out, bitsPerPixel);
    put32(out, bitsPerPixel == 32 ? 3 : 0); // bit fields for 32-bit
    put32(out, static_cast<uint32_t>(rowBytes * height));
    put32(out, 2835);
    put32(out, 2835);
    put32(out, static_cast<uint32_t>(colours));
    put32(out, 0);
    if (bitsPerPixel == 32) {
        put32(out, 0x00FF0000);
        put32(out, 0x0000FF00);
        put32(out, 0x000000FF);
        put32(out, 0xFF000000);
        out.insert(out.end(), {'B', 'G', 'R', 's'});
        // The four masks, the colour space tag and these 48 zeros make 68 bytes, which extends the
        // 40 already written to the announced 108.
        out.insert(out.end(), 48, 0);
    }
    for (int i = 0; i < colours; ++i) {
        const uint32_t rgb = i < static_cast<int>(paletteRgb.size()) ? paletteRgb[static_cast<size_t>(i)] : 0;
        put32(out, rgb & 0xFFFFFF);
    }
    for (int row = 0; row < height; ++row) {
        // The caller's pixels always start at the top row, so a bottom-up file takes them from the
        // last row backwards.
        const int y = topDown ? row : height - 1 - row;
        Bytes line(static_cast<size_t>(rowBytes), 0);
        for (int x = 0; x < width; ++x) {
            const uint32_t v = pixels[static_cast<size_t>(y * width + x)];
            if (palette) {
                const int bit = x * bitsPerPixel;
                // The leftmost pixel goes into the highest bits. At 4 bits, x = 0 is shifted by 4
                // and x = 1 by 0, so two pixels share a byte.
                line[static_cast<size_t>(bit / 8)] |=
                    static_cast<unsigned char>(v << (8 - bitsPerPixel - bit % 8));
            } else {
                unsigned char* p = &line[static_cast<size_t>(x * bitsPerPixel / 8)];
                // The format stores blue first, so the word's third byte is written first and its
                // red low byte last.
                p[0] = static_cast<unsigned char>(v >> 16);
                p[1] = static_cast<unsigned char>(v >> 8);
                p[2] = static_cast<unsigned char>(v);
                if (bitsPerPixel == 32) p[3] = static_cast<unsigned char>(v >> 24);
            }
        }
        out.insert(out.end(), line.begin(), line.end());
    }
    return out;
}

} // namespace zr::test
