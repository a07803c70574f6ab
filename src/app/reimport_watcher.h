#pragma once

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "texture/colour_table.h"
#include "texture/view_state.h"

namespace rastik {

// Where a picture was exported from: the file, the view and the palette it
// was written with. A re-import goes back to this place, whatever the view
// shows by then.
struct PictureExport {
  QString path;
  ViewState view;
  Palette palette{};
};

// Re-import on save: watches the file of the last export and, while on,
// hands each real change of it to OnChanged. Paint programs save either in
// place or by writing a new file and renaming it over the old one, so the
// folder is watched too. A change is read once the file has been quiet for
// a moment; a file whose bytes are what was last exported or imported is
// left alone.
class ReimportWatcher : public QObject {
  Q_OBJECT

 public:
  explicit ReimportWatcher(QObject* parent = nullptr);

  // Imports the changed file's bytes, read once; the error when they are
  // not a whole picture (caught half-written, say), so that the file is
  // read again later.
  std::function<std::optional<std::string>(const PictureExport&, std::span<const std::uint8_t> file)> OnChanged;
  // Tells that a file still could not be read after the last try, and why.
  std::function<void(const PictureExport&, const std::string& error)> OnGaveUp;

  void SetEnabled(bool on);
  bool Enabled() const { return enabled_; }
  // The file just written by an export, with its bytes as written.
  void Exported(const PictureExport& picture);
  // Forgets the export, as when another archive is opened.
  void Stop();
  const std::optional<PictureExport>& Watched() const { return export_; }

  // How long a file must be quiet before it is read, and how often a file
  // that cannot be read yet is tried again.
  static constexpr int kQuietMs = 150;
  static constexpr int kTries = 8;

 private:
  void Watch();
  void Unwatch();
  void Changed();
  void ReadIfChanged();

  QFileSystemWatcher watcher_;
  QTimer quiet_;
  std::optional<PictureExport> export_;
  QByteArray known_;  // the file's bytes as last exported or imported
  bool enabled_ = false;
  int tries_ = 0;
};

}  // namespace rastik
