#pragma once
// What a test program with OpenGL windows needs around its tests: waiting for
// the event loop, and a main() that sets the scene's context format before the
// application object exists.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QOpenGLWidget>
#include <QSurfaceFormat>
#include <cstring>
#include <functional>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "scene_view.h"

// Runs the event loop until `ready` holds or `ms` milliseconds have passed.
inline bool WaitUntil(const std::function<bool()>& ready, int ms = 5000) {
  QElapsedTimer t;
  t.start();
  while (!ready() && t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 50);
  return ready();
}

// The OpenGL driver keeps a few blocks for the whole process once a window
// has drawn with it, reachable only through code it generated at run time, so
// the leak checker can neither follow nor suppress them by library. One frame
// drawn with leak checking paused takes them out of the count; leaks of our
// own later on are still found.
inline void DrawOneFrameUnchecked() {
#if defined(__SANITIZE_ADDRESS__)
  __lsan_disable();
#endif
  {
    QOpenGLWidget w;
    bool drawn = false;
    QObject::connect(&w, &QOpenGLWidget::frameSwapped, [&] { drawn = true; });
    w.resize(64, 64);
    w.show();
    WaitUntil([&] { return drawn; });
  }
#if defined(__SANITIZE_ADDRESS__)
  __lsan_enable();
#endif
}

inline int RunGlTests(int argc, char** argv) {
  // Listing the tests needs no display.
  bool listOnly = false;
  for (int i = 1; i < argc; ++i) listOnly |= std::strcmp(argv[i], "--gtest_list_tests") == 0;
  testing::InitGoogleTest(&argc, argv);
  if (listOnly) return RUN_ALL_TESTS();
  // The software renderer's own threads crash the leak checker; draw on ours.
  if (!qEnvironmentVariableIsSet("LP_NUM_THREADS")) qputenv("LP_NUM_THREADS", "0");
  QSurfaceFormat::setDefaultFormat(suite::loomshell::SceneView::SurfaceFormat());
  QApplication app(argc, argv);
  DrawOneFrameUnchecked();
  return RUN_ALL_TESTS();
}
