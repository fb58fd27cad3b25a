#include "errors.h"

#include "numtext.h"

namespace suite {

void RethrowWithPlace(const std::string& file, long line) {
  const std::string where = file + ", line " + IntToStr(line) + ": ";
  try {
    throw;
  } catch (const ConvertError& e) {
    throw ConvertError(where + e.what());
  } catch (const ListIndexError& e) {
    throw ListIndexError(where + e.what());
  } catch (const FileError& e) {
    throw FileError(where + e.what());
  } catch (const Failure& e) {
    throw Failure(where + e.what());
  }
}

}  // namespace suite
