// What the window shows of the document as it changes, and re-import on
// save, which the document runs when an exported file changes.
#include <QFileInfo>

#include "app/finder_window.h"
#include "app/main_form.h"
#include "app/status_area.h"
#include "common/hex_unit.h"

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

void TMainForm::ConnectDocument() {
  connect(&document_.History(), &EditHistory::Changed, this, &TMainForm::UpdateHistoryActions);
  connect(&document_, &ArchiveDocument::PaletteSourceChanged, status_, &StatusArea::SetPaletteSource);
  // clickedNode_ is taken afresh from the list's selection, so it does not keep the node it held
  // before the list was put back.
  connect(&document_, &ArchiveDocument::ListRestored, this, [this] { clickedNode_ = Bookmarks().Selected(); });
  connect(&document_, &ArchiveDocument::Reimported, this, &TMainForm::ShowReimported);
  connect(&document_, &ArchiveDocument::JournalFailed, this, [this](const QString& error) {
    // While running_ is set the error waits in journalTrouble_, which holds one text, so a later
    // failure replaces an earlier one.
    if (running_)
      journalTrouble_ = error;
    else
      ShowJournalTrouble(error);
  });
  connect(&document_, &ArchiveDocument::ReimportGaveUp, this, [this](const PictureExport& picture, const QString& error) {
    ShowStatus(QString("Could not re-import %1: %2").arg(QFileInfo(picture.path).fileName(), error));
  });
}

void TMainForm::ShowReimported(const PictureExport& picture, bool shown) {
  // The lambda holds both parameters by reference, so Run must call it before returning. With
  // shown false the picture is not redrawn, and the note gives the place of the exported view, not
  // the current one.
  Run([&] {
    if (shown) ShowSurface();
    ShowStatus(QString("Re-imported %1 at %2").arg(QFileInfo(picture.path).fileName(), Place(picture.view)));
  });
}

void TMainForm::ShowJournalTrouble(const QString& error) {
  // Read before ShowStatus replaces it: "Saved a.txd (12 bytes)" becomes "Saved a.txd (12 bytes);
  // unsaved work is no longer kept: " and the error.
  const QString note = status_->Note();
  ShowStatus((note.isEmpty() ? "Unsaved work is no longer kept: " : note + "; unsaved work is no longer kept: ") +
             error);
}

void TMainForm::SetReimport(bool on) { document_.Reimport().SetEnabled(on); }

}  // namespace rastik
