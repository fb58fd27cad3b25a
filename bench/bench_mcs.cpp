// Common-substructure search: compatibility graph sizes, budget units used and
// times on sample pairs (data/bzr.sdf), on 200 seeded reaction-like pairs of its
// records, on hard inputs (how long a refusal or an answer takes at the default
// budget), and on 39- and 40-atom records against themselves
// (nci5k.sdf of the shared data, found as bench::SharedDataFile finds it;
// skipped when absent). Budget units per processor second are printed for
// every group, as the budget is meant to bound time alike on every input.
//
// bench_mcs [--new-only | --refusal-only | --rates-only]: the seeded pairs and
// the hard inputs run through the plain search in vertex order as well, side
// by side, unless --new-only is given (the plain search needs minutes on the
// pairs where it runs out of its budget); --refusal-only runs the hard inputs
// alone; --rates-only [BUDGET] the units per second of each search by input class
// (seeded pairs, nci5k records against themselves, symmetric self-pairs up to
// the 11 x 12 lattice, dense random graphs with and without atom groups)
// alone.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "mcs.h"
#include "mcs_pairs.h"
#include "numtext.h"
#include "sdf_records.h"
#include "textfiles.h"

using namespace suite;

namespace {

using Records = std::vector<TStringList>;

// Record `index` (1-based) with each bond of `bonds` given reacting centre 4
// (a bond 0-0: none, the record as read).
std::unique_ptr<TMoleculeBase> Load(const Records& records, int index,
                                    const std::vector<std::pair<int, int>>& bonds) {
  TStringList lines = records.at(index - 1);
  for (const auto& [a, b] : bonds) moltest::MakeDynamic(lines, a, b);
  auto mol = std::make_unique<TMoleculeBase>();
  mol->LoadSDF(lines);
  return mol;
}

// The same with the bond between atoms a and b (a = 0: as read).
std::unique_ptr<TMoleculeBase> Load(const Records& records, int index, int a, int b) {
  return Load(records, index, {{a, b}});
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
  std::printf(
      "%-34s dist %d  n %5d  edges %6d  dynamic %3d  size %2d%s  units %10llu  "
      "build %.3f s  search %.3f s  total %.3f s (goal %s)\n",
      label, use_dist ? 1 : 0, n, Edges(compat), Edges(dyn), size,
      complete ? "" : " (budget ran out)", static_cast<unsigned long long>(nodes), build, search,
      build + search, goal);
}

struct Run {
  bool complete = false;
  uint64_t budget = 0;
  TVertexList clique;  // the answer, size entries
  double seconds = 0;
  double processor = 0;  // processor seconds of the search alone
  uint64_t nodes = 0;
};

// Budget units per processor second of the runs long enough to time; prints
// the least, the median and the most.
struct UnitRates {
  std::vector<double> rates;
  int skipped = 0;
  // A search refused with less than half its budget used stopped at a charge
  // made before the work (a subgraph too large to copy): its time is that of
  // setting up, not of work charged, and is left out.
  void Add(const Run& run) {
    if (!run.complete && run.nodes < run.budget / 2) {
      ++skipped;
      return;
    }
    if (run.processor >= 0.005) rates.push_back(run.nodes / run.processor);
  }
  void Print(const char* label) const {
    if (rates.empty()) {
      std::printf("  %s: no run long enough to time\n", label);
      return;
    }
    std::vector<double> sorted = rates;
    std::sort(sorted.begin(), sorted.end());
    std::printf(
        "  %s: units per processor second over %zu runs: least %.3g  median %.3g  "
        "most %.3g  (most/least %.1f)%s\n",
        label, sorted.size(), sorted.front(), sorted[sorted.size() / 2], sorted.back(),
        sorted.back() / sorted.front(),
        skipped > 0 ? ("; " + IntToStr(skipped) + " refused at a first charge left out").c_str()
                    : "");
  }
};

// The sized search as MCS runs it (the first search as a guard, atom bounds),
// the same without the guard, the search in vertex order alone charged as in
// the turns, or the plain search.
enum class Mode { kSized, kTwoStepAlone, kOrderedAlone, kPlain };

// Graph and search, timed together, with the default budget.
Run RunPair(const TMoleculeBase& mol1, const TMoleculeBase& mol2, bool use_dist, Mode mode,
            uint64_t budget = kCliqueSearchBudget) {
  Run run;
  run.budget = budget;
  const auto t0 = std::chrono::steady_clock::now();
  AAoB dyn, compat;
  TVertexList index1, index2;
  MakeCompatibilityGraph(mol1, mol2, use_dist, dyn, compat, index1, index2);
  TVertexList clique(index1.size(), 0);
  NODE size = 1;
  const NODE n = static_cast<NODE>(index1.size() - 1);
  TCliqueSearchOptions options;
  options.Index1 = &index1;
  options.Index2 = &index2;
  options.Guard = mode != Mode::kTwoStepAlone;
  options.TwoStep = mode != Mode::kOrderedAlone;
  const double cpu0 = bench::CpuSeconds();
  run.complete = mode == Mode::kPlain
                     ? SearchCliqueInOrder(compat, dyn, n, clique, budget, size, run.nodes)
                     : SearchClique(compat, dyn, n, clique, budget, size, run.nodes, options);
  run.processor = bench::CpuSeconds() - cpu0;
  run.seconds = bench::Seconds(t0);
  run.clique.assign(clique.begin() + 1, clique.begin() + 1 + size);
  return run;
}

struct Summary {
  explicit Summary(const char* label) : name(label) {}
  const char* name;
  int runs = 0, finished = 0;
  double slowest = 0, total = 0;
  std::string slowest_pair;
  uint64_t slowest_nodes = 0;
  uint64_t most_units = 0;  // the budget most used by a pair
  std::string most_pair;

