/*
 * Turns RGBA pixels into a complete baseline JPEG in a byte vector. encodeJpeg scales the
 * quantisation tables, builds the Huffman codes and converts the picture to level-shifted YCbCr;
 * writeHeaders stores those same tables, so a decoder works with what encodeBlock uses. Each 8 by
 * 8 block then goes through forwardDct, quantisation and run-length coding into the BitWriter. The
 * headers must be in the vector before the first block, and padToByte must run before the end
 * marker.
 */
#include "zr/graphics/image/image_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace zr {

namespace {

// Maps a place in the zigzag scan to the row-major index of a coefficient. Place 2, for example,
// is index 8: row 1, column 0.
constexpr uint8_t kZigZag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The example tables of the JPEG standard's annex K, natural order.
constexpr uint8_t kLumaQuant[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                    14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                    18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                    49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr uint8_t kChromaQuant[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                      24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                      99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// Entry n - 1 counts the codes of n bits, and the counts must add up to the number of symbols that
// go with them. buildHuffman and writeHuffmanTable read the same arrays, which keeps the codes
// used here equal to those a decoder rebuilds.
constexpr uint8_t kDcLumaCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kDcChromaCounts[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr uint8_t kDcSymbols[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kAcLumaCounts[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D};
constexpr uint8_t kAcLumaSymbols[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
    0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42, 0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0A, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0xA2, 0xA3,
    0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA, 0xC2, 0xC3,
    0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xE1, 0xE2,
    0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF1, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA};
constexpr uint8_t kAcChromaCounts[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr uint8_t kAcChromaSymbols[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
    0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1, 0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1,
    0x0A, 0x16, 0x24, 0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x35, 0x36,
    0x37, 0x38, 0x39, 0x3A, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
    0x59, 0x5A, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6A, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7A,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8A, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9A,
    0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8, 0xA9, 0xAA, 0xB2, 0xB3, 0xB4, 0xB5, 0xB6, 0xB7, 0xB8, 0xB9, 0xBA,
    0xC2, 0xC3, 0xC4, 0xC5, 0xC6, 0xC7, 0xC8, 0xC9, 0xCA, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA,
    0xE2, 0xE3, 0xE4, 0xE5, 0xE6, 0xE7, 0xE8, 0xE9, 0xEA, 0xF2, 0xF3, 0xF4, 0xF5, 0xF6, 0xF7, 0xF8, 0xF9, 0xFA};

// Indexed by symbol. A size of 0 marks a symbol that has no code and must not be written.
struct Huffman {
    uint16_t code[256] = {};
    uint8_t size[256] = {};
};

// Canonical codes: lengths in order, each length's symbols counting up.
void buildHuffman(const uint8_t* counts, const uint8_t* symbols, Huffman& table) {
    // With the luma DC table, symbol 0 gets 00; the code then steps to 1 and doubles to 2, so
    // symbols 1 to 5 get 010 to 110, and symbol 6 gets 1110.
    int code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < counts[length - 1]; ++i, ++k) {
            table.code[symbols[k]] = static_cast<uint16_t>(code++);
            table.size[symbols[k]] = static_cast<uint8_t>(length);
        }
        code <<= 1;
    }
}

void putByte(std::vector<char>& out, int value) {
    out.push_back(static_cast<char>(value & 0xFF));
}

void put16(std::vector<char>& out, int value) {
    putByte(out, value >> 8);
    putByte(out, value);
}

void writeHuffmanTable(std::vector<char>& out, uint8_t classAndId, const uint8_t* counts, const uint8_t* symbols,
                       int symbolCount) {
    putByte(out, 0xFF);
    putByte(out, 0xC4);
    // The length counts itself (2), the class byte (1) and the 16 counts, hence 19; the marker is
    // left out. A table of 12 symbols stores 31.
    put16(out, symbolCount + 19);
    putByte(out, classAndId);
    out.insert(out.end(), counts, counts + 16);
    out.insert(out.end(), symbols, symbols + symbolCount);
}

// Packs codes into bytes, highest bit first. At most 7 bits wait between calls, so a put of up to
// 16 bits needs no more than 23 of the buffer's 32. Bytes go straight to the target, so nothing
// else may write there until padToByte has run.
class BitWriter {
public:
    explicit BitWriter(std::vector<char>& target) : out(target) {}

    void put(uint16_t bits, int count) {
        // The mask drops bits above the count, which padToByte relies on. Bits already written
        // stay above the pending ones until they are shifted out.
        buffer = (buffer << count) | (bits & ((1u << count) - 1));
        this->count += count;
        while (this->count > 7) {
            this->count -= 8;
            const int byte = static_cast<int>((buffer >> this->count) & 0xFF);
            putByte(out, byte);
            // Inside the scan data a decoder takes 0xFF for the start of a marker unless a zero
            // follows.
            if (byte == 0xFF) putByte(out, 0); // stuffing
        }
    }

    void padToByte() {
        // Fills up with 1 bits: with 3 bits pending, the low 5 bits of 0x7F complete the byte.
        if (count > 0) put(0x7F, 8 - count);
    }

private:
    std::vector<char>& out;
    uint32_t buffer = 0;
    int count = 0;
};

// cos((2x + 1) u pi / 16), built once.
const double (&cosineTable())[8][8] {
    // A function-local static is initialised thread-safely, so encoders on several threads can
    // share the table.
    static const auto table = [] {
        struct Table {
            double v[8][8];
        } t{};
        for (int x = 0; x < 8; ++x)
            for (int u = 0; u < 8; ++u)
                t.v[x][u] = std::cos((2 * x + 1) * u * 3.14159265358979323846 / 16.0);
        return t;
    }();
    return table.v;
}

// Transforms the rows first, then the columns of that result, which gives the two-dimensional DCT
// with far fewer products than summing 64 samples per coefficient. The factors are scaled so that
// a flat block of value s gives a first coefficient of 8 * s.
void forwardDct(const float* samples, double* coefficients) {
    const auto& c = cosineTable();
    const double half0 = 0.5 / std::sqrt(2.0);
    double rows[64];
    for (int y = 0; y < 8; ++y) {
        for (int u = 0; u < 8; ++u) {
            double sum = 0.0;
            for (int x = 0; x < 8; ++x)
                sum += samples[y * 8 + x] * c[x][u];
            rows[y * 8 + u] = sum * (u == 0 ? half0 : 0.5);
        }
    }
    for (int u = 0; u < 8; ++u) {
        for (int v = 0; v < 8; ++v) {
            double sum = 0.0;
            for (int y = 0; y < 8; ++y)
                sum += rows[y * 8 + u] * c[y][v];
            coefficients[v * 8 + u] = sum * (v == 0 ? half0 : 0.5);
        }
    }
}

// The number of bits in the absolute value: 0 for 0, 1 for -1, 3 for 5.
int magnitudeCategory(int value) {
    int bits = 0;
    for (int v = std::abs(value); v != 0; v >>= 1)
        ++bits;
    return bits;
}

// A negative value is stored with its top bit 0, which tells a decoder the sign. In category 3, 5
// is 101 and -5 becomes -5 + 8 - 1 = 2, or 010.
uint16_t magnitudeBits(int value, int category) {
    return static_cast<uint16_t>(value >= 0 ? value : value + (1 << category) - 1);
}

// Quantises and entropy-codes one block. previousDc is both read and updated, so blocks must come
// in scan order with a separate variable for each component.
void encodeBlock(BitWriter& writer, const float* samples, const uint8_t* quant, const Huffman& dc,
                 const Huffman& ac, int& previousDc) {
    double coefficients[64];
    forwardDct(samples, coefficients);
    int q[64];
    for (int i = 0; i < 64; ++i) {
        const int value = static_cast<int>(std::round(coefficients[i] / quant[i]));
        q[i] = i == 0 ? std::clamp(value, -2047, 2047) : std::clamp(value, -1023, 1023);
    }
    const int diff = q[0] - previousDc;
    previousDc = q[0];
    const int dcCategory = magnitudeCategory(diff);
    writer.put(dc.code[dcCategory], dc.size[dcCategory]);
    if (dcCategory > 0) writer.put(magnitudeBits(diff, dcCategory), dcCategory);

    // Ends at the last non-zero coefficient in scan order, or at 0 when no AC coefficient is left.
    int last = 63;
    while (last > 0 && q[kZigZag[last]] == 0)
        --last;
    int run = 0;
    for (int k = 1; k <= last; ++k) {
        const int value = q[kZigZag[k]];
        if (value == 0) {
            ++run;
            continue;
        }
        // A symbol holds a run of at most 15, so every 16 zeros take a code 0xF0 of their own. For
        // 18 zeros before a 3, one 0xF0 goes out, run drops to 2 and the symbol is 2 * 16 + 2 =
        // 0x22.
        for (; run >= 16; run -= 16)
            writer.put(ac.code[0xF0], ac.size[0xF0]);
        const int category = magnitudeCategory(value);
        const int symbol = run * 16 + category;
        writer.put(ac.code[symbol], ac.size[symbol]);
        writer.put(magnitudeBits(value, category), category);
        run = 0;
    }
    // The end-of-block code stands for the zeros after last. When place 63 is non-zero the block
    // is already full, and a decoder expects no such code.
    if (last != 63) writer.put(ac.code[0x00], ac.size[0x00]);
}

// scale is a percentage: at 50, a 16 becomes (800 + 50) / 100 = 8. The lower bound of 1 keeps
// encodeBlock from dividing by zero, and the upper one fits the entry into its single header byte.
void scaleTable(const uint8_t* base, int scale, uint8_t* out) {
    for (int i = 0; i < 64; ++i)
        out[i] = static_cast<uint8_t>(std::clamp((base[i] * scale + 50) / 100, 1, 255));
}

void writeHeaders(std::vector<char>& out, int width, int height, const uint8_t* luma, const uint8_t* chroma) {
    const char jfif[] = {'\xFF', '\xD8', '\xFF', '\xE0', 0, 16, 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0};
    out.insert(out.end(), jfif, jfif + sizeof(jfif));
    putByte(out, 0xFF);
    putByte(out, 0xDB);
    // Both tables share this segment: 2 length bytes plus twice an id byte and 64 entries make
    // 132. The entries are stored in zigzag order, although encodeBlock uses them in natural
    // order.
    put16(out, 132);
    putByte(out, 0);
    for (int i = 0; i < 64; ++i)
        putByte(out, luma[kZigZag[i]]);
    putByte(out, 1);
    for (int i = 0; i < 64; ++i)
        putByte(out, chroma[kZigZag[i]]);
    const char frame[] = {'\xFF', '\xC0', 0, 17, 8};
    out.insert(out.end(), frame, frame + sizeof(frame));
    put16(out, height);
    put16(out, width);
    const char components[] = {3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1};
    out.insert(out.end(), components, components + sizeof(components));
    writeHuffmanTable(out, 0x00, kDcLumaCounts, kDcSymbols, 12);
    writeHuffmanTable(out, 0x10, kAcLumaCounts, kAcLumaSymbols, 162);
    writeHuffmanTable(out, 0x01, kDcChromaCounts, kDcSymbols, 12);
    writeHuffmanTable(out, 0x11, kAcChromaCounts, kAcChromaSymbols, 162);
    // Component 1 takes Huffman tables 0 and the other two take tables 1, which must match the
    // isLuma choice in encodeJpeg.
    const char scan[] = {'\xFF', '\xDA', 0, 12, 3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
    out.insert(out.end(), scan, scan + sizeof(scan));
}

} // namespace

bool encodeJpeg(const unsigned char* rgba, int width, int height, int quality, std::vector<char>& out) {
    if (rgba == nullptr || width < 1 || width > 16384 || height < 1 || height > 16384) return false;
    const int q = std::clamp(quality, 1, 100);
    // Quality 50 gives 100, the tables as they are; 25 gives 200, 75 gives 50, and 100 gives 0,
    // which makes every entry 1. The clamp above keeps a quality of 0 from dividing by zero.
    const int scale = q > 49 ? 200 - 2 * q : 5000 / q;
    uint8_t luma[64];
    uint8_t chroma[64];
    scaleTable(kLumaQuant, scale, luma);
    scaleTable(kChromaQuant, scale, chroma);
    Huffman dcLuma, acLuma, dcChroma, acChroma;
    buildHuffman(kDcLumaCounts, kDcSymbols, dcLuma);
    buildHuffman(kAcLumaCounts, kAcLumaSymbols, acLuma);
    buildHuffman(kDcChromaCounts, kDcSymbols, dcChroma);
    buildHuffman(kAcChromaCounts, kAcChromaSymbols, acChroma);

    // Y, Cb, Cr of every pixel over white, level-shifted.
    const size_t pixelCount = static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<float> ycc(pixelCount * 3);
    for (size_t i = 0; i < pixelCount; ++i) {
        const unsigned char* p = rgba + i * 4;
        const float a = p[3];
        float c[3];
        // The colour is taken as not premultiplied: alpha 0 gives white whatever the colour, and
        // black at alpha 128 gives 127.
        for (int k = 0; k < 3; ++k)
            c[k] = p[k] * a / 255.0f + (255.0f - a);
        ycc[i * 3] = 0.299f * c[0] + 0.587f * c[1] + 0.114f * c[2] - 128.0f;
        // Cb and Cr show no offset because the 128 that centres them and the level shift cancel
        // out.
        ycc[i * 3 + 1] = -0.168736f * c[0] - 0.331264f * c[1] + 0.5f * c[2];
        ycc[i * 3 + 2] = 0.5f * c[0] - 0.418688f * c[1] - 0.081312f * c[2];
    }

    out.clear();
    out.reserve(pixelCount / 2 + 1024);
    writeHeaders(out, width, height, luma, chroma);
    BitWriter writer(out);
    int previousDc[3] = {0, 0, 0};
    float block[64];
    for (int by = 0; by < height; by += 8) {
        for (int bx = 0; bx < width; bx += 8) {
            for (int component = 0; component < 3; ++component) {
                for (int y = 0; y < 8; ++y) {
                    // Blocks reaching past the right or bottom edge repeat the last column or row.
                    // At width 10, the second block reads columns 8 and 9, then column 9 six more
                    // times.
                    const int sy = std::min(by + y, height - 1);
                    for (int x = 0; x < 8; ++x) {
                        const int sx = std::min(bx + x, width - 1);
                        block[y * 8 + x] = ycc[(static_cast<size_t>(sy) * width + sx) * 3 + component];
                    }
                }
                const bool isLuma = component == 0;
                encodeBlock(writer, block, isLuma ? luma : chroma, isLuma ? dcLuma : dcChroma,
                            isLuma ? acLuma : acChroma, previousDc[component]);
            }
        }
    }
    // The last code may end inside a byte; without this its pending bits would never reach out.
    writer.padToByte();
    putByte(out, 0xFF);
    putByte(out, 0xD9);
    return true;
}

} // namespace zr
