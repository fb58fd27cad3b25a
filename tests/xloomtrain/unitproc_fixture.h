#pragma once
// A fresh folder per test for the data, model and result files of the run
// procedures, small generated data sets, and readers for what a run wrote.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "numtext.h"
#include "temp_folder_test.h"
#include "textfiles.h"
#include "trainrequest.h"
#include "ugtm_options.h"

namespace unitproc_test {

class RunFolder : public TempFolderTest {
 protected:
  std::string WriteLines(const std::string& name, const std::vector<std::string>& lines) const {
    std::ofstream out(Path(name), std::ios::binary | std::ios::trunc);
    for (const auto& l : lines) out << l << '\n';
    return Path(name);
  }
  std::vector<std::string> Lines(const std::string& name) const {
    return suite::ReadLines(Path(name));
  }
  // Every file of the test folder, name to bytes.
  std::map<std::string, std::string> Folder() const {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(Dir()))
      files[e.path().filename().string()] = ReadFile(e.path().string());
    return files;
  }
  // The names of the files added, removed or changed since `before` was taken.
  std::vector<std::string> ChangedSince(const std::map<std::string, std::string>& before) const {
    const std::map<std::string, std::string> now = Folder();
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : now) {
      const auto b = before.find(name);
      if (b == before.end() || b->second != bytes) changed.push_back(name);
    }
    for (const auto& [name, bytes] : before)
      if (!now.count(name)) changed.push_back(name);
    return changed;
  }

  // Training options for a small, fast classic map.
  suite::TRGtmOptions Training(const std::string& input, const std::string& base) const {
    suite::TRGtmOptions o;
    o.InputFile = input;
    o.OutputFile = base;
    o.NSamples = 16;
    o.NCenters = 4;
    o.NIter = 3;
    o.Preprocess = 1;
    return o;
  }
  // The same map asked for through the training window's form.
  suite::TrainForm TrainingForm(const std::string& svm, const std::string& base) const {
    suite::TrainForm f;
    f.SVMFile = svm;
    f.Out = base;
    f.K = "16";
    f.M = "4";
    f.NIter = "3";
    f.Preprocess = 1;
    return f;
  }
};

// n lines of four descriptors in three loose clusters; `shift` moves the
// pattern so that a second file holds other instances of the same kind.
inline std::vector<std::string> DenseSet(int n, int shift = 0) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) {
    const int j = i + shift;
    const int k = j % 3;
    const double c[4] = {2.0 * k, -1.0 * k, 0.5 * k * k, 1.0 - k};
    std::string line = suite::IntToStr(j % 2);
    for (int d = 0; d < 4; ++d) {
      const double v = c[d] + 0.4 * std::sin(j * 1.7 + d * 0.9);
      line += " " + suite::IntToStr(d + 1) + ":" + suite::FormatFixed5(v);
    }
    lines.push_back(line);
  }
  return lines;
}

// n lines of counts over six descriptors (zeros left out).
inline std::vector<std::string> CountSet(int n, int shift = 0) {
  std::vector<std::string> lines;
  for (int i = 1; i <= n; ++i) {
    const int j = i + shift;
    std::string line = "?";
    for (int d = 1; d <= 6; ++d) {
      const int v = (j * d + (j % 3) * 2 * d) % 5;
      if (v > 0 || d == 6) line += " " + suite::IntToStr(d) + ":" + suite::IntToStr(v + (d == 6));
    }
    lines.push_back(line);
  }
  return lines;
}

inline bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.compare(0, prefix.size(), prefix) == 0;
}

inline int CountPrefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const auto& l : lines) n += StartsWith(l, prefix);
  return n;
}

// Row counts of the titled blocks of a matrix file, in file order.
inline std::vector<int> BlockRows(const std::vector<std::string>& lines) {
  std::vector<int> rows;
  bool in = false;
  for (const auto& l : lines) {
    if (StartsWith(l, "*.*.*.*.*/ ")) {
      rows.push_back(0);
      in = true;
    } else if (StartsWith(l, ".*.*.*.*.\\ ")) {
      in = false;
    } else if (in) {
      ++rows.back();
    }
  }
  return rows;
}

// The comma-separated values of a matrix row.
inline std::vector<double> RowValues(const std::string& line) {
  std::vector<double> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = line.find(',', start);
    out.push_back(suite::ParseReal(line.substr(start, comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

}  // namespace unitproc_test
