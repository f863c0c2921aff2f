#pragma once

#include "zra/widgets/sprite_table.h"

namespace orvane_sprites {

// The instrument's two packed images: the panel plate and the control
// sprites, sorted by image id.
extern const kvui::SpriteSheet kSheets[2];
extern const kvui::SpriteTable kTable;
extern const kvui::SpriteSheet::Rect s0_src[24];
extern const kvui::SpriteSheet::Cell s0_cells[24];
extern const kvui::SpriteSheet::Cell s1_cells[1];

inline constexpr const char* kPlatePath = "/resources/orvane/plate.png";
inline constexpr const char* kControlsPath = "/resources/orvane/controls.png";

} // namespace orvane_sprites
