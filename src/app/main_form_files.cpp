// Open TXD and Save TXD: the whole archive between disk and memory.
#include "app/local_path.h"
#include <QFileInfo>

#include "app/main_form.h"
#include "app/status_area.h"
#include "app/prompts.h"

namespace rastik {

// "256 KiB", "3.5 MiB", "12 bytes".
QString SizeText(std::int64_t bytes) {
  if (bytes < 1024) return QString("%1 %2").arg(bytes).arg(bytes == 1 ? "byte" : "bytes");
  if (bytes < 1024 * 1024) return QString("%1 KiB").arg(QString::number(bytes / 1024.0, 'g', 4));
  return QString("%1 MiB").arg(QString::number(bytes / (1024.0 * 1024.0), 'g', 4));
}

void TMainForm::OpenButtonClick() {
  if (prompts_.Execute(OpenDialog)) OpenChosenArchive();
}

void TMainForm::OpenChosenArchive() {
  state_.Buffer.LoadFromFile(LocalPath(OpenDialog.fileName));
  reimport_.Stop();  // exports of the old archive do not go into the new one
  history_.Reset();
  status_->SetArchive(QFileInfo(OpenDialog.fileName).fileName());
  status_->ShowNote(QString("Opened %1 (%2)").arg(QFileInfo(OpenDialog.fileName).fileName(),
                                                   SizeText(state_.Buffer.Size())));
  RenderView();
}

void TMainForm::SaveButtonClick() {
  SaveDialog.fileName = OpenDialog.fileName;
  if (!prompts_.Execute(SaveDialog)) return;
  state_.Buffer.SaveToFile(LocalPath(SaveDialog.fileName), state_.SaveLimit);
  OpenDialog.fileName = SaveDialog.fileName;
  history_.MarkSaved();
  status_->SetArchive(QFileInfo(SaveDialog.fileName).fileName());
  status_->ShowNote(QString("Saved %1 (%2)").arg(QFileInfo(SaveDialog.fileName).fileName(),
                                                  SizeText(state_.Buffer.Size())));
}

}  // namespace rastik
