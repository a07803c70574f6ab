/*
 * Reads and writes whole files for the GUI tests; a file that cannot be opened reads as empty.
 */
#include "gui_fixture.h"

#include <QFile>

namespace rastik::testing {

QByteArray ReadFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

void WriteFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

}  // namespace rastik::testing
