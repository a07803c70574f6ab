// Picture export and import: Save BMP, Open BMP, Open TM2.
#include <QFileInfo>

#include "app/local_path.h"
#include "app/main_form.h"
#include "app/prompts.h"
#include "app/status_area.h"
#include "bookmarks/bookmark_names.h"
#include "history/import_ranges.h"
#include "import/tim2_import.h"
#include "pictures/export_format.h"
#include "pictures/picture_file_import.h"

namespace rastik {

// Both picture dialogs offer the selected bookmark's name; otherwise they keep
// the name they last held. The name is a plain file name, never a folder,
// and the one an export of the whole list gives that bookmark's picture.
void TMainForm::SetDefaultPictureName(FileDialog& dialog, const QString& extension) {
  const TBookmarkNode* bookmark = bookmarks_.Bookmark(bookmarks_.Selected());
  if (!bookmark) return;
  dialog.fileName = QString::fromStdString(SafeFileStem(bookmark->Name)) + extension;
}

void TMainForm::SaveBmpButtonClick() {
  SetDefaultPictureName(SaveBmpDialog, ".bmp");
  if (!prompts_.Execute(SaveBmpDialog)) return;
  WriteExportFile(LocalPath(SaveBmpDialog.fileName), state_.Surface, state_.View.bpp, ExportFormat::kBmp);
  Exported(SaveBmpDialog.fileName);
  status_->ShowNote("Exported " + QFileInfo(SaveBmpDialog.fileName).fileName());
}

void TMainForm::OpenBmpButtonClick() {
  SetDefaultPictureName(OpenBmpDialog, ".bmp");
  if (prompts_.Execute(OpenBmpDialog)) ImportChosenBmp();
}

void TMainForm::ImportChosenBmp() {
  const ViewState view = state_.View;
  std::size_t nearest = 0;
  const auto changed = RecordImport("Open BMP", PictureImportRanges(view), view, [&] {
    nearest = ImportBmpFile(LocalPath(OpenBmpDialog.fileName), view, state_.Surface, state_.Buffer);
  });
  RenderView();
  status_->ShowNote(ImportNote(QFileInfo(OpenBmpDialog.fileName).fileName(), changed, nearest));
}

void TMainForm::OpenTM2ActionExecute() {
  if (prompts_.Execute(OpenTM2dialog)) ImportChosenTim2();
}

void TMainForm::ImportChosenTim2() {
  const ViewState view = state_.View;
  const QString file = QFileInfo(OpenTM2dialog.fileName).fileName();
  bool paletteReplaced = false;
  const auto changed =
      RecordImport("Open TM2", Tim2ImportRanges(state_.Buffer, state_.Surface.ColourTable(), view), view, [&] {
        const Tim2ImportResult result =
            ImportTim2File(LocalPath(OpenTM2dialog.fileName), view, state_.Surface, state_.Buffer);
        paletteReplaced = result.palettePosition.has_value();
        if (paletteReplaced) SetPaletteSource("palette from " + file);
      });
  RenderView();
  // Only the pixels went in when the palette has no place of its own in the
  // archive: say so, or the game shows colours the user did not expect.
  if (paletteReplaced)
    status_->ShowNote(ImportNote(file, changed) + ", palette too");
  else if (view.bpp == 4 || view.bpp == 8)
    status_->ShowNote("Open TM2: pixels imported; the view's palette is not in the archive, so the palette was "
                      "left as it was");
  else
    status_->ShowNote("Open TM2: pixels imported; the view is neither 4 nor 8 bits deep, so the palette was left "
                      "as it was");
}

// Export PNG, Import PNG and Export TM2: the view as an indexed PNG of its
// depth or as a TIM2 picture, and a PNG put back as Open BMP puts a BMP.
void TMainForm::ExportPng() {
  SetDefaultPictureName(ExportPngDialog, ".png");
  if (!prompts_.Execute(ExportPngDialog)) return;
  WriteExportFile(LocalPath(ExportPngDialog.fileName), state_.Surface, state_.View.bpp, ExportFormat::kPng);
  Exported(ExportPngDialog.fileName);
  status_->ShowNote("Exported " + QFileInfo(ExportPngDialog.fileName).fileName());
}

void TMainForm::ImportPng() {
  SetDefaultPictureName(ImportPngDialog, ".png");
  if (prompts_.Execute(ImportPngDialog)) ImportChosenPng();
}

void TMainForm::ImportChosenPng() {
  const ViewState view = state_.View;
  std::size_t nearest = 0;
  const auto changed = RecordImport("Import PNG", PictureImportRanges(view), view, [&] {
    nearest = ImportPngFile(LocalPath(ImportPngDialog.fileName), view, state_.Surface, state_.Buffer);
  });
  RenderView();
  status_->ShowNote(ImportNote(QFileInfo(ImportPngDialog.fileName).fileName(), changed, nearest));
}

void TMainForm::ExportTm2() {
  SetDefaultPictureName(ExportTm2Dialog, ".tm2");
  if (!prompts_.Execute(ExportTm2Dialog)) return;
  WriteExportFile(LocalPath(ExportTm2Dialog.fileName), state_.Surface, state_.View.bpp, ExportFormat::kTim2);
  Exported(ExportTm2Dialog.fileName);
  status_->ShowNote("Exported " + QFileInfo(ExportTm2Dialog.fileName).fileName());
}

}  // namespace rastik
