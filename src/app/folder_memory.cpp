/*
 * Keeps one folder per dialog key under "folders/" in a QSettings store, an INI file when a file
 * name is given.
 */
#include "app/folder_memory.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace rastik {

FolderMemory::FolderMemory(const QString& settingsFile)
    : settings_(settingsFile.isEmpty() ? std::make_unique<QSettings>("Rastik", "Rastik")
                                       : std::make_unique<QSettings>(settingsFile, QSettings::IniFormat)) {}

// Defined here because the unique_ptr's deleter needs QSettings as a complete type.
FolderMemory::~FolderMemory() = default;

QString FolderMemory::StartFolder(const QString& key) const {
  const QString folder = settings_->value("folders/" + key).toString();
  return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

void FolderMemory::Remember(const QString& key, const QString& folder) {
  settings_->setValue("folders/" + key, folder);
  // Writes at once instead of waiting for Qt's own later sync.
  settings_->sync();
}

}  // namespace rastik
