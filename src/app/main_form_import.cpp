// Picture export and import: Save BMP, Open BMP, Open TM2.
#include "app/local_path.h"
#include "app/main_form.h"
#include "app/prompts.h"
#include "bookmarks/cp1252.h"
#include "history/import_ranges.h"
#include "import/tim2_import.h"
#include "pictures/picture_file_import.h"

namespace rastik {

// Both picture dialogs offer the selected bookmark's name; otherwise they keep
// the name they last held. The name is a plain file name, never a folder.
void TMainForm::SetDefaultBmpName(FileDialog& dialog) {
  const TBookmarkNode* bookmark = bookmarks_.Bookmark(bookmarks_.Selected());
  if (!bookmark) return;
  QString name = QString::fromStdString(Cp1252ToUtf8(bookmark->Name));
  name.replace('/', '_').replace(QChar(0), '_');
  dialog.fileName = name + ".bmp";
}

void TMainForm::SaveBmpButtonClick() {
  SetDefaultBmpName(SaveBmpDialog);
  if (!prompts_.Execute(SaveBmpDialog)) return;
  state_.Surface.WriteBmpFile(LocalPath(SaveBmpDialog.fileName));
  Exported(SaveBmpDialog.fileName);
}

void TMainForm::OpenBmpButtonClick() {
  SetDefaultBmpName(OpenBmpDialog);
  if (prompts_.Execute(OpenBmpDialog)) ImportChosenBmp();
}

void TMainForm::ImportChosenBmp() {
  const ViewState view = state_.View;
  RecordImport("Open BMP", PictureImportRanges(view), view,
               [&] { ImportBmpFile(LocalPath(OpenBmpDialog.fileName), view, state_.Surface, state_.Buffer); });
  RenderView();
}

void TMainForm::OpenTM2ActionExecute() {
  if (prompts_.Execute(OpenTM2dialog)) ImportChosenTim2();
}

void TMainForm::ImportChosenTim2() {
  const ViewState view = state_.View;
  RecordImport("Open TM2", Tim2ImportRanges(state_.Buffer, state_.Surface.ColourTable(), view), view,
               [&] { ImportTim2File(LocalPath(OpenTM2dialog.fileName), view, state_.Surface, state_.Buffer); });
  RenderView();
}

}  // namespace rastik
