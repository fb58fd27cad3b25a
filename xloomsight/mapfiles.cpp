/*
 * Parses the two text files the viewer charts, both split into tokens by SplitViewerTokens and
 * read line by line through LineReader. A parse Failure inside a line is rethrown by
 * RethrowWithPlace with the file and line number. NodeOutOfRange is the exception: it already
 * names both and passes unchanged. ReadResponsibilities keeps each line's pairs sparsely and also
 * sums them per node into a density scaled to [0, 1]. ReadProjections can hand back a description
 * of each row, which Load turns into report lines through LeftOffProjectionLines.
 */
#include "mapfiles.h"

#include <algorithm>
#include <cmath>

#include "errors.h"
#include "numtext.h"
#include "textfiles.h"

namespace suite {

std::vector<std::string> SplitViewerTokens(const std::string& line) {
  std::vector<std::string> tokens;
  const size_t n = line.size();
  size_t i = 0;
  // The cast makes bytes above 127 count as token characters rather than as negative chars at or
  // below 32.
  auto separator = [](char c) { return static_cast<unsigned char>(c) <= 32 || c == ','; };
  while (i < n) {
    while (i < n && separator(line[i])) ++i;
    if (i >= n) break;
    std::string t;
    // A quoted token may hold blanks and commas, and a doubled quote gives one quote: "a""b",c
    // yields a"b and c. A quote left open takes the rest of the line.
    if (line[i] == '"') {
      ++i;
      while (i < n) {
        if (line[i] == '"') {
          if (i + 1 < n && line[i + 1] == '"') {
            t += '"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t += line[i++];
      }
    } else {
      while (i < n && !separator(line[i])) t += line[i++];
    }
    tokens.push_back(std::move(t));
  }
  return tokens;
}

Responsibilities ReadResponsibilities(const std::string& path, int K) {
  Responsibilities r;
  r.K = K;
  r.density.assign(static_cast<size_t>(K) + 1, 0.0);
  LineReader reader(path);
  std::string line;
  while (reader.Next(line)) {
    try {
      const auto tokens = SplitViewerTokens(line);
      std::vector<std::pair<int, double>> row;
      // Token 0 is never read as a pair; only the tokens after it must be node:value.
      for (size_t t = 1; t < tokens.size(); ++t) {
        const size_t colon = tokens[t].find(':');
        if (colon == std::string::npos)
          throw ListIndexError("\"" + tokens[t] + "\" is not a node:value pair");
        const int node = ParseInt(std::string_view(tokens[t]).substr(0, colon));
        const double value = ParseReal(std::string_view(tokens[t]).substr(colon + 1));
        // Nodes count from 1.
        if (node > K || node < 1)
          throw NodeOutOfRange(
              "ERROR: the responsibility file provided refers to non-existing nodes (" + path +
              ", line " + IntToStr(reader.LineNumber()) + ": node " + IntToStr(node) +
              ", the map has " + IntToStr(K) + " nodes)");
        // One infinite value would scale every other bubble to nothing.
        if (!(std::isfinite(value) && value >= 0))
          throw ConvertError("the responsibility \"" + tokens[t] +
                             "\" is not a finite number of at least 0");
        // A node named twice on one line adds both values here and keeps both pairs in the row.
        r.density[node] += value;
        row.emplace_back(node, value);
      }
      r.rows.push_back(std::move(row));
    } catch (const NodeOutOfRange&) {
      throw;
    } catch (const Failure&) {
      RethrowWithPlace(path, reader.LineNumber());
    }
  }
  if (K >= 1) {
    // Slot 0 is never added to and stays 0, so lo is 0 and each node becomes its sum over the
    // largest: sums 2 and 4 become 0.5 and 1. An empty file or all-zero values leave every density
    // at 0.
    double lo = r.density[1], hi = r.density[1];
    for (int k = 0; k <= K; ++k) {
      lo = std::min(lo, r.density[k]);
      hi = std::max(hi, r.density[k]);
    }
    for (int k = 0; k <= K; ++k) {
      // Equal densities give equal radii instead of 0/0.
      r.density[k] = hi > lo ? (r.density[k] - lo) / (hi - lo) : (hi > 0 ? 1.0 : 0.0);
    }
  }
  return r;
}

std::vector<std::pair<double, double>> ReadProjections(const std::string& path,
                                                       std::vector<NonFiniteRow>* nonFinite,
                                                       std::vector<NonFiniteRow>* rows) {
  std::vector<std::pair<double, double>> points;
  LineReader reader(path);
  std::string line;
  long openedOn = 0;  // line of the opening banner of the block being read, 0 outside one
  while (reader.Next(line)) {
    // Each block's decoration lines are skipped, so appended blocks read whole.
    if (line.rfind("*.*.*.*.*/", 0) == 0) {
      openedOn = reader.LineNumber();
      continue;
    }
    if (line.rfind(".*.*.*.*.\\", 0) == 0) {
      openedOn = 0;
      continue;
    }
    try {
      const auto tokens = SplitViewerTokens(line);
      if (tokens.size() < 2)
        throw ListIndexError("a projection line needs two values: \"" + line + "\"");
      // In turn: the message names the first field that does not convert.
      const double x = ParseReal(tokens[0]);
      const double y = ParseReal(tokens[1]);
      // The index is the point's own position in the result, so rows[j] describes points[j] for
      // the caller.
      const NonFiniteRow row{static_cast<int>(points.size()), reader.LineNumber(), line};
      if (nonFinite && !(std::isfinite(x) && std::isfinite(y))) nonFinite->push_back(row);
      if (rows) rows->push_back(row);
      points.emplace_back(x, y);
    } catch (const Failure&) {
      RethrowWithPlace(path, reader.LineNumber());
    }
  }
  // A file cut short in the middle of a block would show some points only.
  if (openedOn > 0)
    throw Failure("ERROR: " + path + ": the block opened on line " + IntToStr(openedOn) +
                  " has no closing line (the file ends inside it)");
  return points;
}

std::vector<std::string> LeftOffProjectionLines(const std::string& path,
                                                const std::vector<NonFiniteRow>& rows,
                                                LeftOffReason why) {
  std::vector<std::string> lines;
  if (rows.empty()) return lines;
  const bool one = rows.size() == 1;
  const char* reason =
      why == LeftOffReason::NotFinite
          ? (one ? ": its coordinates are not finite numbers"
                 : ": their coordinates are not finite numbers")
          : (one ? ": its place among the others cannot be computed in finite numbers"
                 : ": their places among the others cannot be computed in finite numbers");
  lines.push_back(
      "WARNING: " + path + ": " + IntToStr(static_cast<long long>(rows.size())) +
      (one ? " projection is left off the chart" : " projections are left off the chart") + reason);
  // A file of Nan throughout would bury the rest of the report.
  constexpr size_t kListed = 10;
  // With 13 rows: the header, ten record lines numbered from 1, then "and 3 more".
  for (size_t i = 0; i < rows.size() && i < kListed; ++i)
    lines.push_back("  record " + IntToStr(rows[i].index + 1) + ", line " +
                    IntToStr(rows[i].line) + ": \"" + rows[i].text + "\"");
  if (rows.size() > kListed)
    lines.push_back("  and " + IntToStr(static_cast<long long>(rows.size() - kListed)) + " more");
  return lines;
}

}  // namespace suite
