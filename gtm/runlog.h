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

// A "WARNING: " line of the engine, raised where no run log is at hand (the
// data readers). It always goes to standard output, and also to the log of the
// run in progress, if one routes warnings: a window user never sees standard
// output.
void Warn(const std::string& line);

// Routes the engine's warnings to `log` for as long as it lives (the previous
// route comes back afterwards).
class WarningsToLog {
 public:
  explicit WarningsToLog(RunLog& log);
  ~WarningsToLog();
  WarningsToLog(const WarningsToLog&) = delete;
  WarningsToLog& operator=(const WarningsToLog&) = delete;

 private:
  RunLog* previous_;
};

}  // namespace suite
