#pragma once
// Colours and pen and brush styles of molecule drawings. A colour has four
// 16-bit channels; molecule records keep 8 bits per channel (c div 257, read
// back as the byte times 257), so the named colours below use channel values
// that survive that round trip.
#include <cstdint>

namespace suite {

struct TFPColor {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  uint16_t alpha = 0xFFFF;

  friend bool operator==(const TFPColor&, const TFPColor&) = default;
};

constexpr uint16_t kChannelFull = 0xFFFF;
constexpr uint16_t kChannelHalf = 127 * 257;

constexpr TFPColor kColorBlack{0, 0, 0, kChannelFull};
constexpr TFPColor kColorWhite{kChannelFull, kChannelFull, kChannelFull, kChannelFull};
constexpr TFPColor kColorRed{kChannelFull, 0, 0, kChannelFull};
constexpr TFPColor kColorGreen{0, kChannelFull, 0, kChannelFull};
constexpr TFPColor kColorBlue{0, 0, kChannelFull, kChannelFull};
constexpr TFPColor kColorFuchsia{kChannelFull, 0, kChannelFull, kChannelFull};
constexpr TFPColor kColorDarkYellow{kChannelHalf, kChannelHalf, 0, kChannelFull};
constexpr TFPColor kColorDarkGreen{0, kChannelHalf, 0, kChannelFull};
constexpr TFPColor kColorMaroon{kChannelHalf, 0, 0, kChannelFull};
constexpr TFPColor kColorPurple{kChannelHalf, 0, kChannelHalf, kChannelFull};
constexpr TFPColor kColorTeal{0, kChannelHalf, kChannelHalf, kChannelFull};

enum class PenStyle { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame, Pattern };

enum class BrushStyle {
  Solid,
  Clear,
  Horizontal,
  Vertical,
  ForwardDiagonal,
  BackwardDiagonal,
  Cross,
  DiagonalCross,
  Image,
  Pattern
};

}  // namespace suite