  void Add(const Run& run, const std::string& pair) {
    ++runs;
    if (run.complete) ++finished;
    total += run.seconds;
    if (run.seconds > slowest) {
      slowest = run.seconds;
      slowest_pair = pair;
      slowest_nodes = run.nodes;
    }
    if (run.nodes > most_units) {
      most_units = run.nodes;
      most_pair = pair;
    }
  }
  void Print(bool use_dist) const {
    std::printf(
        "  dist %d  %-28s finished %3d/%3d  slowest %7.3f s (%s, %llu units)  "
        "total %8.3f s  most units %llu (%s) of budget %llu\n",
        use_dist ? 1 : 0, name, finished, runs, slowest, slowest_pair.c_str(),
        static_cast<unsigned long long>(slowest_nodes), total,
        static_cast<unsigned long long>(most_units), most_pair.c_str(),
        static_cast<unsigned long long>(kCliqueSearchBudget));
  }
};

// 200 seeded pairs of distinct records, one bond of a kind both hold made a
// reaction change on each side (goal: all finish, each under 2 s, the plain
// search's answer wherever it finishes).
void SeededPairs(const Records& bzr, bool with_plain) {
  const std::vector<moltest::DynamicPair> pairs = moltest::SeededPairs(bzr, 200, 20240601);
  std::printf(
      "200 seeded bzr pairs, one shared bond kind made dynamic on both sides "
      "(goal: all finish, each < 2 s, same answers)\n");
  for (bool use_dist : {true, false}) {
    Summary plain("plain search (vertex order)"), sized("sized search");
    UnitRates sized_rates, plain_rates;
    int compared = 0, differing = 0;
    const double cpu0 = bench::CpuSeconds();
    for (const moltest::DynamicPair& p : pairs) {
      const auto mol1 = Load(bzr, p.r1, p.a1, p.b1), mol2 = Load(bzr, p.r2, p.a2, p.b2);
      const std::string label = IntToStr(p.r1) + "/" + IntToStr(p.r2);
      const Run run = RunPair(*mol1, *mol2, use_dist, Mode::kSized);
      sized.Add(run, label);
      sized_rates.Add(run);
      if (!with_plain) continue;
      const Run reference = RunPair(*mol1, *mol2, use_dist, Mode::kPlain);
      plain.Add(reference, label);
      plain_rates.Add(reference);
      if (!reference.complete) {
        std::printf(
            "  dist %d  pair %s (bonds %d-%d, %d-%d): the plain search ran out of its "
            "budget after %.3f s; sized search %llu units, %.3f s\n",
            use_dist ? 1 : 0, label.c_str(), p.a1, p.b1, p.a2, p.b2, reference.seconds,
            static_cast<unsigned long long>(run.nodes), run.seconds);
        continue;
      }
      ++compared;
      if (!run.complete || run.clique != reference.clique) {
        ++differing;
        std::printf("  dist %d  pair %s: answers differ\n", use_dist ? 1 : 0, label.c_str());
      }
    }
    if (with_plain) plain.Print(use_dist);
    sized.Print(use_dist);
    if (with_plain) plain_rates.Print("plain search (vertex order)");
    sized_rates.Print("sized search");
    if (with_plain)
      std::printf("  dist %d  answers compared %d, differing %d; processor %.1f s\n",
                  use_dist ? 1 : 0, compared, differing, bench::CpuSeconds() - cpu0);
  }
}

// Carbons only: a ring of n, an r x c lattice, k fused six-rings in a row
// (aromatic bonds), as the test fixtures are made.
std::unique_ptr<TMoleculeBase> Symmetric(char kind, int a, int b = 0) {
  std::vector<std::pair<int, int>> bonds;
  int atoms = 0, type = 1;
  if (kind == 'r') {
    atoms = a;
    for (int i = 1; i <= a; ++i) bonds.push_back({i, i % a + 1});
  } else if (kind == 'l') {
    atoms = a * b;
    for (int i = 0; i < a; ++i)
      for (int j = 0; j < b; ++j) {
        if (j + 1 < b) bonds.push_back({i * b + j + 1, i * b + j + 2});
        if (i + 1 < a) bonds.push_back({i * b + j + 1, (i + 1) * b + j + 1});
      }
  } else {
    const int n = 2 * a + 1;
    atoms = 2 * n;
    type = 4;
    for (int j = 1; j < n; ++j) {
      bonds.push_back({j, j + 1});
      bonds.push_back({n + j, n + j + 1});
    }
    for (int j = 1; j <= n; j += 2) bonds.push_back({j, n + j});
  }
  TStringList lines = {"symmetric", "  bench     2D", "",
                       moltest::Right(IntToStr(atoms), 3) +
                           moltest::Right(IntToStr(bonds.size()), 3) +
                           "  0  0  0  0  0  0  0  0999 V2000"};
  for (int i = 0; i < atoms; ++i)
    lines.push_back("    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0");
  for (const auto& [t, h] : bonds)
    lines.push_back(moltest::Right(IntToStr(t), 3) + moltest::Right(IntToStr(h), 3) +
                    moltest::Right(IntToStr(type), 3) + "  0  0  0  0");
  lines.push_back("M  END");
  moltest::MakeDynamic(lines, 1, 2);
  auto mol = std::make_unique<TMoleculeBase>();
  mol->LoadSDF(lines);
  return mol;
}

// Inputs on which one way of the search is slow: the 40-atom ladder fixture
// against itself, bond 1-2 a reaction change (the plain search finishes it,
// the two-step search alone runs out of the default budget), and, from
// the shared data's nci5k.sdf when present, record 600 against itself with
// bonds 3-4 and 13-8 (the plain search finishes it in some million nodes, the
// two-step search alone runs out). All without the distance test, at the
// default budget: the time until a refusal is what a user would wait for
// (goal: about a minute of processor time), and the sized search answers
// wherever either way does. The symmetric self-pairs and record 4013 run only
// in the turns.
void HardInputs(bool with_plain) {
  struct Input {
    std::string label;
    std::unique_ptr<TMoleculeBase> mol1, mol2;
    bool turns_only = false;  // each way alone would take minutes
  };
  std::vector<Input> inputs;
  {
    const Records ladder =
        moltest::SplitRecords(std::string(SUITE_TEST_DATA) + "/graph/mcs_ladder40.sdf");
    inputs.push_back({"ladder40 self, bond 1-2", Load(ladder, 1, 1, 2), Load(ladder, 1, 1, 2)});
  }
  const std::string nci = bench::SharedDataFile("nci5k.sdf", SUITE_SHARED_DATA);
  if (FileExists(nci)) {
    const Records big = moltest::SplitRecords(nci);
    inputs.push_back(
        {"nci 600 self, bonds 3-4 / 13-8", Load(big, 600, 3, 4), Load(big, 600, 13, 8)});
    const std::vector<std::pair<int, int>> bonds = {{26, 27}, {39, 40}};
    inputs.push_back({"nci 4013 self, bonds 26-27 39-40", Load(big, 4013, bonds),
                      Load(big, 4013, bonds), true});
  } else {
    std::printf("%s not found: nci 600 and 4013 are skipped\n", nci.c_str());
  }
  // Symmetric self-pairs, bond 1-2 dynamic: the whole molecule matches.
  for (const auto& [label, kind, a, b] :
       {std::tuple{"ring 100 self", 'r', 100, 0}, std::tuple{"ring 141 self", 'r', 141, 0},
        std::tuple{"lattice 8 x 10 self", 'l', 8, 10}, std::tuple{"strip of 20 rings self", 's', 20, 0},
        std::tuple{"lattice 11 x 12 self", 'l', 11, 12}})
    inputs.push_back({label, Symmetric(kind, a, b), Symmetric(kind, a, b), true});
  std::printf(
      "hard inputs without the distance test, default budget (goal: the sized search "
      "answers wherever one way finishes; a refusal after about a minute)\n");
  struct Search {
    const char* name;
    Mode mode;
  };
  UnitRates rates[3];
  const Search searches[] = {{"sized search", Mode::kSized},
                             {"two-step search alone", Mode::kTwoStepAlone},
                             {"plain search (vertex order)", Mode::kPlain}};
  for (const Input& input : inputs)
    for (int k = 0; k < 3; ++k) {
      const Search& s = searches[k];
      if (input.turns_only ? s.mode != Mode::kSized : !with_plain && s.mode == Mode::kPlain)
        continue;
      const Run run = RunPair(*input.mol1, *input.mol2, false, s.mode);
      rates[k].Add(run);
      std::printf(
          "  %-32s %-28s %s after %7.3f s (processor %7.3f s), %10llu units, %.3g "
          "units/s, size %zu\n",
          input.label.c_str(), s.name, run.complete ? "finished" : "refused ", run.seconds,
          run.processor, static_cast<unsigned long long>(run.nodes),
          run.processor > 0 ? run.nodes / run.processor : 0.0, run.clique.size());
    }
  for (int k = 0; k < 3; ++k)
    if (with_plain || searches[k].mode != Mode::kPlain) rates[k].Print(searches[k].name);
}

// A dense random graph: n vertices, edges at permille/1000, dynamic among
// them at dyn/1000. With atom groups, the vertices are the pairs of an
// a x b grid of atoms and only pairs of distinct atoms on both sides are
// joined, as in a compatibility graph, and the atom lists go to the search.
struct RandomGraph {
  AAoB graph, dyn;
  TVertexList index1, index2;
  NODE n = 0;
};

RandomGraph MakeRandomGraph(uint64_t seed, int a, int b, int permille, int dyn, bool groups) {
  moltest::SplitMix64 rng(seed);
  RandomGraph g;
  g.n = static_cast<NODE>(a * b);
  g.graph = AAoB(g.n + 1);
  g.dyn = AAoB(g.n + 1);
  g.index1.assign(g.n + 1, 0);
  g.index2.assign(g.n + 1, 0);
  for (NODE v = 1; v <= g.n; ++v) {
    g.index1[v] = static_cast<NODE>((v - 1) / b + 1);
    g.index2[v] = static_cast<NODE>((v - 1) % b + 1);
  }
  for (NODE p = 1; p <= g.n; ++p)
    for (NODE q = p + 1; q <= g.n; ++q) {
      if (groups && (g.index1[p] == g.index1[q] || g.index2[p] == g.index2[q])) continue;
      if (rng.Below(1000) >= permille) continue;
      g.graph.Set(p, q, true);
      g.graph.Set(q, p, true);
      if (rng.Below(1000) < dyn) {
        g.dyn.Set(p, q, true);
        g.dyn.Set(q, p, true);
      }
    }
  if (!groups) g.index1.clear(), g.index2.clear();
  return g;
}

Run RunGraph(const RandomGraph& g, Mode mode, uint64_t budget) {
  Run run;
  run.budget = budget;
  TVertexList clique(g.n + 1, 0);
  NODE size = 1;
  TCliqueSearchOptions options;
  if (!g.index1.empty()) {
    options.Index1 = &g.index1;
    options.Index2 = &g.index2;
  }
  options.Guard = mode != Mode::kTwoStepAlone;
  options.TwoStep = mode != Mode::kOrderedAlone;
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = bench::CpuSeconds();
  run.complete = SearchClique(g.graph, g.dyn, g.n, clique, budget, size, run.nodes, options);
  run.processor = bench::CpuSeconds() - cpu0;
  run.seconds = bench::Seconds(t0);
  run.clique.assign(clique.begin() + 1, clique.begin() + 1 + size);
  return run;
}

// Units per processor second of each search alone and of the turns, per
// class of input, each run on at most `budget` units (goal: within a factor
// of 4 of each other everywhere, so that the budget bounds time alike).
void UnitRatesByClass(const Records& bzr, uint64_t budget) {
  std::printf(
      "units per processor second by input class, each run on at most %llu units "
      "(goal: every figure within a factor of 4 of every other)\n",
      static_cast<unsigned long long>(budget));
  const Mode modes[] = {Mode::kOrderedAlone, Mode::kTwoStepAlone, Mode::kSized};
  const char* names[] = {"search in vertex order", "two-step search", "turns (SearchClique)"};
  auto print = [&](const char* label, const UnitRates(&rates)[3]) {
    for (int k = 0; k < 3; ++k) {
      const std::string name = std::string(label) + ", " + names[k];
      rates[k].Print(name.c_str());
    }
  };
  const std::vector<moltest::DynamicPair> pairs = moltest::SeededPairs(bzr, 60, 20240601);
  for (bool use_dist : {true, false}) {
    UnitRates rates[3];
    for (const moltest::DynamicPair& p : pairs) {
      const auto mol1 = Load(bzr, p.r1, p.a1, p.b1), mol2 = Load(bzr, p.r2, p.a2, p.b2);
      for (int k = 0; k < 3; ++k) rates[k].Add(RunPair(*mol1, *mol2, use_dist, modes[k], budget));
    }
    print(use_dist ? "bzr pairs, distance test" : "bzr pairs, no distance test", rates);
  }
  const std::string nci = bench::SharedDataFile("nci5k.sdf", SUITE_SHARED_DATA);
  if (FileExists(nci)) {
    // Larger records against themselves, with one or two bonds given on both
    // sides or one bond on each.
    const Records big = moltest::SplitRecords(nci);
    struct Self {
      int record;
      std::vector<std::pair<int, int>> bonds1, bonds2;
    };
    const Self selves[] = {{4013, {{26, 27}, {39, 40}}, {{26, 27}, {39, 40}}},
                           {600, {{3, 4}}, {{13, 8}}},
                           {4663, {{1, 2}}, {{13, 8}}},
                           {734, {{1, 2}}, {{22, 16}}}};
    UnitRates rates[3];
    for (const Self& p : selves) {
      const auto mol1 = Load(big, p.record, p.bonds1), mol2 = Load(big, p.record, p.bonds2);
      for (int k = 0; k < 3; ++k) {
        const Run run = RunPair(*mol1, *mol2, false, modes[k], budget);
        rates[k].Add(run);
        std::printf("    nci %d self, %s: %s, %llu units, %.2f s processor\n", p.record, names[k],
                    run.complete ? "finished" : "refused ",
                    static_cast<unsigned long long>(run.nodes), run.processor);
      }
    }
    print("nci5k records against themselves, no distance test", rates);
  } else {
    std::printf("%s not found: the nci5k records are skipped\n", nci.c_str());
  }
  {
    UnitRates rates[3];
    const std::pair<char, std::pair<int, int>> shapes[] = {
        {'r', {40, 0}}, {'l', {6, 7}},  {'s', {10, 0}}, {'r', {80, 0}},
        {'l', {8, 10}}, {'s', {20, 0}}, {'l', {11, 12}}};
    for (const auto& [kind, size] : shapes) {
      const auto mol = Symmetric(kind, size.first, size.second);
      for (int k = 0; k < 3; ++k) {
        const Run run = RunPair(*mol, *mol, false, modes[k], budget);
        rates[k].Add(run);
        std::printf("    %c %d %d self (%d atoms), %s: %s, %llu units, %.2f s processor\n", kind,
                    size.first, size.second, mol->ReadPNX(), names[k],
                    run.complete ? "finished" : "refused ",
                    static_cast<unsigned long long>(run.nodes), run.processor);
      }
    }
    print("symmetric self-pairs (ring, lattice, strip)", rates);
  }
  for (bool groups : {false, true}) {
    UnitRates rates[3];
    for (uint64_t seed = 1; seed <= 4; ++seed) {
      // 145 to 200 vertices, some 6000 to 12000 edges, most of them dynamic.
      const int a = groups ? 14 : 145 + 15 * static_cast<int>(seed - 1), b = groups ? 14 : 1;
      const RandomGraph g = MakeRandomGraph(seed, a, b, groups ? 700 : 560, 850, groups);
      for (int k = 0; k < 3; ++k) rates[k].Add(RunGraph(g, modes[k], budget));
    }
    print(
        groups ? "dense random graphs with atom groups" : "dense random graphs without atom groups",
        rates);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);  // lines as they come, also into a file
  const bool with_plain = !(argc > 1 && std::strcmp(argv[1], "--new-only") == 0);
  if (argc > 1 && std::strcmp(argv[1], "--refusal-only") == 0) {
    HardInputs(true);
    return 0;
  }
  const Records bzr = moltest::SplitRecords(std::string(SUITE_SAMPLE_DATA) + "/bzr.sdf");
  if (argc > 1 && std::strcmp(argv[1], "--rates-only") == 0) {
    UnitRatesByClass(bzr, argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 20000000);
    return 0;
  }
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
    const std::string label = "bzr " + IntToStr(p.r1) + "/" + IntToStr(p.r2) + " carbonyl dynamic";
    Case(label.c_str(), *a, *b, true, kCliqueSearchBudget, "< 0.5 s");
    if (p.r1 == 12) Case(label.c_str(), *a, *b, false, 1000000000, "printed");
  }
  UnitRatesByClass(bzr, 20000000);
  SeededPairs(bzr, with_plain);
  HardInputs(with_plain);

  const std::string nci = bench::SharedDataFile("nci5k.sdf", SUITE_SHARED_DATA);
  if (!FileExists(nci)) {
    std::printf("%s not found: the 39- and 40-atom cases are skipped\n", nci.c_str());
    return 0;
  }
  const Records big = moltest::SplitRecords(nci);
  for (int r : {778, 855, 78}) {
    const auto mol = Load(big, r, 1, 2);
    const std::string label =
        "nci " + IntToStr(r) + " (" + IntToStr(mol->ReadPNX()) + " atoms) self, bond 1-2 dynamic";
    Case(label.c_str(), *mol, *mol, true, kCliqueSearchBudget, "< 2 s");
  }
  std::printf("peak memory %.1f MiB\n", bench::PeakMiB());
  return 0;
}
