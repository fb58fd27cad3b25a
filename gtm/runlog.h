#pragma once
// The run log: the lines a run writes for the user. The training window shows
// them as they come (the run works on a thread of its own, so Pump() has
// nothing left to do there); tests record them.
#include <string>
#include <vector>

namespace suite {

class RunLog {
 public:
  virtual ~RunLog() = default;
  virtual void Add(const std::string& line) = 0;
  // Lets the window repaint and handle pending events during a long run.
  virtual void Pump() {}
};

// A log that keeps its lines; for tests and for callers without a window.
class RecordingLog : public RunLog {
 public:
  void Add(const std::string& line) override { lines.push_back(line); }
  void Pump() override { ++pumps; }
  std::vector<std::string> lines;
  int pumps = 0;
};

}  // namespace suite
