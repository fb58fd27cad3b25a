/*
 * Turns input events into camera moves: the pointer position is kept between events, so each move
 * with the left button held acts on the pixel difference since the last event.
 */
#include "navigation.h"

namespace suite::loomshell {

void Navigator::KeyDown(bool shiftHeld) {
  if (shiftHeld) translate_ = true;
}

void Navigator::KeyUp() { translate_ = false; }

void Navigator::MouseDown(int x, int y) {
  mx_ = x;
  my_ = y;
}

bool Navigator::MouseMove(int x, int y, bool leftButtonHeld) {
  bool moved = false;
  if (leftButtonHeld) {
    // Old minus new: dragging from x = 0 to x = 10 gives dx = (0 - 10) x 0.8 = -8.
    const double dx = (mx_ - x) * kDragFactor, dy = (my_ - y) * kDragFactor;
    if (translate_)
      camera_.Translate({dx, dy, 0});
    else
      camera_.MoveAroundTarget(dy, dx);
    moved = true;
  }
  mx_ = x;
  my_ = y;
  return moved;
}

void Navigator::MouseUp() { translate_ = false; }

void Navigator::WheelDown() { camera_.AdjustDistanceToTarget(kWheelCloser); }

void Navigator::WheelUp() { camera_.AdjustDistanceToTarget(kWheelFarther); }

}  // namespace suite::loomshell
