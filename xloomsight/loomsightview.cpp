#include "loomsightview.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "errors.h"
#include "numtext.h"
#include "textfiles.h"

namespace suite {

uint32_t ValueColour(int place, int n) {
  if (place <= 0 || place > n) return kCream;
  if (n <= 5) return CMYColors[n][place];
  // More values than the table holds: grey levels from black to white spread
  // evenly over the places.
  const uint32_t g = static_cast<uint32_t>(std::lround(255.0 * (place - 1) / (n - 1)));
  return (g << 16) | (g << 8) | g;
}

Companions CompanionsOfModel(const std::string& xml) {
  const std::string base = ChangeFileExt(xml, "");
  Companions c;
  if (FileExists(base + "R.svm")) c.r = base + "R.svm";
  if (FileExists(base + "Prj.mat")) c.prj = base + "Prj.mat";
  return c;
}

Companions CompanionsOfProjection(const std::string& prj) {
  std::string base = ChangeFileExt(prj, "");
  base = base.size() >= 3 ? base.substr(0, base.size() - 3) : std::string();
  Companions c;
  if (FileExists(base + "R.svm")) c.r = base + "R.svm";
  return c;
}

LoomsightViewer::LoomsightViewer(MapNodesReader reader) : reader_(std::move(reader)) {}

void LoomsightViewer::SetPlots(bool traits, bool samples, bool projections, bool responsibilities) {
  plots_[0] = traits, plots_[1] = samples, plots_[2] = projections, plots_[3] = responsibilities;
  chart_[kTraits].active = traits;
  chart_[kSamples].active = samples;
  chart_[kProjections].active = projections;
  chart_[kEmphasize].active = projections;
  chart_.crosshair = projections;
  chart_[kNodes].active = responsibilities;
}

std::string MissingFilesMessage(const std::vector<std::string>& names) {
  if (names.size() == 1) return "ERROR: File " + names[0] + " does not exist";
  std::string text = "ERROR: These files do not exist:";
  for (const std::string& n : names) text += "\n" + n;
  return text;
}

void LoomsightViewer::Load(const ViewerFiles& files, int sizePosition, LoadReport& report) {
  report = LoadReport{};
  const bool has_xml = FileExists(files.xml), has_prj = FileExists(files.prj),
             has_r = FileExists(files.r), has_sdf = FileExists(files.sdf);
  for (const std::string* name : {&files.xml, &files.prj, &files.r, &files.sdf})
    if (!name->empty() && !FileExists(*name)) report.missing.push_back(*name);
  // A mistyped name would otherwise load a view without that file's part.
  if (!report.missing.empty()) throw Failure(MissingFilesMessage(report.missing));

  // Everything is read first: a file that cannot be read ends the load with
  // the viewer still showing the files it showed.
  std::optional<MapNodes> model;
  if (has_xml) model = reader_(files.xml);
  std::optional<Responsibilities> resp;
  // A file written for another map fails the load like any file that does not read.
  if (has_r && model) resp = ReadResponsibilities(files.r, model->K);
  std::vector<std::pair<double, double>> projections;
  std::vector<NonFiniteRow> leftOff, rows;
  if (has_prj) projections = ReadProjections(files.prj, &leftOff, &rows);
  std::optional<SdfBuffer> sdf;
  if (has_sdf) {
    sdf.emplace();
    sdf->Load(files.sdf);
    if (sdf->RecordCount() < 1)
      throw Failure("ERROR: " + files.sdf +
                    " holds no line \"$$$$\" that ends a record: no molecule can be shown");
  }

  auto& log = report.log;
  for (ChartSeriesId id : {kProjections, kNodes, kSamples, kTraits, kEmphasize})
    chart_[id].points.clear();
  fR_ = 0.01;
  if (model) {
    const MapNodes& m = *model;
    log.push_back("Dimension: " + IntToStr(m.D));
    log.push_back("Number of Nodes: " + IntToStr(m.K));
    log.push_back("Number of RBF: " + IntToStr(m.M));
    log.push_back("RBF Width: " + FloatToStr(m.Sigma));
    for (int i = 1; i <= m.M; ++i)
      chart_[kTraits].points.push_back({m.MatM[i][1], m.MatM[i][2], 0, 0xFF0000});
    enabled_[0] = true;
    K_ = m.K;
    fMatX_.Clear();
    DimMatrix(fMatX_, K_, 2);
    fR_ = 1.0 / std::sqrt(static_cast<double>(K_));
    for (int k = 1; k <= K_; ++k) {
      fMatX_[k][1] = m.MatX[k][1];
      fMatX_[k][2] = m.MatX[k][2];
      chart_[kSamples].points.push_back({m.MatX[k][1], m.MatX[k][2], fR_, 0x9DB9E0});
    }
    enabled_[1] = true;
    resp_ = resp ? std::move(*resp) : Responsibilities{};
  }
  if (resp) {
    auto& samples = chart_[kSamples].points;
    samples.clear();
    for (int k = 1; k <= K_; ++k)
      samples.push_back({fMatX_[k][1], fMatX_[k][2], fR_ * resp_.density[k] + 0.003, 0x9DB9E0});
    for (int k = 1; k <= K_; ++k) samples.push_back({fMatX_[k][1], fMatX_[k][2], 0.003, 0x1F3F7F});
  }
  if (has_prj) {
    const double radius = fR_ * 0.1 * sizePosition;
    // Item j stays instance j: a point that is not finite is kept, but not drawn.
    auto& points = chart_[kProjections].points;
    for (const auto& p : projections) points.push_back({p.first, p.second, radius, 0x000000});
    // One projection so far out that no view holds it and the rest in finite
    // numbers (1.7e308 beside the latent square) would blank every series:
    // it keeps its place too, but as a point that is not finite. Judged with
    // every series shown, so that no choice of plots blanks (the current
    // record's bubbles, on the nodes and at most fR_ across, are far too
    // small to tip an extent near the overflow).
    const std::vector<bool> without = WithoutAFinitePlace(chart_, kProjections);
    std::vector<NonFiniteRow> noFinitePlace;
    for (size_t j = 0; j < without.size(); ++j)
      if (without[j]) {
        points[j].x = points[j].y = std::numeric_limits<double>::quiet_NaN();
        noFinitePlace.push_back(rows[j]);
      }
    enabled_[2] = true;
    for (std::string& l : LeftOffProjectionLines(files.prj, leftOff)) log.push_back(std::move(l));
    for (std::string& l :
         LeftOffProjectionLines(files.prj, noFinitePlace, LeftOffReason::NoFinitePlace))
      log.push_back(std::move(l));
  }
  // A new load rebuilds the projections in black and forgets the field.
  field_.clear();
  values_ = FieldValues{};
  if (sdf) {
    sdf_ = std::move(*sdf);
    current_ = 0;
    report.sdfLoaded = true;
    enabled_[3] = true;
  }
  // The files are matched instance by instance: say when they disagree.
  const int records = RecordCount();
  const int shown = static_cast<int>(chart_[kProjections].points.size());
  if (records > 0 && shown > 0 && shown != records)
    log.push_back("WARNING: the projection file holds " + IntToStr(shown) +
                  " projections, the SDF file " + IntToStr(records) + " records");
  if (resp && records > 0 && resp_.Count() > 0 && resp_.Count() != records)
    log.push_back("WARNING: the responsibility file holds " + IntToStr(resp_.Count()) +
                  " lines, the SDF file " + IntToStr(records) + " records");
  loaded_ = files;
  SetPlots(plots_[0], plots_[1], plots_[2], plots_[3]);
  RefreshCurrent();
}

// Cream while no field is chosen: the list of distinct values is empty then.
uint32_t LoomsightViewer::RecordColour(int r) const {
  return ValueColour(values_.Place(r), static_cast<int>(values_.distinct.size()));
}

void LoomsightViewer::ChooseField(const std::string& field) {
  // Collected first: a file whose field cannot be read keeps the shading it had.
  FieldValues values = CollectFieldValues(sdf_, field);
  field_ = field;
  values_ = std::move(values);
  auto& pts = chart_[kProjections].points;
  const int n = std::min<int>(RecordCount(), static_cast<int>(pts.size()));
  for (int r = 0; r < n; ++r) pts[r].rgb = RecordColour(r);
  RefreshCurrent();
  if (n < RecordCount())
    throw Failure("ERROR: " + IntToStr(static_cast<int>(pts.size())) + " projections for " +
                  IntToStr(RecordCount()) + " records: the records from " + IntToStr(n + 1) +
                  " on have no projection to colour");
}

bool LoomsightViewer::ShowRecord(int r) {
  if (r < 0 || r >= RecordCount()) return false;
  current_ = r;
  RefreshCurrent();
  return true;
}

bool LoomsightViewer::GoTo(const std::string& text) {
  int32_t n;
  if (!TryParseInt(text, n)) return false;
  return ShowRecord(n - 1);
}

bool LoomsightViewer::Click(const ChartView& view, double px, double py) {
  if (!plots_[2]) return false;
  // A click on a trait is a click on that series, whatever projection is near.
  if (chart_[kTraits].active && HitPoint(chart_[kTraits], view, px, py) >= 0) return false;
  const int i = HitProjection(chart_, view, px, py);
  if (i < 0 || RecordCount() == 0) return false;
  if (i < RecordCount()) return ShowRecord(i);
  current_ = i;  // a projection whose record the SDF file lacks
  RefreshCurrent();
  return true;
}

void LoomsightViewer::RefreshCurrent() {
  auto& marker = chart_[kEmphasize].points;
  marker.clear();
  auto& nodes = chart_[kNodes].points;
  nodes.clear();
  if (current_ < 0) return;
  // A record without a projection has no marker.
  const auto& prj = chart_[kProjections].points;
  if (current_ < static_cast<int>(prj.size()))
    marker.push_back({prj[current_].x, prj[current_].y, 0, 0x000080});
  if (current_ < resp_.Count() && K_ > 0) {
    const auto& row = resp_.rows[current_];
    double m = 0;
    for (const auto& [node, v] : row)
      if (node >= 1) m = std::max(m, v);
    // All zero (or no row): no bubbles rather than 0/0 radii.
    if (m > 0) {
      std::vector<double> value(static_cast<size_t>(K_) + 1, 0.0);
      for (const auto& [node, v] : row) value[node] = v;  // a later pair for a node wins
      const uint32_t colour = RecordColour(current_);
      for (int k = 1; k <= K_; ++k)
        nodes.push_back({fMatX_[k][1], fMatX_[k][2], value[k] * fR_ / m, colour});
    }
  }
}

std::string LoomsightViewer::Caption() const {
  std::string value;
  if (current_ >= 0 && current_ < static_cast<int>(values_.perRecord.size()))
    value = values_.perRecord[current_];
  return "Looking at Record: " + IntToStr(current_ + 1) + " -|- " + value;
}

}  // namespace suite
