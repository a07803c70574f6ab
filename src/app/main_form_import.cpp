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

// Save BMP, Export PNG and Export TM2: the view written in one format, kept
// for re-import on save.
void TMainForm::ExportView(FileDialog& dialog, const QString& extension, ExportFormat format) {
  SetDefaultPictureName(dialog, extension);
  if (!prompts_.Execute(dialog)) return;
  WriteExportFile(LocalPath(dialog.fileName), state_.Surface, state_.View.bpp, format, state_.SaveLimit);
  Exported(dialog.fileName);
  status_->ShowNote("Exported " + QFileInfo(dialog.fileName).fileName());
}

// Open BMP and Import PNG once the file is chosen: one step of the history,
// and a note of what changed.
void TMainForm::ImportChosenPicture(const FileDialog& dialog, const QString& command, PictureReader read) {
  const ViewState view = state_.View;
  std::size_t nearest = 0;
  const auto changed = RecordImport(command, PictureImportRanges(view), view, [&] {
    nearest = read(LocalPath(dialog.fileName), view, state_.Surface, state_.Buffer);
  });
  RenderView();
  status_->ShowNote(ImportNote(QFileInfo(dialog.fileName).fileName(), changed, nearest));
}

void TMainForm::SaveBmpButtonClick() { ExportView(SaveBmpDialog, ".bmp", ExportFormat::kBmp); }

void TMainForm::OpenBmpButtonClick() {
  SetDefaultPictureName(OpenBmpDialog, ".bmp");
  if (prompts_.Execute(OpenBmpDialog)) ImportChosenBmp();
}

void TMainForm::ImportChosenBmp() { ImportChosenPicture(OpenBmpDialog, "Open BMP", ImportBmpFile); }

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
void TMainForm::ExportPng() { ExportView(ExportPngDialog, ".png", ExportFormat::kPng); }

void TMainForm::ImportPng() {
  SetDefaultPictureName(ImportPngDialog, ".png");
  if (prompts_.Execute(ImportPngDialog)) ImportChosenPng();
}

void TMainForm::ImportChosenPng() { ImportChosenPicture(ImportPngDialog, "Import PNG", ImportPngFile); }

void TMainForm::ExportTm2() { ExportView(ExportTm2Dialog, ".tm2", ExportFormat::kTim2); }

}  // namespace rastik
