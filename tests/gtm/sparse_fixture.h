#pragma once
// A fresh directory per test for the SVM files the sparse-model tests write,
// and a small generator of count data.
#include "temp_folder_test.h"

#include <fstream>
#include <random>
#include <string>

#include "numtext.h"

using SparseFilesTest = TempFolderTest;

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
