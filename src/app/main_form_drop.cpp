// Files dropped on the window: each opens or imports as its menu command
// does once the command's dialog has chosen it.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <algorithm>

#include "app/main_form.h"
#include "common/error.h"

namespace rastik {
namespace {

// Opens files dropped on the window or named at the start. Both ways end in OpenDroppedFiles,
// which sorts the paths by kind, puts each known one into the matching dialog's fileName and calls
// the method that follows that dialog in the menu command. Those methods read the path from the
// dialog, so it must be set first.
QStringList LocalFiles(const QMimeData* data) {
  QStringList paths;
  if (!data || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls())
    if (url.isLocalFile()) paths << url.toLocalFile();
  return paths;
}

// Archives go first, so that pictures dropped with them land in the new one.
int Order(const QString& path) {
  // Only the last suffix counts, in any case: "A.TXD" gives 0. Unknown kinds also get 3 and are
  // refused later.
  const QString ext = QFileInfo(path).suffix().toLower();
  return ext == "txd" ? 0 : ext == "bml" ? 1 : ext == "act" ? 2 : 3;  // then pictures
}

}  // namespace

void TMainForm::dragEnterEvent(QDragEnterEvent* event) {
  // Qt sends no drop unless the drag was accepted here. One local file among the URLs is enough.
  if (!LocalFiles(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event) {
  const QStringList paths = LocalFiles(event->mimeData());
  if (paths.isEmpty()) return;
  event->acceptProposedAction();
  OpenDroppedFiles(paths);
}

void TMainForm::OpenFilesGivenAtStart(const QStringList& arguments) {
  QStringList paths;
  for (const QString& argument : arguments) paths << QFileInfo(argument).absoluteFilePath();
  OpenDroppedFiles(paths);
}

void TMainForm::OpenDroppedFiles(const QStringList& paths) {
  QStringList ordered = paths;
  // Stable, so files of one rank keep their given order: a.png, b.txd, c.bmp become b.txd, a.png,
  // c.bmp.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const QString& a, const QString& b) { return Order(a) < Order(b); });
  for (const QString& path : ordered) {
    const QString ext = QFileInfo(path).suffix().toLower();
    // One Run for each file, so a refusal is thrown within the call for the file it concerns.
    Run([&] {
      if (ext == "txd") {
        dialogs_.OpenDialog.fileName = path;
        OpenChosenArchive();
      } else if (ext == "bml") {
        dialogs_.OpenBmkDialog.fileName = path;
        OpenChosenBookmarkList();
      } else if (ext == "act") {
        dialogs_.OpenActDialog.fileName = path;
        OpenChosenPalette();
      } else if (ext == "bmp") {
        dialogs_.OpenBmpDialog.fileName = path;
        ImportChosenBmp();
      } else if (ext == "png") {
        dialogs_.ImportPngDialog.fileName = path;
        ImportChosenPng();
      } else if (ext == "tm2") {
        dialogs_.OpenTM2dialog.fileName = path;
        ImportChosenTim2();
      } else {
        throw Refusal("Cannot open \"" + QFileInfo(path).fileName().toStdString() +
                      "\": not an archive, bookmark list, palette or picture.");
      }
    });
  }
}

}  // namespace rastik
