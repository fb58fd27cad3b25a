#pragma once
// Small SVM files written by the engine tests, one set per test so that tests
// running in parallel processes never share a file.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace engine_test {

inline std::string TempFile(const std::string& name) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string tag = std::string(info->test_suite_name()) + "_" + info->name();
  for (char& c : tag)
    if (c == '/') c = '_';
  return ::testing::TempDir() + "gtm_" + tag + "_" + name;
}

// Writes the lines, each ended by LF, and returns the path.
inline std::string WriteSvm(const std::string& name, const std::vector<std::string>& lines) {
  const std::string path = TempFile(name);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (const auto& l : lines) out << l << '\n';
  return path;
}

// Twelve instances of four descriptors; the reference values of the trainer
// tests were computed independently from this set.
inline const std::vector<std::string> kSmallSet = {
    "1 1:0.5 2:1.2 3:-0.3 4:2.0", "0 1:1.5 2:0.2 4:1.1",         "1 1:-0.7 2:2.5 3:0.9 4:0.4",
    "0 1:2.2 3:-1.4 4:1.9",       "1 2:1.7 3:0.6 4:-0.8",        "0 1:0.1 2:-0.9 3:2.1 4:0.3",
    "1 1:1.9 2:1.4 3:-0.6 4:2.6", "0 1:-1.2 2:0.8 3:1.5",        "1 1:0.8 2:-0.4 3:0.2 4:1.4",
    "0 1:2.7 2:0.9 3:-1.1 4:3.0", "1 1:-0.3 2:1.9 3:1.2 4:-0.2", "0 1:1.1 2:0.6 3:0.4 4:1.0",
};

}  // namespace engine_test
