#pragma once
// Small pieces shared by the graph library's own sources: the random test
// graphs' seeding and cost draw, counts held within a node array entry, the
// listings' text layout and the closing of a graph file on every exit. Not
// part of the library's interface.
#include <chrono>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "graphstore.h"
#include "rng.h"

namespace suite::graphlib {

// Seeds the process-wide generator: from the clock when RESET, else with
// RSEED (a negative one as its 32-bit two's complement).
inline void SeedGenerator(int32_t RSEED, bool RESET) {
  if (RESET) {
    const auto ticks = std::chrono::system_clock::now().time_since_epoch().count();
    Rng().seed(static_cast<uint32_t>(static_cast<uint64_t>(ticks)));
  } else {
    Rng().seed(static_cast<uint32_t>(RSEED));
  }
}

// CMIN + an integer draw in 0..CMAX - CMIN from one output, as RandomInt makes
// it, with the bound held in 64 bits: the widest 32-bit range has 2^32 values.
inline int32_t DrawCost(int32_t CMIN, int32_t CMAX) {
  const uint64_t range = static_cast<uint64_t>(static_cast<int64_t>(CMAX) - CMIN + 1);
  const uint64_t k = (static_cast<uint64_t>(Rng()()) * range) >> 32;
  return static_cast<int32_t>(static_cast<int64_t>(CMIN) + static_cast<int64_t>(k));
}

// A count of arcs as a node array entry: a count beyond 65 535 (multiple arcs)
// is held at 65 535 rather than wrapped.
inline NODE SaturatedNode(int64_t count) {
  constexpr NODE kLargest = std::numeric_limits<NODE>::max();
  return count > kLargest ? kLargest : static_cast<NODE>(count);
}

// TEXT preceded by blanks up to WIDTH characters (never cut).
inline std::string RightAligned(const std::string& text, int width) {
  return static_cast<int>(text.size()) >= width ? text
                                                : std::string(width - text.size(), ' ') + text;
}

// The message line of a listing: MSG, preceded by "* " unless it starts with "*".
inline std::string MessageLine(const std::string& MSG) { return MSG[0] == '*' ? MSG : "* " + MSG; }

// Closes the graph file of a reader on every exit, errors included.
class FileCloser {
 public:
  explicit FileCloser(std::unique_ptr<LineReader>& file) : file_(file) {}
  ~FileCloser() { file_.reset(); }
  FileCloser(const FileCloser&) = delete;
  FileCloser& operator=(const FileCloser&) = delete;

 private:
  std::unique_ptr<LineReader>& file_;
};

}  // namespace suite::graphlib
