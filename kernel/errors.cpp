/*
 * Builds the "file, line" text for failure messages, and rethrows a failure with that text
 * prepended while keeping its kind.
 */
#include "errors.h"

#include "numtext.h"

namespace suite {

std::string FilePlace(const std::string& file, long line, long lastLine) {
  if (line > lastLine) return file + ", at the end of the file";
  return file + ", line " + IntToStr(line);
}

void RethrowWithPlace(const std::string& file, long line, long lastLine) {
  const std::string where = FilePlace(file, line, lastLine) + ": ";
  try {
    // Rethrows the active exception, so this must run inside a handler. Subclasses are matched
    // before Failure so that each keeps its kind. Other types pass through unchanged.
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
