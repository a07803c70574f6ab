// Re-import on save: an exported picture comes back into the place it was
// exported from each time a paint program saves it.
#include <QFileInfo>
#include <QLabel>

#include "app/local_path.h"
#include "app/main_form.h"
#include "app/status_area.h"
#include "common/hex_unit.h"
#include "history/import_ranges.h"
#include "import/tim2_import.h"
#include "pictures/picture_file_import.h"
#include "texture/view_surface.h"

namespace rastik {
namespace {

QString Place(const ViewState& v) {
  return QString("%1, %2 x %3, %4 bpp")
      .arg(QString::fromStdString(FormatHexOffset(v.offset)))
      .arg(v.width)
      .arg(v.height)
      .arg(v.bpp);
}

}  // namespace

void TMainForm::ConnectReimport() {
  reimport_.OnChanged = [this](const PictureExport& picture) { return ReimportChanged(picture); };
  reimport_.OnGaveUp = [this](const PictureExport& picture) {
    ShowStatus(QString("Could not re-import %1: %2")
                   .arg(QFileInfo(picture.path).fileName(), reimportError_));
  };
}

QString TMainForm::StatusText() const { return status_->Note(); }
void TMainForm::ShowStatus(const QString& text) { status_->ShowNote(text); }

void TMainForm::Exported(const QString& path) {
  reimport_.Exported({path, state_.View, state_.Surface.ColourTable()});
}

bool TMainForm::ReimportChanged(const PictureExport& picture) {
  try {
    // The picture is matched to the palette it was exported with, at the
    // size it was exported at, whatever the view shows now.
    TDIB surface = SurfaceForView(picture.view, picture.palette);
    const std::string path = LocalPath(picture.path);
    const bool shown = state_.View == picture.view;
    // The kind comes from the file's bytes; the palette range is only
    // written by a TIM2 file, and kept unchanged for the others.
    const std::vector<ArchiveRange> ranges = Tim2ImportRanges(state_.Buffer, picture.palette, picture.view);
    RecordImport("Re-import " + QFileInfo(picture.path).fileName(), ranges, picture.view, [&] {
      ImportPictureFile(path, picture.view, surface, state_.Buffer);
      // A TIM2 file brings its palette; the view shows it when it shows that place.
      if (shown && surface.ColourTable() != picture.palette && state_.Surface.ColourTable() == picture.palette) {
        state_.Surface.ColourTable() = surface.ColourTable();
        state_.Surface.ApplyPalette();
      }
    });
    if (shown) RenderView();
    ShowStatus(QString("Re-imported %1 at %2").arg(QFileInfo(picture.path).fileName(), Place(picture.view)));
    UpdateActions();
    return true;
  } catch (const std::exception& e) {
    reimportError_ = QString::fromStdString(e.what());
    return false;
  }
}

}  // namespace rastik
