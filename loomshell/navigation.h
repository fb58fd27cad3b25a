#pragma once
// Mouse and key navigation of the viewer, as state and arithmetic on the
// camera: dragging with the left button orbits the camera about its target, or
// moves it while translate mode is on; the wheel changes the distance.
#include "camera.h"

namespace suite::loomshell {

class Navigator {
 public:
  explicit Navigator(Camera& camera) : camera_(camera) {}

  // Degrees (orbit) or scene units (translate) per pixel of mouse travel.
  static constexpr double kDragFactor = 0.8;
  static constexpr double kWheelCloser = 0.9;
  static constexpr double kWheelFarther = 1.1;

  // A key pressed with Shift held (pressing Shift itself counts) starts
  // translate mode; the next key release or button release ends it.
  void KeyDown(bool shiftHeld);
  void KeyUp();
  void MouseDown(int x, int y);
  // True when the camera moved.
  bool MouseMove(int x, int y, bool leftButtonHeld);
  void MouseUp();
  void WheelDown();  // towards the user: closer
  void WheelUp();    // away from the user: farther

  bool TranslateMode() const { return translate_; }
  int LastX() const { return mx_; }
  int LastY() const { return my_; }

 private:
  Camera& camera_;
  int mx_ = 0, my_ = 0;
  bool translate_ = false;
};

}  // namespace suite::loomshell
