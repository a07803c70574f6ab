// Writes the application icon as PNG files for the desktop's icon theme:
// <folder>/<size>x<size>/apps/rastik.png.
#include <QDir>
#include <QGuiApplication>
#include <cstdio>

#include "app/application.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString folder = argc > 1 ? argv[1] : "icons";
  for (int size : {16, 24, 32, 48, 64, 128, 256}) {
    const QString dir = QString("%1/%2x%2/apps").arg(folder).arg(size);
    QDir().mkpath(dir);
    if (!rastik::PaintApplicationIcon(size).save(dir + "/rastik.png")) {
      std::fprintf(stderr, "could not write %s/rastik.png\n", qPrintable(dir));
      return 1;
    }
  }
  return 0;
}
