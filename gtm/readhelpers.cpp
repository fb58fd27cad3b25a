#include "readhelpers.h"

#include <unistd.h>

#include <cmath>

#include "errors.h"
#include "iosvm.h"
#include "numtext.h"
#include "runstop.h"
#include "utypes.h"

namespace suite {

namespace {

constexpr long kLinesPerStopPoint = 4096;

void CheckCap(int value, const char* what) {
  if (value > MaxSize)
    throw FatalSetupError(std::string("ERROR: ") + what + " (" + IntToStr(value) +
                          ") over the maximum allowed (" + IntToStr(MaxSize) + ")");
}
}  // namespace

void CheckInstanceCap(int instances) { CheckCap(instances, "dataset size"); }
void CheckDescriptorCap(int descriptors) { CheckCap(descriptors, "number of attributes"); }
void CheckSampleCap(int samples) { CheckCap(samples, "number of samples"); }
void CheckTraitCap(int traits) { CheckCap(traits, "number of traits"); }

namespace {

double tableMemoryLimit = 0.0;

// The memory the system can still give, in bytes: the kernel's estimate of
// available memory, else the physical memory.
double AvailableMemory() {
  for (const std::string& line : ReadLines("/proc/meminfo")) {
    if (line.rfind("MemAvailable:", 0) != 0) continue;
    const size_t from = line.find_first_of("0123456789");
    const size_t to = line.find_first_not_of("0123456789", from);
    double kb = 0.0;
    if (from != std::string::npos &&
        TryParseReal(line.substr(from, to == std::string::npos ? to : to - from), kb))
      return kb * 1024.0;
  }
  return static_cast<double>(::sysconf(_SC_PHYS_PAGES)) * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

std::string MiB(double bytes) { return IntToStr(static_cast<long long>(std::ceil(bytes / 1048576.0))); }

}  // namespace

void SetTableMemoryLimit(double bytes) { tableMemoryLimit = bytes; }

void CheckTableMemory(const std::string& file, int rows, int cols, int tables) {
  // Index 0 of each dimension exists, so a table holds (rows + 1) x (cols + 1) cells.
  const double needed = static_cast<double>(tables) * (rows + 1.0) * (cols + 1.0) * sizeof(double);
  double limit = tableMemoryLimit;
  if (limit <= 0) {
    try {
      limit = AvailableMemory();
    } catch (const Failure&) {
      return;  // no figure to check against: the allocation itself decides
    }
  }
  if (needed > limit)
    throw Failure("ERROR: " + file + ": " + IntToStr(rows) + " instances of " + IntToStr(cols) +
                  " descriptors need " + MiB(needed) +
                  " MiB of memory for their tables, more than the " + MiB(limit) +
                  " MiB available");
}

void SkipLines(LineReader& RF, int count) {
  std::string line;
  for (int i = 0; i < count && RF.Next(line); ++i) {
  }
}

void RefuseEmptyFile(const LineReader& RF, int linesRead, const char* purpose) {
  if (linesRead == 0 && RF.LineNumber() == 0)
    throw FileError("ERROR: File " + RF.Path() + " is empty: there is no data to " + purpose);
}

void ReportLinesRead(const LineReader& RF) { ReportProgress(RunStep::Reading, RF.LineNumber()); }

std::unique_ptr<LRDsc> ParseLineOf(const LineReader& RF, const std::string& line) {
  // Reading a large file is one of the long steps of a run.
  const long at = RF.LineNumber();
  if (at == 1 || at % kLinesPerStopPoint == 0) ReportProgress(RunStep::Reading, at);
  if (at % kLinesPerStopPoint == 0) StopPoint();
  std::unique_ptr<LRDsc> v;
  try {
    v = ReadlnSVM(line);
  } catch (const Failure&) {
    RethrowWithPlace(RF.Path(), RF.LineNumber());
  }
  // One infinite or undefined value would turn the whole map into NaN.
  for (int i = 0; i < v->Count(); ++i) {
    if (std::isfinite((*v)[i].Cnt)) continue;
    const std::vector<std::string> tokens = SplitDelimited(line, ' ');
    const size_t t = static_cast<size_t>(i) + 1;  // token 0 is the label
    throw ConvertError(RF.Path() + ", line " + IntToStr(RF.LineNumber()) + ": the value \"" +
                       (t < tokens.size() ? tokens[t] : (*v)[i].Nme) +
                       "\" is not a finite number");
  }
  return v;
}

}  // namespace suite
