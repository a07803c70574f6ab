#pragma once

#include <QString>
#include <memory>

class QSettings;

namespace rastik {

// The folder each file dialog was last used in, kept across restarts in
// Qt's settings in the user's config folder (nothing else is kept there).
class FolderMemory {
 public:
  // The user's settings; a test may name a file of its own.
  explicit FolderMemory(const QString& settingsFile = QString());
  ~FolderMemory();

  // Where the dialog `key` starts: the folder it was last used in, or the
  // home folder when there is none or it no longer exists.
  QString StartFolder(const QString& key) const;
  void Remember(const QString& key, const QString& folder);

 private:
  std::unique_ptr<QSettings> settings_;
};

}  // namespace rastik
