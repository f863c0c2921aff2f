#include "zraudio/widgets/spectrogram_colormaps.h"

#include <array>
#include <vector>

namespace zr::spectrogram {

namespace {

struct Colormap {
    const char* name;
    std::vector<uint32_t> stops; // 0xRRGGBB, evenly spaced
};

constexpr int kMaps = 24;
constexpr int kLutEntries = 256;

const Colormap kColormaps[kMaps] = {
    {"Viridis", {0x440154, 0x46337E, 0x365C8D, 0x27808E, 0x1FA187, 0x4AC26D, 0x9FDA3A, 0xFDE725}},
    {"Magma", {0x000004, 0x1B1043, 0x50127B, 0x822581, 0xB6377A, 0xE65163, 0xFB8961, 0xFCFDBF}},
    {"Inferno", {0x000004, 0x1F0C48, 0x550F6D, 0x88226A, 0xBA3655, 0xE35933, 0xF98C0A, 0xFCFFA4}},
    {"Plasma", {0x0D0887, 0x5402A3, 0x8B0AA5, 0xB93289, 0xDB5C68, 0xF48849, 0xFEBC2B, 0xF0F921}},
    {"Cividis", {0x00204C, 0x002A66, 0x2D3C62, 0x57515F, 0x7C675D, 0xA57F54, 0xD09943, 0xFFEA46}},
    {"Turbo", {0x30123B, 0x3E5ACA, 0x2A9AEA, 0x26D2A2, 0x7BED59, 0xD7D928, 0xFB8A1E, 0x7A0403}},
    {"Parula", {0x352A87, 0x1060CA, 0x088CC4, 0x1EA4A6, 0x6CB179, 0xC9B44B, 0xFBC028, 0xF9FB0E}},
    {"Jet", {0x000083, 0x0020FF, 0x00A0FF, 0x32FFAA, 0xAAFF32, 0xFFC800, 0xFF4600, 0x800000}},
    {"Hot", {0x0A0000, 0x780000, 0xE60000, 0xFF4B00, 0xFFB400, 0xFFFF37, 0xFFFFB4, 0xFFFFFF}},
    {"Gist Heat", {0x000000, 0x550000, 0xAA0000, 0xFF2800, 0xFFAA00, 0xFFFFFF}},
    {"Cool", {0x00FFFF, 0xFF00FF}},
    {"Coolwarm", {0x3B4CC0, 0x90B2FE, 0xDDDDDD, 0xF69E80, 0xB40426}},
    {"Spectral", {0x9E0142, 0xE96349, 0xFDAE61, 0xFEEE9D, 0xC8E99F, 0x66C2A5, 0x3288BD, 0x5E4FA2}},
    {"RdYlBu", {0xA50026, 0xD74B34, 0xF88E52, 0xFED48C, 0xE6F1F3, 0x97C9E0, 0x5087BE, 0x313695}},
    {"Rainbow", {0x8000FF, 0x004BFF, 0x00C2EC, 0x33FF99, 0x99FF33, 0xFFCD00, 0xFF6200, 0xFF0000}},
    {"HSV", {0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFF0000}},
    {"Cubehelix", {0x000000, 0x1C1037, 0x163747, 0x2A5D39, 0x657237, 0xB5796E, 0xD795C4, 0xFFFFFF}},
    {"Bone", {0x000001, 0x1C1C27, 0x38384E, 0x545A6B, 0x6B7979, 0x879595, 0xB3BFBF, 0xFFFFFF}},
    {"Copper", {0x000000, 0x805033, 0xDE8C5A, 0xFFC77F}},
    {"Grayscale", {0x000000, 0xFFFFFF}},
    {"Spring", {0xFF00FF, 0xFFFF00}},
    {"Summer", {0x008066, 0xFFFF66}},
    {"Autumn", {0xFF0000, 0xFFFF00}},
    {"Winter", {0x0000FF, 0x00FF80}},
};

// Red in the low byte, full alpha.
qk::Color opaque(uint32_t rgb) {
    return qk::Color(0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
}

const std::array<qk::Gradient, kMaps>& gradients() {
    static const std::array<qk::Gradient, kMaps> built = [] {
        std::array<qk::Gradient, kMaps> out;
        for (int m = 0; m < kMaps; ++m) {
            const std::vector<uint32_t>& stops = kColormaps[m].stops;
            for (size_t j = 0; j < stops.size(); ++j)
                out[size_t(m)].addStop(float(j) / float(stops.size() - 1), opaque(stops[j]), 0.5f);
        }
        return out;
    }();
    return built;
}

using Lut = std::array<uint8_t, kLutEntries * 4>;

const std::array<Lut, kMaps>& luts() {
    static const std::array<Lut, kMaps> built = [] {
        std::array<Lut, kMaps> out{};
        for (int m = 0; m < kMaps; ++m)
            for (int j = 0; j < kLutEntries; ++j) {
                const qk::Color c = gradients()[size_t(m)].colorAt(float(j) / float(kLutEntries - 1));
                uint8_t* entry = out[size_t(m)].data() + j * 4;
                entry[0] = c.r();
                entry[1] = c.g();
                entry[2] = c.b();
                entry[3] = c.a();
            }
        return out;
    }();
    return built;
}

int clampIndex(int index) {
    return unsigned(index) < unsigned(kMaps) ? index : 0;
}

} // namespace

int colormapCount() {
    return kMaps;
}

std::string_view colormapName(int index) {
    return unsigned(index) < unsigned(kMaps) ? kColormaps[index].name : "";
}

const qk::Gradient& colormapGradient(int index) {
    return gradients()[size_t(clampIndex(index))];
}

const uint8_t* colormapLut(int index) {
    return luts()[size_t(clampIndex(index))].data();
}

} // namespace zr::spectrogram
