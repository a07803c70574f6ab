#pragma once

#include <QApplication>

namespace rastik {

// The one application object of the benchmarks that need the window or its
// document, made by the first of them to run, on the offscreen platform.
inline QApplication& BenchApplication() {
  static int argc = 1;
  static char name[] = "rastik_bench";
  static char* argv[] = {name, nullptr};
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication app(argc, argv);
  return app;
}

}  // namespace rastik
