// Map viewer timings with 30 000 records: opening the four files, a record
// change (with the molecule picture), a field change and a chart repaint.
// Builds its files from the bzr sample, repeated.
#include <QApplication>
#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "latentchart.h"
#include "loomsightview.h"
#include "numtext.h"
#include "textfiles.h"
#include "unitloomsight.h"

#include "bench_support.h"

using namespace suite;
namespace fs = std::filesystem;

using bench::Seconds;

namespace {
// The name argument is ignored. The map always has K = 625 nodes on a 25 x 25 lattice spanning
// [-1, 1]: node 1 is at (-1, -1), node 25 at (1, -1) and node 26 at (-1, -0.9167).
MapNodes Grid(const std::string&) {
  MapNodes m;
  m.D = 1024, m.K = 625, m.M = 100, m.Sigma = 1;
  DimMatrix(m.MatX, m.K, 2);
  DimMatrix(m.MatM, m.M, 2);
  for (int k = 1; k <= m.K; ++k) {
    m.MatX[k][1] = -1 + 2.0 * ((k - 1) % 25) / 24;
    m.MatX[k][2] = -1 + 2.0 * ((k - 1) / 25) / 24;
  }
  return m;
}
}  // namespace

int main(int argc, char** argv) {
  // This must be set before the QApplication is built, so that the benchmark runs without a
  // display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int n = 30000;
  const fs::path dir = fs::temp_directory_path() / "bench_viewer";
  fs::create_directories(dir);
  // SDF: the sample's records over and over.
  const std::string sample = ReadWholeFile(std::string(SUITE_SAMPLE_DATA) + "/bzr.sdf");
  std::vector<std::string> records;
  size_t pos = 0;
  while (true) {
    const size_t end = sample.find("$$$$\n", pos);
    if (end == std::string::npos) break;
    // Each record keeps its five-character "$$$$\n" terminator. Any text after the last terminator
    // is not kept.
    records.push_back(sample.substr(pos, end + 5 - pos));
    pos = end + 5;
  }
  {
    // The SDF stream is closed at the end of this block, before Load reads the file.
    std::ofstream sdf(dir / "big.sdf", std::ios::binary);
    for (int i = 0; i < n; ++i) sdf << records[i % records.size()];
    LineWriter r((dir / "bigR.svm").string());
    LineWriter p((dir / "bigPrj.mat").string());
    p.Line("*.*.*.*.*/ Proj \\*.*.*.*.*");
    for (int i = 0; i < n; ++i) {
      std::string line = "-12.5";
      // Indices fall in 1..625, the same range as Grid's K. For i = 0 the indices are 1, 32, 63,
      // 94, 125 and 156.
      for (int j = 0; j < 6; ++j) line += " " + IntToStr(1 + (i * 7 + j * 31) % 625) + ":0.16";
      r.Line(line);
      // Both coordinates are sines or cosines, so every projection lies within [-1, 1].
      p.Line(FormatFixed5(std::sin(i * 0.37)) + "," + FormatFixed5(std::cos(i * 0.11)));
    }
    p.Line(".*.*.*.*.\\ Proj /.*.*.*.*.");
  }
  std::ofstream(dir / "big.xml") << "<GTM/>";

  LoomsightViewer v(Grid);
  LoomsightViewer::LoadReport rep;
  auto t0 = std::chrono::steady_clock::now();
  v.Load({(dir / "big.xml").string(), (dir / "bigPrj.mat").string(), (dir / "bigR.svm").string(),
          (dir / "big.sdf").string()},
         1, rep);
  std::printf("open four files (%d records): %.3f s (goal < 2 s)\n", v.RecordCount(), Seconds(t0));

  MoleculePainter paint = DefaultMoleculePainter();
  t0 = std::chrono::steady_clock::now();
  const int changes = 50;
  for (int i = 0; i < changes; ++i) {
    // Stepping by 997 scatters the chosen records (0, 997, 1994, ...). The time per change
    // includes painting the picture.
    v.ShowRecord((i * 997) % n);
    paint(v.CurrentRecordLines(), QSize(422, 400));
  }
  v.ShowRecord(0);
  // The image is saved in the parent of dir, so it is kept after remove_all deletes dir at the
  // end.
  paint(v.CurrentRecordLines(), QSize(422, 400)).save((dir.parent_path() / "bench_viewer_record1.png").c_str());
  std::printf("record change with picture: %.2f ms (goal < 50 ms)\n", Seconds(t0) / changes * 1e3);

  t0 = std::chrono::steady_clock::now();
  v.ChooseField("ActClass");
  std::printf("field change: %.2f ms (goal < 200 ms)\n", Seconds(t0) * 1e3);

  v.SetPlots(true, true, true, true);
  LatentChart chart;
  chart.resize(560, 420);
  chart.SetModel(&v.Chart());
  QImage img(chart.size(), QImage::Format_ARGB32_Premultiplied);
  // This untimed render keeps first-paint costs out of the averaged repaints below.
  chart.render(&img);  // warm-up
  t0 = std::chrono::steady_clock::now();
  const int paints = 10;
  for (int i = 0; i < paints; ++i) chart.render(&img);
  std::printf("chart repaint: %.2f ms (goal < 30 ms)\n", Seconds(t0) / paints * 1e3);
  fs::remove_all(dir);
  return 0;
}
