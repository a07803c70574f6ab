#pragma once

#include <QObject>
#include <QUndoCommand>
#include <QUndoStack>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <utility>
#include <vector>

namespace rastik {

// What undoing or redoing a step did: whether it moved the view (an archive
// step sets the view it went into), and what went wrong on the way. A step
// that fails part of the way keeps the archive and the history in step.
struct StepOutcome {
  bool movedView = false;
  std::exception_ptr error;
};

// One step of the history, with what it costs to keep. A step whose bytes
// were let go to keep the history within its budget can no longer be undone.
class HistoryStep : public QUndoCommand {
 public:
  explicit HistoryStep(const QString& text);
  virtual std::size_t Cost() const = 0;
  virtual void LetGo() = 0;
  // The archive state the step leaves, for the unsaved mark; 0 when the
  // step does not touch the archive.
  virtual int ArchiveState() const { return 0; }
  bool Kept() const { return !isObsolete(); }
  // What the last undo or redo of this step did; taken once.
  StepOutcome TakeOutcome() { return std::exchange(outcome_, {}); }
  // A number no other step of this run has, by which the recovery journal
  // knows the step again.
  std::uint64_t Serial() const { return serial_; }
  // Whether the recovery journal keeps this step.
  virtual bool Journaled() const { return false; }
  // The journal record that does this step again (or, inverse, takes it
  // back) from where it started; empty for a step the journal leaves out.
  // Once the journal holds a whole bookmark list (listKnown), a list edit
  // is kept as what it changed in it.
  virtual std::vector<std::uint8_t> JournalRecord(bool inverse, bool listKnown) const {
    (void)inverse;
    (void)listKnown;
    return {};
  }
  // Whether the step's record tells the journal what the list is.
  virtual bool JournalHoldsList() const { return false; }

 protected:
  StepOutcome outcome_;

 private:
  std::uint64_t serial_;
};

// The undo history of the archive and the bookmark list, on Qt's undo stack.
// It keeps every step until they cost more than kBudget together; then the
// oldest let go of their bytes first. It also tells whether the archive
// differs from the file it was opened from or last saved to.
class EditHistory : public QObject {
  Q_OBJECT

 public:
  static constexpr std::size_t kBudget = std::size_t{256} << 20;

  explicit EditHistory(QObject* parent = nullptr);

  // Adds a step that has already been done.
  void Push(HistoryStep* step);
  bool CanUndo() const;
  bool CanRedo() const { return stack_.canRedo(); }
  // The steps Undo and Redo would act on next, or none.
  HistoryStep* UndoStep() const { return CanUndo() ? Step(stack_.index() - 1) : nullptr; }
  HistoryStep* RedoStep() const { return CanRedo() ? Step(stack_.index()) : nullptr; }
  StepOutcome Undo();
  StepOutcome Redo();
  QString UndoText() const { return stack_.undoText(); }
  QString RedoText() const { return stack_.redoText(); }
  // A new archive: no history, nothing unsaved.
  void Reset();
  // The archive as it is now is the one on disk.
  void MarkSaved();
  bool ArchiveUnsaved() const { return ArchiveState() != saved_; }
  std::size_t Cost() const;
  int Count() const { return stack_.count(); }
  int KeptCount() const;

  // The steps or the saved point changed: enabled states, the unsaved mark.
  Q_SIGNAL void Changed();

 private:
  HistoryStep* Step(int index) const;
  int ArchiveState() const;  // of the last archive step done, 0 for none
  void KeepWithinBudget();

  QUndoStack stack_;
  int saved_ = 0;
};

}  // namespace rastik
