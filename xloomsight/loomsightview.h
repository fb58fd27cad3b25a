#pragma once
// The map viewer without its window: what OK loads, what the chart shows,
// which record is current and how it is shaded. The window binds its controls
// to this and draws what it holds.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chartmodel.h"
#include "mapfiles.h"
#include "sdfbuffer.h"
#include "utypes.h"

namespace suite {

struct ViewerFiles {
  std::string xml, prj, r, sdf;
};

// What the viewer takes from a model file.
struct MapNodes {
  int D = 0, K = 0, M = 0;
  double Sigma = 0;
  TMatrix MatX;  // K x 2 nodes
  TMatrix MatM;  // M x 2 traits
};
using MapNodesReader = std::function<MapNodes(const std::string& xml)>;
MapNodes ReadMapNodes(const std::string& xml);  // through the engine's model reader

// Colours of the field values, as 0xRRGGBB: row n for n distinct values,
// column p for the p-th of them (from 1; row and column 0 are unused). Only
// columns 1..n of row n are looked up.
inline constexpr uint32_t CMYColors[6][6] = {
    {},
    {0, 0x000000, 0x808080, 0x808080, 0x808080, 0x808080},
    {0, 0x000000, 0xFFFFFF, 0x808080, 0x808080, 0x808080},
    {0, 0x000000, 0x808080, 0xFFFFFF, 0x808080, 0x808080},
    {0, 0x000000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x808080},
    {0, 0x000000, 0x808080, 0x808080, 0xC0C0C0, 0xFFFFFF},
};
// Colour of the place-th of n distinct field values (place from 1), as
// 0xRRGGBB; place 0 (the record lacks the field) is cream.
uint32_t ValueColour(int place, int n);
constexpr uint32_t kCream = 0xFFFBF0;

// The companion files that a chosen model or projection file implies.
struct Companions {
  std::string r, prj;  // empty when no such file exists
};
Companions CompanionsOfModel(const std::string& xml);
Companions CompanionsOfProjection(const std::string& prj);

// The one message for the named files that do not exist.
std::string MissingFilesMessage(const std::vector<std::string>& names);

class LoomsightViewer {
 public:
  explicit LoomsightViewer(MapNodesReader reader = ReadMapNodes);

  struct LoadReport {
    std::vector<std::string> log;
    bool sdfLoaded = false;  // the records (and field names) were replaced
    std::vector<std::string> missing;  // the named files that do not exist
  };
  // The OK press: reads each named file; an empty name means no file. A named
  // file that does not exist fails the load: it is listed in `missing` and
  // named in the message thrown. Every file is read before anything shown is
  // replaced, so a load that fails throws and leaves the viewer as it was; a
  // responsibility file naming a node the map lacks (above its count or below
  // 1) fails it too. A projection that is not a pair of finite numbers is kept
  // in its place but not drawn, and the log names it; so is one too far out
  // for a view to place it and the rest in finite numbers (see
  // WithoutAFinitePlace), which is kept as not-a-number. The log says when the
  // projections or the responsibility lines read in this load are not as many
  // as the SDF records.
  void Load(const ViewerFiles& files, int sizePosition, LoadReport& report);
  // The files named at the last load that did not fail; empty before one.
  const std::optional<ViewerFiles>& LoadedFiles() const { return loaded_; }

  // The plot boxes: Traits, Samples, Projections, Responsibilities.
  bool PlotEnabled(int item) const { return enabled_[item]; }
  void SetPlots(bool traits, bool samples, bool projections, bool responsibilities);

  const std::vector<std::string>& FieldNames() const { return sdf_.FieldNames(); }
  void ChooseField(const std::string& field);
  const std::string& Field() const { return field_; }

  int RecordCount() const { return sdf_.RecordCount(); }
  int Current() const { return current_; }
  bool HasRecords() const { return current_ >= 0 && RecordCount() > 0; }
  // Makes record r current when it exists; false (nothing changes) otherwise.
  bool ShowRecord(int r);
  bool First() { return ShowRecord(0); }
  bool Last() { return ShowRecord(RecordCount() - 1); }
  bool Previous() { return ShowRecord(current_ - 1); }
  bool Next() { return ShowRecord(current_ + 1); }
  // The go-to box: its text as a record number from 1.
  bool GoTo(const std::string& text);
  // A left click at a pixel of the chart drawn with `view`. A projection
  // beyond the SDF records becomes current all the same, without a record.
  bool Click(const ChartView& view, double px, double py);
  // The current instance has its record in the SDF file.
  bool CurrentHasRecord() const { return current_ >= 0 && current_ < RecordCount(); }

  std::string Caption() const;
  std::vector<std::string> CurrentRecordLines() const { return sdf_.RecordLines(current_); }
  const ChartModel& Chart() const { return chart_; }
  const Responsibilities& Resp() const { return resp_; }
  double BubbleUnit() const { return fR_; }

 private:
  void RefreshCurrent();
  uint32_t RecordColour(int r) const;

  MapNodesReader reader_;
  ChartModel chart_;
  bool enabled_[4] = {false, false, false, false};
  bool plots_[4] = {false, false, false, false};
  SdfBuffer sdf_;
  Responsibilities resp_;
  TMatrix fMatX_;
  int K_ = 0;
  double fR_ = 1.0;
  int current_ = -1;
  std::string field_;
  FieldValues values_;
  std::optional<ViewerFiles> loaded_;
};

}  // namespace suite
