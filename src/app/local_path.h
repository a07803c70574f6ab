#pragma once

#include <QFile>
#include <QString>
#include <string>

namespace rastik {

// A file name from a dialog in the form the core's file layer takes.
inline std::string LocalPath(const QString& fileName) {
  return QFile::encodeName(fileName).toStdString();
}

}  // namespace rastik
