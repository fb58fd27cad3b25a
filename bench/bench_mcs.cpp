// Common-substructure search: compatibility graph sizes, search-tree nodes and
// times on sample pairs (data/bzr.sdf) and on 39- and 40-atom records against
// themselves (../shared/data/nci5k.sdf, skipped when absent).
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "mcs.h"
#include "numtext.h"
#include "textfiles.h"

#include "bench_support.h"
#include "sdf_records.h"

using namespace suite;

namespace {

using Records = std::vector<TStringList>;

// Record `index` (1-based) with the bond between atoms a and b given reacting
// centre 4 (a = 0: as read).
std::unique_ptr<TMoleculeBase> Load(const Records& records, int index, int a, int b) {
  TStringList lines = records.at(index - 1);
  const int atoms = TMoleculeBase::Int_ReadPos(lines.at(3), 1, 3);
  const int bonds = TMoleculeBase::Int_ReadPos(lines.at(3), 4, 3);
  for (int j = 1; a != 0 && j <= bonds; ++j) {
    std::string& line = lines.at(3 + atoms + j);
    const int t = TMoleculeBase::Int_ReadPos(line, 1, 3);
    const int h = TMoleculeBase::Int_ReadPos(line, 4, 3);
    if ((t == a && h == b) || (t == b && h == a))
      line = moltest::Right(IntToStr(t), 3) + moltest::Right(IntToStr(h), 3) +
             moltest::Right(IntToStr(TMoleculeBase::Int_ReadPos(line, 7, 3)), 3) + "  0  0  0  4";
  }
  auto mol = std::make_unique<TMoleculeBase>();
  mol->LoadSDF(lines);
  return mol;
}

int Edges(const AAoB& graph) {
  int count = 0;
  for (size_t p = 0; p < graph.Size(); ++p) count += CountOn(graph[p]);
  return count / 2;
}

void Case(const char* label, const TMoleculeBase& mol1, const TMoleculeBase& mol2, bool use_dist,
          uint64_t budget, const char* goal) {
  AAoB dyn, compat;
  TVertexList index1, index2;
  const auto t0 = std::chrono::steady_clock::now();
  MakeCompatibilityGraph(mol1, mol2, use_dist, dyn, compat, index1, index2);
  const double build = bench::Seconds(t0);
  const NODE n = static_cast<NODE>(index1.size() - 1);
  TVertexList clique(index1.size(), 0);
  NODE size = 0;
  uint64_t nodes = 0;
  const auto t1 = std::chrono::steady_clock::now();
  const bool complete = SearchClique(compat, dyn, n, clique, budget, size, nodes);
  const double search = bench::Seconds(t1);
  std::printf("%-34s dist %d  n %5d  edges %6d  dynamic %3d  size %2d%s  nodes %10llu  "
              "build %.3f s  search %.3f s  total %.3f s (goal %s)\n",
              label, use_dist ? 1 : 0, n, Edges(compat), Edges(dyn), size,
              complete ? "" : " (budget ran out)", static_cast<unsigned long long>(nodes), build,
              search, build + search, goal);
}

}  // namespace

int main() {
  const Records bzr = moltest::SplitRecords(std::string(SUITE_SAMPLE_DATA) + "/bzr.sdf");
  {
    const auto a = Load(bzr, 116, 0, 0), b = Load(bzr, 144, 0, 0);
    Case("bzr 116/144 as read", *a, *b, true, kCliqueSearchBudget, "< 0.05 s");
    Case("bzr 116/144 as read", *a, *b, false, kCliqueSearchBudget, "< 0.05 s");
  }
  struct Pair {
    int r1, r2, a1, b1, a2, b2;
  };
  for (const Pair& p : {Pair{12, 8, 8, 18, 8, 19}, Pair{119, 120, 11, 12, 11, 12},
                        Pair{116, 144, 11, 12, 11, 12}, Pair{116, 116, 11, 12, 11, 12}}) {
    const auto a = Load(bzr, p.r1, p.a1, p.b1), b = Load(bzr, p.r2, p.a2, p.b2);
    const std::string label =
        "bzr " + IntToStr(p.r1) + "/" + IntToStr(p.r2) + " carbonyl dynamic";
    Case(label.c_str(), *a, *b, true, kCliqueSearchBudget, "< 0.5 s");
    if (p.r1 == 12) Case(label.c_str(), *a, *b, false, 1000000000, "printed");
  }

  const std::string nci = std::string(SUITE_SHARED_DATA) + "/nci5k.sdf";
  if (!FileExists(nci)) {
    std::printf("%s not found: the 39- and 40-atom cases are skipped\n", nci.c_str());
    return 0;
  }
  const Records big = moltest::SplitRecords(nci);
  for (int r : {778, 855, 78}) {
    const auto mol = Load(big, r, 1, 2);
    const std::string label = "nci " + IntToStr(r) + " (" + IntToStr(mol->ReadPNX()) +
                              " atoms) self, bond 1-2 dynamic";
    Case(label.c_str(), *mol, *mol, true, kCliqueSearchBudget, "< 2 s");
  }
  std::printf("peak memory %.1f MiB\n", bench::PeakMiB());
  return 0;
}
