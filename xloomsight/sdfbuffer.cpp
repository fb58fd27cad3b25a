/*
 * Holds an SDF text in one string and indexes it: Index splits it into line offsets, notes where
 * each record starts at every "$$$$" line and gathers the data field names into a case-blind
 * sorted list. Load and LoadText both end in Index, so every accessor reads offsets that match the
 * current text. CollectFieldValues walks the lines again, counting "$$$$" lines to know which
 * record a header belongs to, and takes the line after each matching header as its value.
 */
#include "sdfbuffer.h"

#include <algorithm>

#include "errors.h"
#include "numtext.h"
#include "textfiles.h"

namespace suite {

// Only ASCII A to Z are folded, byte by byte as unsigned values; when one string is a prefix of
// the other the shorter sorts first, so "ab" against "AbC" gives -1.
int CompareNoCase(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

namespace {
// Inserts into a sorted case-blind list unless an equal name is there.
void InsertSorted(std::vector<std::string>& list, std::string_view s) {
  // lower_bound gives the first entry not below s; if that entry compares equal, the name is
  // already there in some case and the spelling inserted first is kept, so "MW" then "mw" leaves
  // only "MW".
  auto it = std::lower_bound(list.begin(), list.end(), s, [](const std::string& a, std::string_view b) {
    return CompareNoCase(a, b) < 0;
  });
  if (it != list.end() && CompareNoCase(*it, s) == 0) return;
  list.insert(it, std::string(s));
}
}  // namespace

void SdfBuffer::Load(const std::string& path) {
  LoadText(ReadWholeFile(path));
  // LoadText clears the path, so it is set afterwards; if reading throws, neither the text nor the
  // path changes.
  path_ = path;
}

void SdfBuffer::LoadText(std::string text) {
  path_.clear();
  text_ = std::move(text);
  Index();
}

void SdfBuffer::Clear() {
  path_.clear();
  text_.clear();
  starts_.clear();
  ends_.clear();
  record_starts_.clear();
  field_names_.clear();
}

void SdfBuffer::Index() {
  starts_.clear();
  ends_.clear();
  // The leading 0 makes RecordCount the number of "$$$$" lines: for lines A, $$$$, B, $$$$ the
  // starts become {0, 2, 4} and RecordCount is 2.
  record_starts_.assign(1, 0);
  field_names_.clear();
  const size_t n = text_.size();
  size_t start = 0;
  for (size_t i = 0; i < n; ++i) {
    const char c = text_[i];
    // A lone "\r", a lone "\n" or the pair "\r\n" each end one line; skipping the "\n" of a pair
    // keeps CRLF text from gaining empty lines.
    if (c == '\n' || c == '\r') {
      starts_.push_back(start);
      ends_.push_back(i);
      if (c == '\r' && i + 1 < n && text_[i + 1] == '\n') ++i;
      start = i + 1;
    }
  }
  // A last line without a terminator is still indexed, while a final newline adds no empty line.
  if (start < n) {
    starts_.push_back(start);
    ends_.push_back(n);
  }
  std::string name;
  for (size_t i = 0; i < starts_.size(); ++i) {
    const std::string_view l = Line(i);
    if (l == "$$$$")
      record_starts_.push_back(static_cast<int>(i + 1));
    else if (FieldName(l, name))
      InsertSorted(field_names_, name);
  }
}

std::string_view SdfBuffer::Line(size_t i) const {
  return std::string_view(text_).substr(starts_[i], ends_[i] - starts_[i]);
}

// Index r+1 exists because record_starts_ holds RecordCount()+1 entries; an out-of-range r gives
// an empty list.
std::vector<std::string> SdfBuffer::RecordLines(int r) const {
  std::vector<std::string> lines;
  if (r < 0 || r >= RecordCount()) return lines;
  for (int i = record_starts_[r]; i < record_starts_[r + 1]; ++i) lines.emplace_back(Line(i));
  return lines;
}

bool SdfBuffer::FieldName(std::string_view line, std::string& name) {
  if (line.empty() || line[0] != '>') return false;
  const size_t lt = line.find('<');
  // For "> <MW>" the "<" is at 2, so p is 3 and two characters give "MW"; a lone ">" gives an
  // empty name and still returns true.
  const size_t p = lt == std::string_view::npos ? 0 : lt + 1;
  // From after the first "<" up to the last character, that one excluded.
  name = p < line.size() ? std::string(line.substr(p, line.size() - 1 - p)) : std::string();
  return true;
}

int FieldValues::Place(int r) const {
  // The case-blind search finds the kept spelling, so values differing only in case share one
  // place.
  if (r < 0 || r >= static_cast<int>(perRecord.size()) || !present[r]) return 0;
  auto it = std::lower_bound(distinct.begin(), distinct.end(), perRecord[r],
                             [](const std::string& a, const std::string& b) {
                               return CompareNoCase(a, b) < 0;
                             });
  return static_cast<int>(it - distinct.begin()) + 1;
}

FieldValues CollectFieldValues(const SdfBuffer& sdf, const std::string& field) {
  FieldValues v;
  const int records = sdf.RecordCount();
  // std::max guards a cleared buffer, whose RecordCount is -1.
  v.perRecord.assign(std::max(records, 0), std::string());
  v.present.assign(std::max(records, 0), false);
  // c counts the "$$$$" lines seen so far, which is the index of the record the current line is
  // in.
  int c = 0;
  std::string name;
  const size_t lines = sdf.LineCount();
  for (size_t i = 0; i < lines; ++i) {
    const std::string_view l = sdf.Line(i);
    if (l == "$$$$") {
      ++c;
    } else if (SdfBuffer::FieldName(l, name) && name == field) {
      // This check comes before the skip below, so even a header past the last record raises it;
      // the line number is 1-based.
      if (i + 1 == lines)
        throw Failure("ERROR: " + (sdf.Path().empty() ? std::string() : sdf.Path() + ", ") +
                      "line " + IntToStr(static_cast<int32_t>(i + 1)) + ": the data header \"" +
                      std::string(l) + "\" has no value line");
      if (c >= records) continue;  // after the last record: belongs to none
      // The value is the next line, untrimmed.
      const std::string value(sdf.Line(i + 1));
      // A field repeated within a record leaves its last value here, while every value enters the
      // distinct list.
      v.perRecord[c] = value;
      v.present[c] = true;
      InsertSorted(v.distinct, value);
    }
  }
  return v;
}

}  // namespace suite
