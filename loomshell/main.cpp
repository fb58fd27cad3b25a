// Loomshell: shows a trained map in three dimensions.
#include <QApplication>
#include <QSurfaceFormat>

#include "error_reporter.h"
#include "frmloomshell.h"
#include "scene_view.h"

int main(int argc, char* argv[]) {
  // The scene view's context must be the default before the application
  // object exists, so that the window shares it.
  QSurfaceFormat::setDefaultFormat(suite::loomshell::SceneView::SurfaceFormat());
  QApplication app(argc, argv);
  QApplication::setApplicationName(suite::loomshell::kProgramName);
  suite::loomshell::TFrmLoomshell form;
  form.resize(729, 782);
  form.show();
  return app.exec();
}
