#pragma once
// Where the window's error messages go. The program shows them in a message
// box; tests install a recorder so that nothing modal ever blocks them.
#include <QString>

class QWidget;

namespace suite::loomshell {

// Title of every error dialog.
inline const char* const kProgramName = "Loomshell";

class ErrorReporter {
 public:
  virtual ~ErrorReporter() = default;
  virtual void ShowError(const QString& title, const QString& text) = 0;
  // What a load that went on left out; shown like an error unless told otherwise.
  virtual void ShowWarning(const QString& title, const QString& text) { ShowError(title, text); }
};

class MessageBoxReporter : public ErrorReporter {
 public:
  explicit MessageBoxReporter(QWidget* parent) : parent_(parent) {}
  void ShowError(const QString& title, const QString& text) override;
  void ShowWarning(const QString& title, const QString& text) override;

 private:
  QWidget* parent_;
};

}  // namespace suite::loomshell
