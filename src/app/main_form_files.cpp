// Open TXD and Save TXD: the whole archive between disk and memory.
#include <QFileInfo>

#include "app/local_path.h"
#include "app/main_form.h"
#include "app/prompts.h"
#include "app/status_area.h"
#include "import/txd_bookmarks.h"

namespace rastik {

// "256 KiB", "3.5 MiB", "12 bytes".
QString SizeText(std::int64_t bytes) {
  if (bytes < 1024) return QString("%1 %2").arg(bytes).arg(bytes == 1 ? "byte" : "bytes");
  // Four significant digits without trailing zeros: 262144 bytes gives 256 KiB, and 1048575, still
  // under this limit, rounds to 1024 KiB.
  if (bytes < 1024 * 1024) return QString("%1 KiB").arg(QString::number(bytes / 1024.0, 'g', 4));
  return QString("%1 MiB").arg(QString::number(bytes / (1024.0 * 1024.0), 'g', 4));
}

void TMainForm::OpenButtonClick() {
  if (prompts_.Execute(dialogs_.OpenDialog)) OpenChosenArchive();
}

void TMainForm::OpenChosenArchive() {
  const QString& path = dialogs_.OpenDialog.fileName;
  // Comes first because the size and the texture count are read from the buffer it fills; if it
  // throws, the status area keeps its former name and note.
  document_.OpenArchive(LocalPath(path));
  status_->SetArchive(QFileInfo(path).fileName());
  QString note = QString("Opened %1 (%2)").arg(QFileInfo(path).fileName(), SizeText(state_.Buffer.Size()));
  if (const std::optional<std::int32_t> textures = TexturesOfDictionaryFile(state_.Buffer.Bytes()))
    note += QString(": a texture dictionary of %1 %2; Find > Textures of dictionaries (Ctrl+Shift+D) lists them")
                .arg(*textures)
                .arg(*textures == 1 ? "texture" : "textures");
  // Asked after OpenArchive, since OfferedWork looks for work by the document's path on disk, and
  // joined on because a second ShowNote would replace the first.
  if (const QString kept = KeptWorkNote(); !kept.isEmpty()) note += "; " + kept;
  status_->ShowNote(note);
  RenderView();
}

void TMainForm::SaveButtonClick() {
  dialogs_.SaveDialog.fileName = dialogs_.OpenDialog.fileName;
  if (!prompts_.Execute(dialogs_.SaveDialog)) return;
  const QString& path = dialogs_.SaveDialog.fileName;
  document_.SaveArchive(LocalPath(path));
  // Not reached when SaveArchive throws, so a failed save leaves the old path as the one the next
  // save offers.
  dialogs_.OpenDialog.fileName = path;
  status_->SetArchive(QFileInfo(path).fileName());
  status_->ShowNote(QString("Saved %1 (%2)").arg(QFileInfo(path).fileName(), SizeText(state_.Buffer.Size())));
}

}  // namespace rastik
