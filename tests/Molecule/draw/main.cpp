// The drawer's tests render text and images, which needs one Qt GUI
// application. CTest runs them on the offscreen platform; the test listing
// that CTest asks for first runs without that setting, so it is the default
// here too (no display is ever needed).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QtGlobal>

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
