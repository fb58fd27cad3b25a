/*
 * Shows errors as critical message boxes and warnings as warning boxes, parented to the given
 * widget.
 */
#include "error_reporter.h"

#include <QMessageBox>

namespace suite::loomshell {

void MessageBoxReporter::ShowError(const QString& title, const QString& text) {
  QMessageBox::critical(parent_, title, text);
}

void MessageBoxReporter::ShowWarning(const QString& title, const QString& text) {
  QMessageBox::warning(parent_, title, text);
}

}  // namespace suite::loomshell
