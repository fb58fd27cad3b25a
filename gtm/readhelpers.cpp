#include "readhelpers.h"

#include "errors.h"
#include "iosvm.h"
#include "numtext.h"
#include "utypes.h"

namespace suite {

namespace {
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

void SkipLines(LineReader& RF, int count) {
  std::string line;
  for (int i = 0; i < count && RF.Next(line); ++i) {
  }
}

std::unique_ptr<LRDsc> ParseLineOf(const LineReader& RF, const std::string& line) {
  try {
    return ReadlnSVM(line);
  } catch (const Failure&) {
    RethrowWithPlace(RF.Path(), RF.LineNumber());
  }
}

}  // namespace suite
