/*
 * Reads and writes text files, and splits text into lines and comma-separated items. Whole-file
 * reads and the buffered LineReader both drop a leading UTF-8 byte-order mark and accept LF, CR
 * and CRLF line endings. LineWriter collects lines in memory and writes them out once about 1 MiB
 * has built up, and on Close. A failure to open, read, write or close raises FileError naming the
 * path and, where the code adds it, the system's reason. The path helpers treat only '/' as a
 * separator.
 */
#include "textfiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "errors.h"

namespace suite {

// Each of \n, \r and \r\n ends a line and is dropped. "a\n" gives one line, "a\n\n" gives "a" and
// "", and empty text gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      lines.emplace_back(text.substr(start, i - start));
      if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  if (start < n) lines.emplace_back(text.substr(start));
  return lines;
}

std::vector<std::string_view> SplitCommaText(std::string_view t, std::string& unquoted) {
  auto IsBlank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  std::vector<std::string_view> out;
  const size_t n = t.size();
  size_t i = 0;
  auto skipBlanks = [&] {
    while (i < n && IsBlank(t[i])) ++i;
  };
  skipBlanks();
  if (i == n) return out;
  // Quoted items are rebuilt in `unquoted`; it is sized up front so that the
  // views into it stay valid.
  unquoted.clear();
  // The rebuilt text is never longer than t, so reserving n bytes keeps the views into unquoted
  // from being moved; the caller must keep both t and unquoted unchanged while it uses the views.
  unquoted.reserve(n);
  for (;;) {
    // A doubled quote stands for one quote; a quote that is never closed runs to the end of the
    // text.
    if (t[i] == '"') {
      const size_t start = unquoted.size();
      ++i;
      while (i < n) {
        if (t[i] == '"') {
          if (i + 1 < n && t[i + 1] == '"') {
            unquoted += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        unquoted += t[i++];
      }
      out.emplace_back(unquoted.data() + start, unquoted.size() - start);
    } else {
      // An unquoted item ends at a blank or a comma, so "a b" gives two items even without a
      // comma, and ",a" starts with an empty item.
      const size_t start = i;
      while (i < n && !IsBlank(t[i]) && t[i] != ',') ++i;
      out.push_back(t.substr(start, i - start));
    }
    skipBlanks();
    if (i == n) break;
    if (t[i] == ',') {
      ++i;
      skipBlanks();
      // A trailing comma gives an empty last item: x, "a""b" , gives x, a"b and an empty item.
      if (i == n) {
        out.emplace_back();
        break;
      }
    }
  }
  return out;
}

namespace {
std::string SystemReason() { return std::strerror(errno); }

// Editors on some systems start UTF-8 text with a byte-order mark; it is no
// part of the first line.
bool StartsWithByteOrderMark(std::string_view text) {
  return text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0;
}
}  // namespace

std::string ReadWholeFile(const std::string& path) {
  // Binary mode keeps each \r for SplitLines to handle.
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw FileError("Cannot open file " + path + ": " + SystemReason());
  std::string data;
  char buf[1 << 16];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) data.append(buf, got);
  // The error flag is read before fclose, since the stream cannot be used afterwards.
  const bool bad = std::ferror(f);
  std::fclose(f);
  if (bad) throw FileError("Cannot read file " + path);
  if (StartsWithByteOrderMark(data)) data.erase(0, 3);
  return data;
}

std::vector<std::string> ReadLines(const std::string& path) {
  return SplitLines(ReadWholeFile(path));
}

LineReader::LineReader(const std::string& path) : path_(path), buf_(1 << 20) {
  f_ = std::fopen(path.c_str(), "rb");
  if (!f_) throw FileError("Cannot open file " + path + ": " + SystemReason());
}

LineReader::~LineReader() {
  if (f_) std::fclose(f_);
}

// Each refill reads from the start of the buffer; once the end is met, eof_ keeps later calls from
// reading again.
bool LineReader::Fill() {
  if (eof_) return false;
  len_ = std::fread(buf_.data(), 1, buf_.size(), f_);
  pos_ = 0;
  if (len_ == 0) {
    if (std::ferror(f_)) throw FileError("Cannot read file " + path_);
    eof_ = true;
    return false;
  }
  if (!started_) {
    started_ = true;
    if (StartsWithByteOrderMark(std::string_view(buf_.data(), len_))) pos_ = 3;
    // A first chunk holding only the byte-order mark has nothing left, so the next chunk is read.
    if (pos_ >= len_) return Fill();
  }
  return true;
}

bool LineReader::AtEnd() {
  if (pos_ < len_) return false;
  return !Fill();
}

bool LineReader::Next(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (pos_ >= len_ && !Fill()) break;
    any = true;
    const char* base = buf_.data() + pos_;
    const size_t avail = len_ - pos_;
    size_t k = 0;
    while (k < avail && base[k] != '\n' && base[k] != '\r') ++k;
    line.append(base, k);
    pos_ += k;
    if (k < avail) {
      const char c = buf_[pos_++];
      if (c == '\r') {
        // A \r at the end of a chunk makes the reader fetch the next chunk, so a \r\n split
        // between chunks still counts as one ending.
        if (pos_ >= len_) Fill();
        if (pos_ < len_ && buf_[pos_] == '\n') ++pos_;
      }
      ++line_no_;
      return true;
    }
  }
  // Text after the last line ending counts as a line only if it is not empty; line_no_ counts the
  // lines returned.
  if (any && !line.empty()) {
    ++line_no_;
    return true;
  }
  return false;
}

