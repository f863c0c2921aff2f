/*
 * Holds the constant tables that locate each control sprite and the plate within their packed
 * images. Source rectangles and cells pair up by index, and kTable hands both sheets out in id
 * order.
 */
#include "editor/orvane_sprites.h"

#include "zr/file/zr_id.h"

namespace orvane_sprites {

using kvui::SpriteSheet;

// The regions stack in one column, each starting where the last ends: 278 + 278 = 556. They must
// agree with orvane_parts.h, where slider_black_v has the same 0, 3112, 320, 282 as entry 11.
const SpriteSheet::Rect s0_src[24] = {
    {0, 0, 278, 278},    {0, 278, 278, 278},  {0, 556, 298, 298},  {0, 854, 298, 298},  {0, 1152, 272, 272},
    {0, 1424, 272, 272}, {0, 1696, 280, 288}, {0, 1984, 280, 288}, {0, 2272, 288, 280}, {0, 2552, 288, 280},
    {0, 2832, 288, 280}, {0, 3112, 320, 282}, {0, 3394, 72, 72},   {0, 3466, 72, 72},   {0, 3538, 105, 357},
    {0, 3895, 105, 357}, {0, 4252, 105, 357}, {0, 4609, 105, 357}, {0, 4966, 105, 357}, {0, 5323, 105, 357},
    {0, 5680, 105, 357}, {0, 6037, 105, 357}, {0, 6394, 75, 266},  {0, 6660, 75, 266},
};

// The caps and buttons (0 to 11) keep their drawing and two clear texels
// around it; the rest of their cells is blank.
const SpriteSheet::Cell s0_cells[24] = {
    {999, 391, 82, 78, 98, 100},  {1279, 391, 82, 78, 98, 100}, {99, 102, 102, 96, 98, 101},
    {399, 102, 102, 96, 98, 101}, {99, 415, 76, 44, 98, 114},   {373, 415, 76, 44, 98, 114},
    {999, 102, 84, 86, 98, 101},  {1281, 102, 84, 86, 98, 101}, {2036, 101, 91, 80, 99, 100},
    {2036, 398, 91, 50, 99, 115}, {1564, 400, 91, 50, 99, 115}, {1563, 101, 124, 82, 98, 100},
    {703, 301, 33, 26, 20, 20},   {738, 301, 33, 26, 20, 20},   {1787, 1, 73, 281, 16, 50},
    {601, 1, 73, 298, 16, 54},    {1862, 1, 73, 281, 16, 50},   {676, 1, 73, 298, 16, 54},
    {1787, 284, 73, 280, 16, 51}, {751, 1, 73, 298, 16, 54},    {1862, 284, 73, 280, 16, 51},
    {826, 1, 73, 298, 16, 54},    {549, 301, 75, 266, 0, 0},    {626, 301, 75, 266, 0, 0},
};

const SpriteSheet::Cell s1_cells[1] = {{1, 1, 2620, 787, 16, 4}};

namespace {

// The 24 must stay the length of both s0 arrays.
constexpr SpriteSheet kControls{zr::makeZRID(kControlsPath), 320, 6926, 2226, 574, 24, 0, 0, 0, s0_src, s0_cells};
constexpr SpriteSheet kPlate{zr::makeZRID(kPlatePath), 2652, 804, 2622, 789, 1, 1, 1, 0, nullptr, s1_cells};
// Id order need not follow path order, so it is compared here; renaming an image may swap the
// sheets.
constexpr bool kControlsFirst = zr::makeZRID(kControlsPath) < zr::makeZRID(kPlatePath);

} // namespace

// Both choices hang on the same flag, so each sheet appears exactly once.
const SpriteSheet kSheets[2] = {kControlsFirst ? kControls : kPlate, kControlsFirst ? kPlate : kControls};
const kvui::SpriteTable kTable{kSheets, 2};

} // namespace orvane_sprites
