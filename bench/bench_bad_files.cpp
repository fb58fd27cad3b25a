// Peak memory of refusing a 121-byte model file that declares a manifold of
// 32767 x 32768 weights: the reader must refuse it from the length of its
// text, long before the 8 GiB of weights would be dimensioned.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench_support.h"
#include "cgtm.h"
#include "errors.h"
#include "ugtmxml.h"

int main() {
  const std::string text =
      "<?xml version=\"1.0\"?>\n<GTM D=\"32767\" N=\"1\" nIter=\"0\">\n"
      "<Manifold K=\"1\" M=\"32767\" beta=\"1\" sigma=\"1.0\">0</Manifold>\n</GTM>\n";
  const auto path = std::filesystem::temp_directory_path() / "suite_bench_tiny_model.xml";
  std::ofstream(path, std::ios::binary) << text;
  std::printf("model file: %zu bytes\n", text.size());
  const double before = bench::PeakMiB();
  double seconds = 0;
  std::string message = "(read without error)";
  seconds = bench::Seconds([&] {
    try {
      suite::TcGTM dense;
      suite::TGTMXML().ReadGTMModel(dense, path.string());
    } catch (const suite::Failure& e) {
      message = e.what();
    }
  });
  std::printf("dense reader: %s\n", message.c_str());
  std::printf("  %.6f s, peak resident memory %.1f MiB (%.1f MiB before)\n", seconds,
              bench::PeakMiB(), before);
  std::filesystem::remove(path);
  return bench::PeakMiB() < 50 ? 0 : 1;
}