LineWriter::LineWriter(const std::string& path, Mode mode) : path_(path) {
  f_ = std::fopen(path.c_str(), mode == Mode::Append ? "ab" : "wb");
  if (!f_) throw FileError("Cannot write file " + path + ": " + SystemReason());
  buf_.reserve(1 << 20);
}

LineWriter::~LineWriter() {
  try {
    // Errors are swallowed here; a caller that needs them calls Close itself.
    Close();
  } catch (...) {
    // A destructor must not throw; callers that care call Close().
  }
}

void LineWriter::Flush() {
  if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_) != buf_.size())
    throw FileError("Cannot write file " + path_ + ": " + SystemReason());
  buf_.clear();
}

void LineWriter::Line(std::string_view text) {
  buf_.append(text);
  EndLine();
}

void LineWriter::EndLine() {
  buf_ += '\n';
  // The check comes after the whole line is buffered, so a line longer than 1 MiB is written in
  // one piece.
  if (buf_.size() >= (1 << 20)) Flush();
}

void LineWriter::Close() {
  if (!f_) return;
  std::FILE* f = f_;
  Flush();
  // f_ is cleared before fclose, so a later Close or the destructor does nothing even if fclose
  // fails. If Flush throws, f_ is still set and the destructor tries again.
  f_ = nullptr;
  if (std::fclose(f) != 0) throw FileError("Cannot write file " + path_ + ": " + SystemReason());
}

void WriteLines(const std::string& path, const std::vector<std::string>& lines, bool append) {
  LineWriter w(path, append ? LineWriter::Mode::Append : LineWriter::Mode::Replace);
  for (const auto& l : lines) w.Line(l);
  // Closing here lets a write or close failure reach the caller instead of being swallowed by the
  // destructor.
  w.Close();
}

bool FileExists(const std::string& path) {
  struct stat st;
  // stat follows symbolic links; only regular files count.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool DeleteFileIfExists(const std::string& path) {
  if (::unlink(path.c_str()) == 0) return true;
  // An absent file counts as success; any other failure gives false.
  return errno == ENOENT;
}

namespace {
size_t NameStart(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? 0 : slash + 1;
}
}  // namespace

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  const size_t name = NameStart(path);
  const size_t dot = path.find_last_of('.');
  // Only a dot inside the name part counts: "d.v/f" with ".t" gives "d.v/f.t", "a.b.c" gives
  // "a.b.t", and "/x/.rc" gives "/x/.t".
  if (dot == std::string::npos || dot < name) return path + ext;
  return path.substr(0, dot) + ext;
}

std::string ExtractFileName(const std::string& path) { return path.substr(NameStart(path)); }

std::string FileStem(const std::string& path) {
  const std::string name = ExtractFileName(path);
  const size_t dot = name.find_last_of('.');
  // Strips the last extension only: "a.tar.gz" gives "a.tar", and ".rc" gives "".
  return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace suite
