/*
 * Starts the training window; a FatalSetupError raised while building or running it becomes a
 * critical message box, and its status becomes the exit code.
 */
#include <QApplication>
#include <QMessageBox>

#include "errors.h"
#include "threadwaits.h"
#include "uxloomtrain.h"

int main(int argc, char** argv) {
  suite::UseSleepingThreadWaits(argv);
  QApplication app(argc, argv);
  try {
    TFLoomtrain FLoomtrain;
    FLoomtrain.show();
    return app.exec();
  } catch (const suite::FatalSetupError& e) {
    QMessageBox::critical(nullptr, "xLoomtrain", e.what());
    return e.status();
  }
}
