#pragma once
// Instances on a curved sheet with noise, as SVM lines: a data set of any
// size whose principal axes and map are well defined, made without a file.
#include <string>

#include "numtext.h"

namespace trainfixture {

// Calls sink(line) for each of `instances` lines of `descriptors` values.
template <class Sink>
void ForEachGeneratedLine(int instances, int descriptors, Sink&& sink) {
  unsigned state = 12345;
  auto draw = [&state] {
    state = state * 1103515245u + 12345u;
    return ((state >> 8) & 0xffff) / 65536.0;
  };
  for (int n = 0; n < instances; ++n) {
    const double u = 4 * draw() - 2, v = 2 * draw() - 1;
    std::string line = "0";
    for (int d = 1; d <= descriptors; ++d)
      line += " " + suite::IntToStr(d) + ":" +
              suite::FormatFixed5(u * ((d % 7) - 3) + v * ((d % 5) - 2) + 0.3 * u * u * (d % 3) +
                                  draw() - 0.5);
    sink(line);
  }
}

}  // namespace trainfixture
