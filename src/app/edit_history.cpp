/*
 * The history wraps a QUndoStack whose commands are all HistorySteps, and passes each step's
 * outcome back to the caller of Undo or Redo. Pushing a step also trims old ones to the budget,
 * and the unsaved mark comes from comparing archive state numbers.
 */
#include "app/edit_history.h"

namespace rastik {

HistoryStep::HistoryStep(const QString& text) : QUndoCommand(text) {
  static std::uint64_t next = 0;
  serial_ = ++next;
}

EditHistory::EditHistory(QObject* parent) : QObject(parent) {
  connect(&stack_, &QUndoStack::indexChanged, this, &EditHistory::Changed);
}

// The stack hands out const commands, yet steps must be changed to let go of bytes. The downcast
// holds because Push accepts nothing but a HistoryStep.
HistoryStep* EditHistory::Step(int index) const {
  return static_cast<HistoryStep*>(const_cast<QUndoCommand*>(stack_.command(index)));
}

// The stack takes ownership and drops any steps that could be redone. Its own signal comes before
// the trimming, so Changed is sent again afterwards.
void EditHistory::Push(HistoryStep* step) {
  stack_.push(step);
  KeepWithinBudget();
  emit Changed();
}

// A step that let go of its bytes is never undone: the history ends there.
bool EditHistory::CanUndo() const { return stack_.canUndo() && Step(stack_.index() - 1)->Kept(); }

StepOutcome EditHistory::Undo() {
  if (!CanUndo()) return {};
  // Fetched first, because undo moves the index.
  HistoryStep* step = Step(stack_.index() - 1);
  stack_.undo();
  return step->TakeOutcome();
}

StepOutcome EditHistory::Redo() {
  if (!CanRedo()) return {};
  HistoryStep* step = Step(stack_.index());
  stack_.redo();
  return step->TakeOutcome();
}

void EditHistory::Reset() {
  stack_.clear();
  saved_ = 0;
  emit Changed();
}

void EditHistory::MarkSaved() {
  saved_ = ArchiveState();
  emit Changed();
}

// List edits report 0 and are passed over: after import 3 and a list edit the state is still 3.
int EditHistory::ArchiveState() const {
  for (int i = stack_.index() - 1; i >= 0; --i)
    if (const int state = Step(i)->ArchiveState()) return state;
  return 0;
}

std::size_t EditHistory::Cost() const {
  std::size_t bytes = 0;
  for (int i = 0; i < stack_.count(); ++i) bytes += Step(i)->Cost();
  return bytes;
}

int EditHistory::KeptCount() const {
  int kept = 0;
  for (int i = 0; i < stack_.count(); ++i) kept += Step(i)->Kept();
  return kept;
}

// The oldest steps let go first; the newest is always kept.
void EditHistory::KeepWithinBudget() {
  std::size_t total = Cost();
  for (int i = 0; i + 1 < stack_.count() && total > kBudget; ++i) {
    HistoryStep* step = Step(i);
    if (!step->Kept()) continue;
    // A step that let go still costs something, so its remaining cost is added back.
    total -= step->Cost();
    step->LetGo();
    total += step->Cost();
  }
}

}  // namespace rastik
