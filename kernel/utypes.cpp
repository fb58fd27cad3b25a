/*
 * Stores the process-wide error code and auto-initialise flag; DefaultVal sets the code and
 * returns the fallback value in one call.
 */
#include "utypes.h"

namespace suite {
namespace {
int gErrCode = MatOk;
bool gAutoInit = false;
}  // namespace

void SetErrCode(int ErrCode) { gErrCode = ErrCode; }
int MathErr() { return gErrCode; }
double DefaultVal(int ErrCode, double DefVal) {
  SetErrCode(ErrCode);
  return DefVal;
}
void SetAutoInit(bool AutoInit) { gAutoInit = AutoInit; }
bool AutoInit() { return gAutoInit; }

}  // namespace suite
