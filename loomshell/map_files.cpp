/*
 * Reads coordinate files and model latent samples one line at a time. Each reader is a small state
 * machine: Feed takes lines in file order, and Finish checks the end state and moves the result
 * out. Every Failure thrown while a line is handled is rethrown with the file and line in front.
 * The vector-based helpers number lines from 1, and the file-based ones take LineReader's numbers.
 * NonFinite and Rows must be called before Finish, because Finish moves points_ out.
 */
#include "map_files.h"

#include <cmath>

#include "errors.h"
#include "numtext.h"
#include "textfiles.h"

namespace suite::loomshell {

namespace {

// The decorations of a titled matrix block: "*.*.*.*.*/ " + title + " \*.*.*.*.*"
// opens it and ".*.*.*.*.\ " + title + " /.*.*.*.*." closes it.
constexpr std::string_view kOpenHead = "*.*.*.*.*/ ";
constexpr std::string_view kOpenTail = " \\*.*.*.*.*";
constexpr std::string_view kCloseHead = ".*.*.*.*.\\ ";
constexpr std::string_view kCloseTail = " /.*.*.*.*.";

constexpr std::string_view kSamplesOpen = "<LatentSamples>";
constexpr std::string_view kSamplesClose = "</LatentSamples>";

// The cast makes bytes above 127 count as not blank, instead of turning negative and passing the
// test.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

bool IsBlankText(std::string_view t) {
  for (char c : t)
    if (!IsBlank(c)) return false;
  return true;
}

// The title when `line` is a decoration line of the given kind.
bool MatchDecoration(std::string_view line, std::string_view head, std::string_view tail,
                     std::string& title) {
  // Without this check, a short line could match head and tail by overlapping them, and the title
  // length would wrap below zero.
  if (line.size() < head.size() + tail.size()) return false;
  if (!line.starts_with(head) || !line.ends_with(tail)) return false;
  title.assign(line.substr(head.size(), line.size() - head.size() - tail.size()));
  return true;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Throws `E` with the file and line in front of the message, in the same form
// as every other place-prefixed failure of the suite.
template <class E>
[[noreturn]] void ThrowAt(const std::string& file, long line, const std::string& what) {
  // Throwing and catching here gives RethrowWithPlace an exception of type E to work with, in the
  // same way the Feed methods call it from their catch blocks.
  try {
    throw E(what);
  } catch (const Failure&) {
    RethrowWithPlace(file, line);
  }
}

}  // namespace

void CoordinateReader::Feed(const std::string& line, long lineNo) {
  try {
    std::string title;
    // Outside a block only opening lines and blank lines are accepted. The return keeps an opening
    // line from being read as a point.
    if (!inBlock_) {
      if (MatchDecoration(line, kOpenHead, kOpenTail, title)) {
        inBlock_ = true;
        title_ = title;
        blockStart_ = lineNo;
      } else if (MatchDecoration(line, kCloseHead, kCloseTail, title)) {
        throw Failure("closing line of a block that was never opened: " + Quoted(line));
      } else if (!IsBlankText(line)) {
        throw Failure("expected the first line of a titled matrix block, found " + Quoted(line));
      }
      return;
    }
    if (MatchDecoration(line, kCloseHead, kCloseTail, title)) {
      // The titles must match exactly, including any spaces, because the title is everything
      // between head and tail.
      if (title != title_)
        throw Failure("the block " + Quoted(title_) + " opened on line " + IntToStr(blockStart_) +
                      " is closed by a line naming " + Quoted(title));
      inBlock_ = false;
      // Only closed blocks are counted; Finish refuses a file where this count is zero.
      ++blocks_;
      return;
    }
    if (MatchDecoration(line, kOpenHead, kOpenTail, title))
      throw Failure("a new block starts before the block " + Quoted(title_) + " opened on line " +
                    IntToStr(blockStart_) + " is closed");
    std::string unquoted;
    const std::vector<std::string_view> fields = SplitCommaText(line, unquoted);
    if (fields.size() < 3)
      throw ListIndexError("a point needs three values x,y,z, found " + IntToStr(fields.size()) +
                           " in " + Quoted(line));
    // Values that parse but are not finite are stored, not refused; NonFinite reports them
    // afterwards.
    const Vec3d p{ParseReal(fields[0]), ParseReal(fields[1]), ParseReal(fields[2])};
    // The index is taken before the push, so row i describes point i; for example, the third point
    // gets index 2.
    rows_.push_back({points_.size(), lineNo, line});
    points_.push_back(p);
  } catch (const Failure&) {
    RethrowWithPlace(file_, lineNo);
  }
}

std::vector<LeftOffRow> CoordinateReader::NonFinite() const {
  std::vector<LeftOffRow> rows;
  for (const LeftOffRow& r : rows_)
    if (!IsFinite(points_[r.index])) rows.push_back(r);
  return rows;
}

std::vector<Vec3d> CoordinateReader::Finish() {
  // An unclosed block is reported at its opening line, not at the end of the file.
  if (inBlock_)
    ThrowAt<ListIndexError>(
        file_, blockStart_,
        "the block " + Quoted(title_) + " has no closing line before the file ends");
  // This covers an empty file and one holding only blank lines. The message names the file but no
  // line.
  if (blocks_ == 0) throw Failure(file_ + ": the file holds no titled matrix block");
  return std::move(points_);
}

std::vector<Vec3d> ParseCoordinateLines(const std::vector<std::string>& lines,
                                        const std::string& fileName) {
  CoordinateReader reader(fileName);
  for (size_t i = 0; i < lines.size(); ++i) reader.Feed(lines[i], static_cast<long>(i + 1));
  return reader.Finish();
}

std::vector<Vec3d> ReadCoordinateFile(const std::string& path, std::vector<LeftOffRow>* nonFinite,
                                      std::vector<LeftOffRow>* rows) {
  LineReader lines(path);
  CoordinateReader reader(path);
  std::string line;
  while (lines.Next(line)) reader.Feed(line, lines.LineNumber());
  // These are taken before Finish, which moves points_ out.
  if (nonFinite) *nonFinite = reader.NonFinite();
  if (rows) *rows = reader.Rows();
  return reader.Finish();
}

bool LatentSampleScanner::Feed(const std::string& line, long lineNo) {
  // Once Done, further lines are ignored, so a caller that keeps feeding does no harm.
  if (state_ == State::Done) return false;
  try {
    const size_t open = line.find(kSamplesOpen);
    const size_t close = line.find(kSamplesClose);
    if (state_ == State::Before) {
      if (open == std::string::npos) {
        if (close != std::string::npos)
          throw Failure(std::string(kSamplesClose) + " without an opening " +
                        std::string(kSamplesOpen));
        return true;
      }
      // The writer never puts both tags on one line, so such a line is refused rather than guessed
      // at.
      if (close != std::string::npos)
        throw Failure("the latent samples must follow " + std::string(kSamplesOpen) +
                      " and end with " + std::string(kSamplesClose) +
                      " on a line of its own, found " + Quoted(line));
      // The function falls through here, so the opening line also gives the first sample. For
      // example, "<LatentSamples>0.5,-0.25" gives (0.5, -0.25).
      state_ = State::Inside;
      openLine_ = lineNo;
    } else if (close != std::string::npos) {
      // The closing line gives no sample; only blanks may come before its tag.
      if (!IsBlankText(std::string_view(line).substr(0, close)))
        throw Failure(std::string(kSamplesClose) + " must stand on a line of its own, found " +
                      Quoted(line));
      state_ = State::Done;
      return false;
    } else if (open != std::string::npos) {
      throw Failure("a second " + std::string(kSamplesOpen) + " before the one on line " +
                    IntToStr(openLine_) + " is closed");
    }
    const size_t gt = line.find('>');
    const std::string_view text =
        gt == std::string::npos ? std::string_view(line) : std::string_view(line).substr(gt + 1);
    std::string unquoted;
    const std::vector<std::string_view> fields = SplitCommaText(text, unquoted);
    Vec2d sample;
    // Any other field count, such as "1,2,3" or an empty line, leaves the sample at (0, 0).
    if (fields.size() == 2) {
      sample = {ParseReal(fields[0]), ParseReal(fields[1])};
      // A sample without a finite place has no neighbours: its node would be
      // shown without its part of the wire frame.
      if (!std::isfinite(sample.x) || !std::isfinite(sample.y))
        throw ConvertError("the latent sample " + Quoted(line) +
                           " is not a pair of finite numbers");
    }
    // One sample is stored per line from the opening line on, so sample i comes from the line i
    // after the opening tag.
    samples_.push_back(sample);
  } catch (const Failure&) {
    RethrowWithPlace(file_, lineNo);
  }
  return true;
}

std::vector<Vec2d> LatentSampleScanner::Finish() {
  if (state_ == State::Before)
    throw Failure(file_ + ": the file holds no " + std::string(kSamplesOpen) + " element");
  // An unclosed element is reported at the line of its opening tag.
  if (state_ == State::Inside)
    ThrowAt<ListIndexError>(file_, openLine_,
                            "the " + std::string(kSamplesOpen) + " element has no closing " +
                                std::string(kSamplesClose) + " line");
  return std::move(samples_);
}

std::vector<Vec2d> ScanLatentSamples(const std::vector<std::string>& lines,
                                     const std::string& fileName) {
  LatentSampleScanner scanner(fileName);
  for (size_t i = 0; i < lines.size(); ++i)
    if (!scanner.Feed(lines[i], static_cast<long>(i + 1))) break;
  return scanner.Finish();
}

std::vector<Vec2d> ReadLatentSamples(const std::string& path) {
  LineReader lines(path);
  LatentSampleScanner scanner(path);
  std::string line;
  while (lines.Next(line))
    if (!scanner.Feed(line, lines.LineNumber())) break;
  return scanner.Finish();
}

}  // namespace suite::loomshell
