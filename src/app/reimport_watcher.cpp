#include "app/reimport_watcher.h"

#include <QFile>
#include <QFileInfo>

namespace rastik {
namespace {

std::optional<QByteArray> Contents(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

}  // namespace

ReimportWatcher::ReimportWatcher(QObject* parent) : QObject(parent) {
  quiet_.setSingleShot(true);
  quiet_.setInterval(kQuietMs);
  connect(&quiet_, &QTimer::timeout, this, &ReimportWatcher::ReadIfChanged);
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, &ReimportWatcher::Changed);
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ReimportWatcher::Changed);
}

void ReimportWatcher::SetEnabled(bool on) {
  enabled_ = on;
  if (on)
    Watch();
  else
    Unwatch();
}

void ReimportWatcher::Exported(const PictureExport& picture) {
  Unwatch();
  export_ = picture;
  known_ = Contents(picture.path).value_or(QByteArray());
  if (enabled_) Watch();
}

void ReimportWatcher::Stop() {
  Unwatch();
  export_.reset();
  known_.clear();
}

void ReimportWatcher::Watch() {
  Unwatch();
  if (!export_) return;
  // The folder tells of a file renamed over the old one; the file itself
  // goes from the watch then, and comes back on the next change.
  watcher_.addPath(QFileInfo(export_->path).absolutePath());
  if (QFileInfo::exists(export_->path)) watcher_.addPath(export_->path);
}

void ReimportWatcher::Unwatch() {
  quiet_.stop();
  tries_ = 0;
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
}

void ReimportWatcher::Changed() {
  if (!enabled_ || !export_) return;
  if (!watcher_.files().contains(export_->path) && QFileInfo::exists(export_->path))
    watcher_.addPath(export_->path);
  tries_ = 0;
  quiet_.start(kQuietMs);
}

void ReimportWatcher::ReadIfChanged() {
  if (!enabled_ || !export_) return;
  const std::optional<QByteArray> bytes = Contents(export_->path);
  if (!bytes || *bytes == known_) return;  // gone for now, or touched but unchanged
  if (!OnChanged) return;
  const std::span file(reinterpret_cast<const std::uint8_t*>(bytes->constData()), std::size_t(bytes->size()));
  const PictureExport picture = *export_;  // the import may end the watch
  const std::optional<std::string> error = OnChanged(picture, file);
  if (!error) {
    known_ = *bytes;
    tries_ = 0;
    return;
  }
  // Not a whole picture yet: read again a little later, a few times.
  if (++tries_ < kTries) {
    quiet_.start(kQuietMs * tries_);
    return;
  }
  known_ = *bytes;  // not again until the next change
  tries_ = 0;
  if (OnGaveUp) OnGaveUp(picture, *error);
}

}  // namespace rastik
