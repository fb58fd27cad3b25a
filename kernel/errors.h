#pragma once
// Failure types shared by every library and program of the suite.
//
// - FatalSetupError: an invalid set-up that ends the program. The program's
//   top level shows the message in a message box and exits with `status`
//   (never 0). Tests catch it.
// - Failure and its subclasses: everything else (missing file, malformed
//   number, index out of range, a set-up refused without ending the
//   program). A handler shows the message and the program goes on.
#include <limits>
#include <stdexcept>
#include <string>

namespace suite {

class Failure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that is not a number of the expected kind.
class ConvertError : public Failure {
 public:
  using Failure::Failure;
};

// A list or array position that does not exist (an empty line, a missing field).
class ListIndexError : public Failure {
 public:
  using Failure::Failure;
};

// A file that is missing or cannot be read or written.
class FileError : public Failure {
 public:
  using Failure::Failure;
};

// An invalid set-up that the run refuses before it writes anything (found by
// the options report, or by the engine while it reads the data and sets the
// model up): the run does not start or stops there, and the program keeps
// running.
class SetupRefused : public Failure {
 public:
  using Failure::Failure;
};

class FatalSetupError : public std::runtime_error {
 public:
  explicit FatalSetupError(const std::string& message, int status = 1)
      : std::runtime_error(message), status_(status == 0 ? 1 : status) {}
  int status() const { return status_; }

 private:
  int status_;
};

// Where in a file something failed: "<file>, line <n>", or "<file>, at the
// end of the file" when line n is past the file's last line `lastLine` (a
// reader that wanted one more line, a parser that ran out of text): a line
// number the file does not have would send the user looking for it.
std::string FilePlace(const std::string& file, long line,
                      long lastLine = std::numeric_limits<long>::max());

// Prefixes a failure's message with where it happened (FilePlace + ": ") and
// rethrows it as the same kind.
[[noreturn]] void RethrowWithPlace(const std::string& file, long line,
                                   long lastLine = std::numeric_limits<long>::max());

}  // namespace suite
