// Unsaved work that a closed window, another archive or a crash left in a
// recovery journal: what the status note says of it, and the History
// menu's commands that restore or discard it.
#include <QDateTime>
#include <QFileInfo>

#include "app/main_form.h"
#include "app/status_area.h"
#include "common/error.h"

namespace rastik {
namespace {

QString ArchiveName(const JournalEntry& kept) {
  const std::string& path = kept.header.archive.path;
  return path.empty() ? QString("a new archive") : QFileInfo(QString::fromStdString(path)).fileName();
}

// "22:10" today, "30 Dec 22:10" this year, "31 Dec 2025 22:10" before.
QString ShortWhen(std::int64_t ms) {
  const QDateTime when = QDateTime::fromMSecsSinceEpoch(ms);
  const QDate today = QDate::currentDate();
  if (when.date() == today) return when.toString("hh:mm");
  return when.toString(when.date().year() == today.year() ? "d MMM hh:mm" : "d MMM yyyy hh:mm");
}

}  // namespace

std::optional<JournalEntry> TMainForm::OfferedWork() const {
  // Before an archive is opened, the newest work of any; after, its own.
  std::vector<JournalEntry> kept = document_.KeptWork(document_.OnDisk().path);
  if (kept.empty()) return std::nullopt;
  return kept.front();
}

QString TMainForm::KeptWorkNote() const {
  const std::optional<JournalEntry> kept = OfferedWork();
  if (!kept) return {};
  // The key first: a narrow status bar still shows how to get it back.
  return QString("Ctrl+Alt+R restores the unsaved work of %1 on %2 (History > Restore unsaved work)")
      .arg(ShortWhen(kept->modifiedMs), ArchiveName(*kept));
}

void TMainForm::OfferKeptWork() {
  UpdateHistoryActions();
  if (const QString note = KeptWorkNote(); !note.isEmpty()) status_->ShowNote(note);
}

void TMainForm::RestoreUnsavedWork() {
  const std::optional<JournalEntry> kept = OfferedWork();
  if (!kept) throw Refusal("No unsaved work is kept.");
  const int steps = document_.RestoreKeptWork(kept->path);
  const QString path = QString::fromStdString(kept->header.archive.path);
  dialogs_.OpenDialog.fileName = path;
  status_->SetArchive(path.isEmpty() ? QString() : QFileInfo(path).fileName());
  status_->SetOffset(state_.View.offset);
  ShowViewInfo(state_.View.width, state_.View.height, state_.View.bpp);
  ShowSurface();
  UpdateHistoryActions();
  status_->ShowNote(QString("Restored %1 %2 of unsaved work on %3, of %4")
                        .arg(steps)
                        .arg(steps == 1 ? "step" : "steps")
                        .arg(ArchiveName(*kept), ShortWhen(kept->modifiedMs)));
}

void TMainForm::DiscardUnsavedWork() {
  const std::optional<JournalEntry> kept = OfferedWork();
  if (!kept) throw Refusal("No unsaved work is kept.");
  document_.DiscardKeptWork(kept->path);
  status_->ShowNote(QString("Discarded the unsaved work of %1 on %2; Undo brings it back")
                        .arg(WhenKept(kept->modifiedMs), ArchiveName(*kept)));
}

}  // namespace rastik
