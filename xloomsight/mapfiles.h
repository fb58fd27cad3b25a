#pragma once
// Readers of what the training program writes for the viewer: the
// responsibility file (one SVM line per instance) and the projection file
// (titled matrix blocks of "x,y" lines).
#include <string>
#include <utility>
#include <vector>

#include "errors.h"
#include "utypes.h"

namespace suite {

// The node responsibilities of each instance, kept sparsely: block projection
// writes files far longer than any dense matrix could hold.
struct Responsibilities {
  int K = 0;
  std::vector<std::vector<std::pair<int, double>>> rows;  // instance i: (node, value)
  std::vector<double> density;  // 0..K: summed responsibility per node, then scaled to [0, 1]
  int Count() const { return static_cast<int>(rows.size()); }
};

// A responsibility file naming a node the map does not have.
class NodeOutOfRange : public Failure {
 public:
  using Failure::Failure;
};

// Reads a responsibility file of a K-node map. A node number above K or below
// 1 is refused as NodeOutOfRange, a responsibility that is negative or not a
// finite number as a Failure, each naming the file and line.
Responsibilities ReadResponsibilities(const std::string& path, int K);

// A projection's line as the file holds it: the load names by it the
// projections it leaves off the chart.
struct NonFiniteRow {
  int index = 0;     // among the rows read, from 0
  long line = 0;     // in the file, from 1
  std::string text;  // the line as it stands
};

// Reads every "x,y" line of a projection file, block after block; a file that
// ends inside a block is refused naming the file. Values that are not finite
// ("nan", "1e400") are read as they stand; the rows holding one are listed in
// `nonFinite` when given, and every row in `rows`.
std::vector<std::pair<double, double>> ReadProjections(
    const std::string& path, std::vector<NonFiniteRow>* nonFinite = nullptr,
    std::vector<NonFiniteRow>* rows = nullptr);

// Why projections are left off: a coordinate is not a finite number, or the
// projection is too far out for a view to place it and the rest in finite
// numbers.
enum class LeftOffReason { NotFinite, NoFinitePlace };

// The report lines for projections left off the chart: how many and why, then
// record by record (the first ten, then how many more).
std::vector<std::string> LeftOffProjectionLines(
    const std::string& path, const std::vector<NonFiniteRow>& rows,
    LeftOffReason why = LeftOffReason::NotFinite);

// Splits at blanks, control characters and commas; a double quote opens a
// quoted token.
std::vector<std::string> SplitViewerTokens(const std::string& line);

}  // namespace suite
