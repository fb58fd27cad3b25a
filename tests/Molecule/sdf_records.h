#pragma once
// Plain SDF text helpers shared by the molecule tests and the benchmarks (no
// test framework here): right-aligned fields and a file split into records.
#include <cstddef>
#include <string>
#include <vector>

#include "textfiles.h"

namespace moltest {

inline std::string Right(const std::string& text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The records of an SDF file, each without its "$$$$" line.
inline std::vector<std::vector<std::string>> SplitRecords(const std::string& path) {
  std::vector<std::vector<std::string>> records(1);
  for (const std::string& line : suite::ReadLines(path)) {
    if (line == "$$$$")
      records.emplace_back();
    else
      records.back().push_back(line);
  }
  if (records.back().empty()) records.pop_back();
  return records;
}

}  // namespace moltest
