#pragma once
// An SDF file held as one buffer with line offsets: tens of thousands of
// records load in one read, and a record or a field walk touches no copies.
#include <string>
#include <string_view>
#include <vector>

namespace suite {

class SdfBuffer {
 public:
  // Throws FileError when the file cannot be read.
  void Load(const std::string& path);
  void LoadText(std::string text);
  void Clear();
  // The file loaded last; empty for text loaded as such.
  const std::string& Path() const { return path_; }

  size_t LineCount() const { return starts_.size(); }
  std::string_view Line(size_t i) const;

  // First line of each record: 0, then the line after every "$$$$" line.
  const std::vector<int>& RecordStarts() const { return record_starts_; }
  // Records are closed by "$$$$"; lines after the last one form no record.
  int RecordCount() const { return static_cast<int>(record_starts_.size()) - 1; }
  // The lines of record r, its "$$$$" line included.
  std::vector<std::string> RecordLines(int r) const;

  // Data field names, sorted without regard to case, duplicates (in any
  // case) kept once.
  const std::vector<std::string>& FieldNames() const { return field_names_; }

  // The field name of a data header line ("> <MW>" gives "MW"), or false
  // when the line is not a data header.
  static bool FieldName(std::string_view line, std::string& name);

 private:
  void Index();
  std::string path_;
  std::string text_;
  std::vector<size_t> starts_;  // offset of each line
  std::vector<size_t> ends_;    // offset past each line's last character
  std::vector<int> record_starts_;
  std::vector<std::string> field_names_;
};

// Text order without regard to case, as the viewer's sorted lists compare.
int CompareNoCase(std::string_view a, std::string_view b);

// The chosen field's value per record and the distinct values, sorted without
// regard to case (duplicates in any case kept once). A header of the field on
// the file's last line, without a value line, raises Failure.
struct FieldValues {
  std::vector<std::string> perRecord;  // record r at index r; empty when absent
  std::vector<bool> present;
  std::vector<std::string> distinct;
  // Place of record r's value among the distinct values, from 1; 0 when the
  // record lacks the field.
  int Place(int r) const;
};
FieldValues CollectFieldValues(const SdfBuffer& sdf, const std::string& field);

}  // namespace suite
