#pragma once

namespace orvrender {

// A part of the controls picture: its source region (untrimmed
// coordinates), its drawn size at the reference widget size, and that
// reference size. A widget draws it scaled by its own size over the
// reference, centred on its box.
struct Part {
    float srcX, srcY, srcW, srcH;
    float drawnW, drawnH;
    float refW, refH;
};

inline constexpr Part key_white_none_on{0, 3895, 105, 357, 105, 357, 68.7f, 247.456f};
inline constexpr Part key_white_none_off{0, 3538, 105, 357, 105, 357, 68.7f, 247.456f};
inline constexpr Part key_white_right_on{0, 5323, 105, 357, 105, 357, 68.7f, 247.456f};
inline constexpr Part key_white_right_off{0, 4966, 105, 357, 105, 357, 68.7f, 247.456f};
inline constexpr Part key_white_left_on{0, 4609, 105, 357, 105, 357, 68.7f, 247.456f};
inline constexpr Part key_white_left_off{0, 4252, 105, 357, 105, 357, 68.7f, 247.456f};
inline constexpr Part key_white_both_on{0, 6037, 105, 357, 105, 357, 68.7f, 247.456f};
inline constexpr Part key_white_both_off{0, 5680, 105, 357, 105, 357, 68.7f, 247.456f};
inline constexpr Part key_black_on{0, 6660, 75, 266, 75, 266, 39, 155.931f};
inline constexpr Part key_black_off{0, 6394, 75, 266, 75, 266, 39, 155.931f};
inline constexpr Part slider_black_v{0, 3112, 320, 282, 160, 141, 60, 38.7623f};
inline constexpr Part slider_yellow_h{0, 1984, 280, 288, 140, 144, 40.2f, 40.8766f};
inline constexpr Part slider_red_h{0, 1696, 280, 288, 140, 144, 40.2f, 40.8766f};
inline constexpr Part slider_blue_v{0, 2552, 288, 280, 144, 140, 43.5f, 22.7117f};
inline constexpr Part slider_deckred_v{0, 2832, 288, 280, 144, 140, 43.5f, 22.7117f};
inline constexpr Part slider_red_v{0, 2272, 288, 280, 144, 140, 43.5f, 37.7756f};
inline constexpr Part round_on{0, 278, 278, 278, 139, 139, 39, 36.648f};
inline constexpr Part round_off{0, 0, 278, 278, 139, 139, 39, 36.648f};
inline constexpr Part square_on{0, 854, 298, 298, 149, 149, 48.9f, 45.951f};
inline constexpr Part square_off{0, 556, 298, 298, 149, 149, 48.9f, 45.951f};
inline constexpr Part square_red_on{0, 1424, 272, 272, 136, 136, 36, 20.3388f};
inline constexpr Part square_red_off{0, 1152, 272, 272, 136, 136, 36, 20.3388f};

} // namespace orvrender
