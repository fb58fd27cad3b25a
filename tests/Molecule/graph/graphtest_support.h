#pragma once
// Helpers shared by the graph library's and the molecule toolkit's tests: the
// text of a raised failure, standard-output capture and a console that never
// waits.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "errors.h"
#include "graphstore.h"

namespace moltest {

// The message of the Failure that `f` raises, or "(no error)".
inline std::string FailureText(const std::function<void()>& f) {
  try {
    f();
  } catch (const suite::Failure& e) {
    return e.what();
  }
  return "(no error)";
}

// Runs `f` and returns what it wrote to standard output.
template <typename F>
std::string Output(F&& f) {
  testing::internal::CaptureStdout();
  try {
    f();
  } catch (...) {
    testing::internal::GetCapturedStdout();
    throw;
  }
  return testing::internal::GetCapturedStdout();
}

// Records what the graph library writes and answers every prompt at once.
class RecordingConsole : public suite::GraphConsole {
 public:
  RecordingConsole() : previous_(suite::SetGraphConsole(this)) {}
  ~RecordingConsole() override { suite::SetGraphConsole(previous_); }
  void Write(std::string_view text) override { written += text; }
  std::string ReadLine() override {
    ++reads;
    return std::string();
  }
  std::string written;
  int reads = 0;

 private:
  suite::GraphConsole* previous_;
};

}  // namespace moltest
