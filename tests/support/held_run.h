#pragma once
// A run held at known lines of its log, so that a test looks at a window at
// a known moment of a real run on any machine.
#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "runlog.h"

// One answer for a run that waits: the first call lets it go on.
class Gate {
 public:
  Gate() : opened_(open_.get_future().share()) {}
  void Open() {
    if (!done_.exchange(true)) open_.set_value();
  }
  // A test that fails before it opens the gate lets the run go on after a
  // long while, so that the window it closes is not left waiting for it.
  void Wait() {
    waiting_ = true;
    opened_.wait_for(std::chrono::seconds(60));
  }
  bool Waiting() const { return waiting_; }

 private:
  std::promise<void> open_;
  std::shared_future<void> opened_;
  std::atomic<bool> done_{false}, waiting_{false};
};

// Holds the run at the first line that starts with at[0], once it is
// logged, until gates[0] opens; then at the first line after it that starts
// with at[1], and so on.
class HoldingLog : public suite::RunLog {
 public:
  HoldingLog(suite::RunLog& log, std::vector<std::string> at, std::vector<Gate*> gates)
      : log_(log), at_(std::move(at)), gates_(std::move(gates)) {}
  void Add(const std::string& line) override {
    log_.Add(line);
    if (next_ < at_.size() && line.rfind(at_[next_], 0) == 0) gates_[next_++]->Wait();
  }
  void Pump() override { log_.Pump(); }

 private:
  suite::RunLog& log_;
  std::vector<std::string> at_;
  std::vector<Gate*> gates_;
  size_t next_ = 0;
};
