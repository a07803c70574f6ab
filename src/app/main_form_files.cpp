// Open TXD and Save TXD: the whole archive between disk and memory.
#include "app/local_path.h"
#include <QFileInfo>

#include "app/main_form.h"
#include "app/status_area.h"
#include "app/prompts.h"

namespace rastik {

void TMainForm::OpenButtonClick() {
  if (prompts_.Execute(OpenDialog)) OpenChosenArchive();
}

void TMainForm::OpenChosenArchive() {
  state_.Buffer.LoadFromFile(LocalPath(OpenDialog.fileName));
  reimport_.Stop();  // exports of the old archive do not go into the new one
  history_.Reset();
  status_->SetArchive(QFileInfo(OpenDialog.fileName).fileName());
  RenderView();
}

void TMainForm::SaveButtonClick() {
  SaveDialog.fileName = OpenDialog.fileName;
  if (!prompts_.Execute(SaveDialog)) return;
  state_.Buffer.SaveToFile(LocalPath(SaveDialog.fileName));
  OpenDialog.fileName = SaveDialog.fileName;
  history_.MarkSaved();
  status_->SetArchive(QFileInfo(SaveDialog.fileName).fileName());
}

}  // namespace rastik
