#pragma once
// Builders and readers shared by the graph library's tests: list graphs from
// node groups, the committed known answers, junk-filled output arrays.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "graph_builders.h"
#include "graphstore.h"
#include "numtext.h"

namespace moltest {

// Builds a list graph from node groups: arcs[x - 1] are the heads of the arcs
// leaving x, in arc order.
inline std::unique_ptr<suite::T_GRAPHE_LISTE> ListGraph(
    const std::vector<std::vector<suite::NODE>>& arcs) {
  std::vector<ArcSpec> list;
  for (size_t x = 0; x < arcs.size(); ++x)
    for (suite::NODE y : arcs[x]) list.push_back({static_cast<suite::NODE>(x + 1), y});
  return ForwardStar(static_cast<suite::NODE>(arcs.size()), 0, false, std::move(list));
}

// The arcs of a list graph as node groups (the inverse of ListGraph).
inline std::vector<std::vector<suite::NODE>> ArcGroups(const suite::T_GRAPHE_LISTE& g) {
  std::vector<std::vector<suite::NODE>> out(g.GraphOrder());
  for (int x = 1; x <= g.GraphOrder(); ++x)
    for (suite::ARCNUM k = g.Lire_HEAD(static_cast<suite::NODE>(x));
         k < g.Lire_HEAD(static_cast<suite::NODE>(x + 1)); ++k)
      out[x - 1].push_back(g.Lire_SUCC(k));
  return out;
}

// A cost array filled with junk, so that "written" and "untouched" show.
inline std::unique_ptr<suite::TARCCOST> JunkCosts(int32_t junk = -999) {
  auto w = std::make_unique<suite::TARCCOST>();
  w->fill(junk);
  return w;
}

// The known answers of tests/data/graph/graphlib_expected.txt: each line a key
// and its whole numbers; a key given several times keeps its lines in order.
class Expected {
 public:
  Expected() {
    std::ifstream in(std::string(SUITE_TEST_DATA) + "/graph/graphlib_expected.txt");
    EXPECT_TRUE(in.good()) << "graphlib_expected.txt missing";
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream words(line);
      std::string key;
      words >> key;
      std::vector<int> values;
      std::string word;
      while (words >> word) values.push_back(suite::ParseInt(word));
      lines_[key].push_back(values);
    }
  }
  int Value(const std::string& key) const { return Lines(key).at(0).at(0); }
  const std::vector<std::vector<int>>& Lines(const std::string& key) const {
    static const std::vector<std::vector<int>> none;
    auto it = lines_.find(key);
    return it == lines_.end() ? none : it->second;
  }

 private:
  std::map<std::string, std::vector<std::vector<int>>> lines_;
};

}  // namespace moltest
