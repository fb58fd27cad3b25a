#include "runlog.h"

#include <cstdio>
#include <mutex>

namespace suite {

namespace {

// Process-wide, so that a warning raised on any thread of a run reaches it.
std::mutex warningMutex;
RunLog* warningLog = nullptr;

}  // namespace

void Warn(const std::string& line) {
  const std::lock_guard<std::mutex> lock(warningMutex);
  const std::string text = line + '\n';
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
  if (warningLog) {
    warningLog->Add(line);
    warningLog->Pump();
  }
}

WarningsToLog::WarningsToLog(RunLog& log) {
  const std::lock_guard<std::mutex> lock(warningMutex);
  previous_ = warningLog;
  warningLog = &log;
}

WarningsToLog::~WarningsToLog() {
  const std::lock_guard<std::mutex> lock(warningMutex);
  warningLog = previous_;
}

}  // namespace suite
