/*
 * Checks the text file helpers: line splitting of in-memory text, a LineReader that must yield the
 * same lines as SplitLines for a file written with LineWriter, comma-text field splitting, path
 * name edits, and the reproducible start of the shared random generator. The file tests write into
 * a subdirectory of the system temporary directory.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "errors.h"
#include "rng.h"
#include "textfiles.h"

using namespace suite;

// LF, CR LF and a lone CR each end a line. A final terminator adds no empty line, so "a\n\n" gives
// two lines and "\r\n" gives one.
TEST(SplitLines, AllLineEnds) {
  EXPECT_EQ(SplitLines("a\nb\r\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\n"), (std::vector<std::string>{"a"}));
  EXPECT_EQ(SplitLines("a\n\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(SplitLines(""), (std::vector<std::string>{}));
  EXPECT_EQ(SplitLines("\r\n"), (std::vector<std::string>{""}));
}

TEST(LineReader, SameLinesAsSplitLines) {
  const auto dir = std::filesystem::temp_directory_path() / "suite_textfiles";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "lines.txt").string();
  // Long enough to cross the reader's buffer, with a CR LF on the boundary.
  std::string text(1 << 20, 'x');
  // The CR is the last of the first 1 << 20 bytes and its LF is the first appended byte, so the
  // reader must treat them as one line end. The text then splits into five lines, the count that
  // LineNumber must report at the end.
  text[(1 << 20) - 1] = '\r';
  text += "\nsecond\rthird\r\n\nlast";
  {
    LineWriter w(path);
    w.Buffer() += text;
    w.Close();
  }
  LineReader r(path);
  std::vector<std::string> got;
  std::string line;
  while (!r.AtEnd()) {
    ASSERT_TRUE(r.Next(line));
    got.push_back(line);
  }
  EXPECT_FALSE(r.Next(line));
  EXPECT_EQ(got, SplitLines(text));
  EXPECT_EQ(r.LineNumber(), 5);
  // Opening a missing file throws FileError from the constructor.
  EXPECT_THROW(LineReader((dir / "missing").string()), FileError);
}

TEST(LineReader, ByteOrderMarkIsNoPartOfTheFirstLine) {
  const auto dir = std::filesystem::temp_directory_path() / "suite_textfiles";
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "bom.txt").string();
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"\xEF\xBB\xBF" "1 2:3\n0 1:1\n", {"1 2:3", "0 1:1"}},
      {"\xEF\xBB\xBF", {}},
      {"\xEF\xBB\xBF\n", {""}},
      // Only at the start: later it is text, and a partial mark is text too.
      {"a\n\xEF\xBB\xBF" "b", {"a", "\xEF\xBB\xBF" "b"}},
      {"\xEF\xBB" "c", {"\xEF\xBB" "c"}},
  };
  for (const Case& c : cases) {
    WriteLines(path, {});
    {
      LineWriter w(path);
      w.Buffer() += c.bytes;
      w.Close();
    }
    LineReader r(path);
    std::vector<std::string> got;
    for (std::string line; r.Next(line);) got.push_back(line);
    EXPECT_EQ(got, c.lines);
    // ReadLines must agree with the line-by-line reader on every case.
    EXPECT_EQ(ReadLines(path), c.lines);
  }
}

TEST(SplitCommaText, SeparatesLikeCommaText) {
  struct Case {
    const char* text;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"1.5,-2,3e4", {"1.5", "-2", "3e4"}},
      {"1 2\t3", {"1", "2", "3"}},  // blanks separate too
      {"  a , b  ", {"a", "b"}},    // blanks around a comma are part of it
      {"a,,b", {"a", "", "b"}},     // two commas: an empty field
      {"a,b,", {"a", "b", ""}},     // a final comma: one more empty field
      {",a", {"", "a"}},
      {"", {}},
      {"   ", {}},
      {"\"x, y\",z", {"x, y", "z"}},           // quotes group
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},  // doubled quote inside quotes
  };
  for (const Case& c : cases) {
    // The views are copied into strings within the same iteration, while `unquoted` and the text
    // are still alive.
    std::string unquoted;
    const auto views = SplitCommaText(c.text, unquoted);
    EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.fields) << c.text;
  }
}

TEST(FileNames, ExtensionsAndSuffixes) {
  // Only the last path component's extension is replaced, only from its last dot, and the new text
  // is appended as given, with or without a dot.
  EXPECT_EQ(ChangeFileExt("a/b.svm", "R.mat"), "a/bR.mat");
  EXPECT_EQ(ChangeFileExt("a.d/b", ".mat"), "a.d/b.mat");
  EXPECT_EQ(ChangeFileExt("run.x.svm", ".xml"), "run.x.xml");
  EXPECT_EQ(AppendSuffix("out/run.1", "Z.mat"), "out/run.1Z.mat");
  EXPECT_EQ(FileStem("/x/y/bzr.svm"), "bzr");
  EXPECT_EQ(ExtractFileName("/x/y/bzr.svm"), "bzr.svm");
}

// Resetting returns the shared generator to its start; the closing reset leaves it there for later
// tests.
TEST(Generator, FirstDrawsAreThoseOfSeedZero) {
  ResetRng();
  EXPECT_EQ(Rng()(), 2357136044u);
  ResetRng();
  EXPECT_EQ(RandomReal(), 2357136044.0 / 4294967296.0);
  ResetRng();
}
