/*
 * Starts the Qt application and shows one viewer window until it closes.
 */
#include <QApplication>

#include "unitloomsight.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TFormLoomsight FormLoomsight;
  FormLoomsight.show();
  return app.exec();
}
