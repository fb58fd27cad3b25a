#pragma once
// Shared by the window-free tests: the sample map of the test data and
// scratch files written for one case.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace loomshell_test {

inline const std::string kData = std::string(SUITE_TEST_DATA) + "/loomshell/";

// Writes `text` byte for byte into the test's scratch folder; returns the path.
inline std::string WriteTemp(const std::string& name, const std::string& text) {
  const std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

}  // namespace loomshell_test
