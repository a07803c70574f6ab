// Picture export and import: Save BMP, Open BMP, Open TM2 and the Image
// menu's PNG and TIM2 commands.
#include <QFileInfo>

#include "app/local_path.h"
#include "app/main_form.h"
#include "app/prompts.h"
#include "app/status_area.h"
#include "bookmarks/bookmark_names.h"
#include "common/hex_unit.h"
#include "import/tim2_import.h"
#include "pictures/export_format.h"
#include "pictures/picture_file_import.h"

namespace rastik {
namespace {

QString ChangeNote(const QString& file, const ArchiveChange::Difference& changed) {
  if (changed.bytes == 0) return QString("Imported %1: no byte changed").arg(file);
  auto hex = [](std::int64_t offset) { return QString::fromStdString(FormatHexOffset(std::int32_t(offset))); };
  const QString range =
      changed.first == changed.last ? hex(changed.first) : QString("%1 to %2").arg(hex(changed.first), hex(changed.last));
  return QString("Imported %1: %2 %3 changed (%4)")
      .arg(file)
      .arg(changed.bytes)
      .arg(changed.bytes == 1 ? "byte" : "bytes", range);
}

// "Imported tower.bmp: 800 bytes changed (h9542 to hA3BD)", and how many
// of the picture's colours took the nearest entry when any did.
QString ImportNote(const QString& file, const ArchiveChange::Difference& changed, std::size_t nearestColours = 0) {
  QString note = ChangeNote(file, changed);
  if (nearestColours == 1) note += "; 1 colour was not in the palette and took the nearest entry";
  if (nearestColours > 1)
    note += QString("; %1 colours were not in the palette and took the nearest entry").arg(nearestColours);
  return note;
}

}  // namespace

// Both picture dialogs offer the selected bookmark's name; otherwise they keep
// the name they last held. The name is a plain file name, never a folder,
// and the one an export of the whole list gives that bookmark's picture.
void TMainForm::SetDefaultPictureName(FileDialog& dialog, const QString& extension) {
  const TBookmarkNode* bookmark = Bookmarks().Bookmark(Bookmarks().Selected());
  if (!bookmark) return;
  dialog.fileName = QString::fromStdString(SafeFileStem(bookmark->Name)) + extension;
}

// Save BMP, Export PNG and Export TM2: the view written in one format, kept
// for re-import on save.
void TMainForm::ExportView(FileDialog& dialog, const QString& extension, ExportFormat format) {
  SetDefaultPictureName(dialog, extension);
  if (!prompts_.Execute(dialog)) return;
  WriteExportFile(LocalPath(dialog.fileName), state_.Surface, state_.View.bpp, format, state_.SaveLimit);
  document_.Exported(dialog.fileName);
  status_->ShowNote("Exported " + QFileInfo(dialog.fileName).fileName());
}

// Open BMP and Import PNG once the file is chosen: one step of the history,
// and a note of what changed.
void TMainForm::ImportChosenPicture(const FileDialog& dialog, const QString& command, PictureReader read) {
  const ViewState view = state_.View;
  std::size_t nearest = 0;
  const auto changed = document_.Import(command, view, [&] {
    nearest = read(LocalPath(dialog.fileName), view, state_.Surface, state_.Buffer);
  });
  RenderView();
  status_->ShowNote(ImportNote(QFileInfo(dialog.fileName).fileName(), changed, nearest));
}

void TMainForm::SaveBmpButtonClick() { ExportView(dialogs_.SaveBmpDialog, ".bmp", ExportFormat::kBmp); }

void TMainForm::OpenBmpButtonClick() {
  SetDefaultPictureName(dialogs_.OpenBmpDialog, ".bmp");
  if (prompts_.Execute(dialogs_.OpenBmpDialog)) ImportChosenBmp();
}

void TMainForm::ImportChosenBmp() { ImportChosenPicture(dialogs_.OpenBmpDialog, "Open BMP", ImportBmpFile); }

void TMainForm::OpenTM2ActionExecute() {
  if (prompts_.Execute(dialogs_.OpenTM2dialog)) ImportChosenTim2();
}

void TMainForm::ImportChosenTim2() {
  const ViewState view = state_.View;
  const QString& path = dialogs_.OpenTM2dialog.fileName;
  const QString file = QFileInfo(path).fileName();
  bool paletteReplaced = false;
  const auto changed = document_.Import("Open TM2", view, [&] {
    const Tim2ImportResult result = ImportTim2File(LocalPath(path), view, state_.Surface, state_.Buffer);
    paletteReplaced = result.palettePosition.has_value();
    if (paletteReplaced) document_.SetPaletteSource("palette from " + file);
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
void TMainForm::ExportPng() { ExportView(dialogs_.ExportPngDialog, ".png", ExportFormat::kPng); }

void TMainForm::ImportPng() {
  SetDefaultPictureName(dialogs_.ImportPngDialog, ".png");
  if (prompts_.Execute(dialogs_.ImportPngDialog)) ImportChosenPng();
}

void TMainForm::ImportChosenPng() { ImportChosenPicture(dialogs_.ImportPngDialog, "Import PNG", ImportPngFile); }

void TMainForm::ExportTm2() { ExportView(dialogs_.ExportTm2Dialog, ".tm2", ExportFormat::kTim2); }

}  // namespace rastik
