#pragma once
// A fresh directory per test for the SVM files the sparse-model tests write,
// and a small generator of count data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "numtext.h"

class SparseFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("suite_sparse_" + suite::IntToStr(::getpid()) + "_" + info->test_suite_name() + "_" +
            info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(Path(name), std::ios::binary);
    out << bytes;
    return Path(name);
  }

 private:
  std::filesystem::path dir_;
};

// `lines` SVM lines of counts 1..9 over descriptors 1..descriptors, each
// descriptor present with probability `density`; every line gets at least
// one pair. Deterministic for a seed.
inline std::string CountLines(int lines, int descriptors, double density, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::string text;
  for (int n = 0; n < lines; ++n) {
    text += "0";
    bool any = false;
    for (int d = 1; d <= descriptors; ++d)
      if (u(gen) < density || (!any && d == descriptors)) {
        text += " " + suite::IntToStr(d) + ":" + suite::IntToStr(1 + static_cast<int>(gen() % 9));
        any = true;
      }
    text += "\n";
  }
  return text;
}
