#pragma once
// Line splitting, whole-file reading, buffered writing and file-name helpers.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace suite {

// Splits text into lines the way a string list loads them: LF, CR LF and a
// lone CR each end a line; a final line break adds no empty line.
std::vector<std::string> SplitLines(std::string_view text);

// Splits one row the way comma text is read: commas and blanks (any character
// up to the space) separate, blanks around a comma belong to the separator, a
// double quote groups (a doubled quote inside stands for one); two commas in a
// row, or a comma at the end, give an empty item. The views point into `text`,
// or into `unquoted` for quoted items (rebuilt there; keep it alive with them).
std::vector<std::string_view> SplitCommaText(std::string_view text, std::string& unquoted);

// Reads a whole file; throws FileError naming the file when it cannot be read.
// Here and in LineReader a UTF-8 byte-order mark at the start is skipped.
std::string ReadWholeFile(const std::string& path);
std::vector<std::string> ReadLines(const std::string& path);

// Streams a file line by line without holding it whole, with the same line
// rule as SplitLines. Throws FileError when the file cannot be opened.
class LineReader {
 public:
  explicit LineReader(const std::string& path);
  ~LineReader();
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;
  // Reads the next line into `line`; false at the end of the file.
  bool Next(std::string& line);
  // True when no line is left (a final line break adds none).
  bool AtEnd();
  // 1-based number of the line last returned.
  long LineNumber() const { return line_no_; }
  const std::string& Path() const { return path_; }

 private:
  bool Fill();
  std::string path_;
  std::FILE* f_ = nullptr;
  std::vector<char> buf_;
  size_t pos_ = 0, len_ = 0;
  bool eof_ = false;
  bool started_ = false;  // the first block, which may open with a byte-order mark, is read
  long line_no_ = 0;
};

// Buffered writer for large text files; each Line() ends with LF.
// Opening truncates or appends; errors throw FileError naming the file.
class LineWriter {
 public:
  enum class Mode { Replace, Append };
  LineWriter(const std::string& path, Mode mode = Mode::Replace);
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;
  void Line(std::string_view text);
  // Direct access for callers that build a line in place.
  std::string& Buffer() { return buf_; }
  void EndLine();
  void Close();

 private:
  void Flush();
  std::string path_;
  std::FILE* f_ = nullptr;
  std::string buf_;
};

// Writes lines, each ended by LF, replacing or appending.
void WriteLines(const std::string& path, const std::vector<std::string>& lines,
                bool append = false);

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);
// Deletes a file; true when it is gone afterwards (or never existed).
bool DeleteFileIfExists(const std::string& path);

// Replaces the extension of the last path component ("a/b.svm", ".mat" ->
// "a/b.mat"); a name without extension gets `ext` appended. A dot in a folder
// name is not an extension.
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// The file name's stem: "a/b.c.svm" -> "b.c".
std::string FileStem(const std::string& path);
std::string ExtractFileName(const std::string& path);
// Appends a suffix to a whole base name ("out/run" + "Z.mat" -> "out/runZ.mat").
inline std::string AppendSuffix(const std::string& base, const std::string& suffix) {
  return base + suffix;
}

}  // namespace suite
