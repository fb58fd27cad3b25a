#pragma once
// Renders a vector page onto a QPainter (an image, a widget, a printer).
// The painter draws antialiased; entities are painted in page order, so later
// ones cover earlier ones.
#include "vecdoc.h"

class QPainter;

namespace suite {

// Page point (x, y) lands on device point (originX + scaleX * x,
// originY + scaleY * y). Scale factors are meant to be positive: a negative
// one would mirror the texts too.
void RenderPage(const VectorPage& page, QPainter& painter, double originX = 0.0,
                double originY = 0.0, double scaleX = 1.0, double scaleY = 1.0);

}  // namespace suite
