#pragma once
// Reading the three files the viewer shows: the instance and node coordinate
// files (titled matrix blocks whose rows start with x, y, z) and the latent
// samples of a model file, which is scanned as plain lines, not parsed as XML.
//
// Errors are suite::Failure subclasses whose messages name the file, the line
// and the text that could not be read.
#include <string>
#include <string_view>
#include <vector>

#include "geometry.h"

namespace suite::loomshell {

// Where a point stands in its file and what the line says: the loader names
// by it the points it leaves off the view (a value that is not finite, "Nan",
// "1e400", or no finite place among the others).
struct LeftOffRow {
  size_t index = 0;  // among the points of the file, from 0
  long line = 0;     // in the file, from 1
  std::string text;  // the line as it stands
};

// Collects the points of a coordinate file: every titled block in turn (a file
// that several runs appended to holds several), one point per body line, the
// first three fields being x, y and z. Further fields are ignored.
class CoordinateReader {
 public:
  explicit CoordinateReader(std::string fileName) : file_(std::move(fileName)) {}
  // `lineNo` counts from 1 and is used in messages.
  void Feed(const std::string& line, long lineNo);
  // Checks that the last block was closed and hands the points over.
  std::vector<Vec3d> Finish();
  // The points read so far that hold a value that is not finite.
  std::vector<LeftOffRow> NonFinite() const;
  // The row of every point read so far, point i at index i.
  const std::vector<LeftOffRow>& Rows() const { return rows_; }

 private:
  std::string file_;
  std::vector<Vec3d> points_;
  std::vector<LeftOffRow> rows_;
  bool inBlock_ = false;
  std::string title_;
  long blockStart_ = 0;
  int blocks_ = 0;
};

std::vector<Vec3d> ParseCoordinateLines(const std::vector<std::string>& lines,
                                        const std::string& fileName);
// `nonFinite`, when given, receives the points that hold a value that is not
// finite; `rows`, the row of every point.
std::vector<Vec3d> ReadCoordinateFile(const std::string& path,
                                      std::vector<LeftOffRow>* nonFinite = nullptr,
                                      std::vector<LeftOffRow>* rows = nullptr);

// Scans a model file for its latent samples. The writer puts the first sample
// on the line of the opening tag and the closing tag on a line of its own;
// every line from the opening tag to the one before the closing tag holds one
// sample "x,y" after its first ">" (the whole line when it has none). A line
// without exactly two fields gives the sample (0, 0); a sample that is not a
// pair of finite numbers refuses the file.
class LatentSampleScanner {
 public:
  explicit LatentSampleScanner(std::string fileName) : file_(std::move(fileName)) {}
  // False once the closing tag has been seen: the rest of the file is not needed.
  bool Feed(const std::string& line, long lineNo);
  std::vector<Vec2d> Finish();

 private:
  enum class State { Before, Inside, Done };
  std::string file_;
  State state_ = State::Before;
  long openLine_ = 0;
  std::vector<Vec2d> samples_;
};

std::vector<Vec2d> ScanLatentSamples(const std::vector<std::string>& lines,
                                     const std::string& fileName);
std::vector<Vec2d> ReadLatentSamples(const std::string& path);

}  // namespace suite::loomshell
