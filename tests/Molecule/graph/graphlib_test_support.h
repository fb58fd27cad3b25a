#pragma once
// Builders and readers shared by the graph library's tests: list graphs from
// node groups, the committed known answers, junk-filled output arrays.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "graph_builders.h"
#include "graphstore.h"
#include "numtext.h"
#include "textfiles.h"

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

// A bipartite graph file whose 50 000 arcs from the left side would be
// 100 000 once made simple.
inline std::string WideBipartiteText() {
  std::string text = "NX=250, NY=200\n";
  for (int x = 1; x <= 250; ++x) {
    text += suite::IntToStr(x) + ":";
    for (int y = 251; y <= 450; ++y) text += suite::IntToStr(y) + (y % 50 == 0 ? "\n" : ",");
  }
  return text;
}

// A cost array filled with junk, so that "written" and "untouched" show.
inline std::unique_ptr<suite::TARCCOST> JunkCosts(int32_t junk = -999) {
  auto w = std::make_unique<suite::TARCCOST>();
  w->fill(junk);
  return w;
}

// The words of each line of the committed file tests/data/graph/<name>, less
// blank lines and lines that start with `comment`.
inline std::vector<std::vector<std::string>> AnswerLines(const std::string& name,
                                                         char comment = '#') {
  std::vector<std::vector<std::string>> out;
  for (const std::string& line : suite::ReadLines(std::string(SUITE_TEST_DATA) + "/graph/" + name)) {
    if (line.empty() || line[0] == comment) continue;
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (!w.empty()) out.push_back(std::move(w));
  }
  return out;
}

// The known answers of tests/data/graph/graphlib_expected.txt: each line a key
// and its whole numbers; a key given several times keeps its lines in order.
class Expected {
 public:
  Expected() {
    for (const std::vector<std::string>& w : AnswerLines("graphlib_expected.txt")) {
      std::vector<int> values;
      for (size_t i = 1; i < w.size(); ++i) values.push_back(suite::ParseInt(w[i]));
      lines_[w[0]].push_back(values);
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
