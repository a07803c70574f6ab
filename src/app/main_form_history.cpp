// Undo and redo of every change to the archive and the bookmark list.
#include <QMenuBar>

#include "app/main_form.h"
#include "app/status_area.h"
#include "common/error.h"
#include "common/hex_unit.h"

namespace rastik {

// Keeps one history for archive and list. RecordImport and RecordListChange push steps that hold
// the state before and after, and a step calls back into ApplyArchiveStep or ApplyListStep to put
// a state in place. listSnapshot_ is the list as last recorded, against which the next change is
// measured. A failure while an archive step is applied is kept in historyError_ and thrown by the
// menu handler once the history has moved.
void TMainForm::CreateHistoryMenu() {
  UndoAction = new QAction("&Undo", this);
  UndoAction->setObjectName("UndoAction");
  UndoAction->setShortcut(QKeySequence("Ctrl+Z"));
  RedoAction = new QAction("&Redo", this);
  RedoAction->setObjectName("RedoAction");
  RedoAction->setShortcuts({QKeySequence("Ctrl+Shift+Z"), QKeySequence("Ctrl+Y")});
  connect(UndoAction, &QAction::triggered, this, [this] {
    Run([this] {
      // Cleared first, or an error left by an earlier step would be reported for this one.
      historyError_.clear();
      // Read before the step is taken back; afterwards UndoText would no longer name it.
      const QString what = history_.UndoText();
      history_.Undo();
      status_->ShowNote("Undone: " + what);
      if (!historyError_.isEmpty()) throw Error(historyError_.toStdString());
    });
  });
  connect(RedoAction, &QAction::triggered, this, [this] {
    Run([this] {
      historyError_.clear();
      // Read early for the same reason as the undo text.
      const QString what = history_.RedoText();
      history_.Redo();
      status_->ShowNote("Redone: " + what);
      if (!historyError_.isEmpty()) throw Error(historyError_.toStdString());
    });
  });
  addAction(UndoAction);
  addAction(RedoAction);
  QMenu* menu = menuBar()->addMenu("&History");
  menu->setObjectName("HistoryMenu");
  menu->addAction(UndoAction);
  menu->addAction(RedoAction);
  connect(&history_, &EditHistory::Changed, this, &TMainForm::UpdateHistoryActions);
  // A rename in place is an edit of its own; a selection the user makes is
  // kept for the next step, so that undo selects what was selected.
  connect(&bookmarks_, &QAbstractItemModel::dataChanged, this, [this] { RecordListChange("Rename bookmark"); });
  // The selection is taken over only while the list still equals the snapshot and no edit is under
  // way. In the middle of an edit the snapshot must keep the selection from before it.
  connect(&bookmarks_, &BookmarkListModel::StateChanged, this, [this] {
    if (listEdits_ == 0 && bookmarks_.Bookmarks() == listSnapshot_.bookmarks)
      listSnapshot_.selected = CurrentList().selected;
  });
  // Sets the starting state, since no Changed signal has arrived yet through the connection above.
  UpdateHistoryActions();
}

void TMainForm::UpdateHistoryActions() {
  UndoAction->setEnabled(history_.CanUndo());
  RedoAction->setEnabled(history_.CanRedo());
  status_->SetUnsaved(history_.ArchiveUnsaved());
}

ArchiveChange::Difference TMainForm::RecordImport(const QString& text, const std::vector<ArchiveRange>& ranges,
                                                  const ViewState& view, const std::function<void()>& import) {
  // The old bytes must be captured before import() overwrites them; only the given ranges are
  // covered.
  ArchiveChange change = ArchiveChange::Before(state_.Buffer, ranges);
  const Palette before = state_.Surface.ColourTable();
  const QString sourceBefore = paletteSource_;
  import();  // an import that fails changes nothing
  change.After(state_.Buffer);
  const Palette after = state_.Surface.ColourTable();
  // An import that alters neither bytes nor colours leaves no step to undo.
  if (change.Empty() && before == after) return {};
  // Worked out before the push, which moves the change into the step.
  const ArchiveChange::Difference changed = change.Changed();
  const bool paletteChanged = before != after;
  // Both states carry the same view, so undo and redo alike return to where the import took place.
  // The paletteChanged flag goes along so that a step which altered only pixels leaves the current
  // palette alone.
  history_.Push(new ArchiveStep(
      text, std::move(change), {view, before, sourceBefore}, {view, after, paletteSource_},
      [this, paletteChanged](const ArchiveChange& c, bool undo, const ArchiveStep::State& state) {
        ApplyArchiveStep(c, undo, state, paletteChanged);
      }));
  return changed;
}

QString TMainForm::ImportNote(const QString& file, const ArchiveChange::Difference& changed,
                              std::size_t nearestColours) {
  QString note = ChangeNote(file, changed);
  if (nearestColours == 1) note += "; 1 colour was not in the palette and took the nearest entry";
  if (nearestColours > 1)
    note += QString("; %1 colours were not in the palette and took the nearest entry").arg(nearestColours);
  return note;
}

QString TMainForm::ChangeNote(const QString& file, const ArchiveChange::Difference& changed) {
  if (changed.bytes == 0) return QString("Imported %1: no byte changed").arg(file);
  // The range runs from the first to the last changed byte and can include unchanged ones: h9542
  // to hA3BD spans 3708 bytes even if only 800 of them differ.
  const QString range = changed.first == changed.last
                            ? QString::fromStdString(FormatHexOffset(std::int32_t(changed.first)))
                            : QString("%1 to %2").arg(QString::fromStdString(FormatHexOffset(std::int32_t(changed.first))),
                                                       QString::fromStdString(FormatHexOffset(std::int32_t(changed.last))));
  return QString("Imported %1: %2 %3 changed (%4)")
      .arg(file)
      .arg(changed.bytes)
      .arg(changed.bytes == 1 ? "byte" : "bytes", range);
}

// The archive first, so that a failure to show the view afterwards leaves
// the history and the archive in step; that failure is told after.
void TMainForm::ApplyArchiveStep(const ArchiveChange& change, bool undo, const ArchiveStep::State& state,
                                 bool paletteChanged) {
  try {
    undo ? change.Undo(state_.Buffer) : change.Redo(state_.Buffer);
    SetView(state.view, paletteChanged ? &state.palette : nullptr);
    if (paletteChanged) SetPaletteSource(state.paletteSource);
  } catch (const std::exception& e) {
    // The exception must not pass through the history's own undo or redo, so just its text is kept
    // for the handler to throw.
    historyError_ = QString::fromStdString(e.what());
  }
}

ListStep::List TMainForm::CurrentList() const {
  const QModelIndex selected = bookmarks_.Selected();
  // Row -1 stands for no selection.
  return {bookmarks_.Bookmarks(), selected.isValid() ? selected.row() : -1};
}

void TMainForm::RecordListChange(const QString& text) {
  ListStep::List now = CurrentList();
  // Same bookmarks mean that at most the selection moved: it is noted for the next step, and
  // nothing is pushed.
  if (now.bookmarks == listSnapshot_.bookmarks) {
    listSnapshot_.selected = now.selected;
    return;
  }
  ListStep::List before = std::move(listSnapshot_);
  // The old snapshot has just been moved out, so it is refilled at once, by copy, because now is
  // itself moved into the step below.
  listSnapshot_ = now;
  history_.Push(new ListStep(text, std::move(before), std::move(now),
                             [this](const ListStep::List& list) { ApplyListStep(list); }));
}

void TMainForm::ApplyListStep(const ListStep::List& list) {
  bookmarks_.Replace(list.bookmarks, list.selected);
  ClickedNode = bookmarks_.Selected();
  // Without this the next RecordListChange would compare with the list from before the undo and
  // record the undo itself as a new edit.
  listSnapshot_ = list;
}

}  // namespace rastik
