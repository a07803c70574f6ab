#include "app/edit_history.h"

namespace rastik {
namespace {

int g_nextArchiveStep = 1;

}  // namespace

ArchiveStep::ArchiveStep(const QString& text, ArchiveChange change, State before, State after, Apply apply)
    : HistoryStep(text),
      change_(std::move(change)),
      before_(before),
      after_(after),
      apply_(std::move(apply)),
      id_(g_nextArchiveStep++) {}

void ArchiveStep::undo() {
  if (Kept()) apply_(change_, true, before_);
}

void ArchiveStep::redo() {
  // QUndoStack::push runs redo; the import has run already.
  if (done_) {
    done_ = false;
    return;
  }
  if (Kept()) apply_(change_, false, after_);
}

void ArchiveStep::LetGo() {
  change_ = ArchiveChange();
  setObsolete(true);
}

ListStep::ListStep(const QString& text, List before, List after, Apply apply)
    : HistoryStep(text), before_(std::move(before)), after_(std::move(after)), apply_(std::move(apply)) {}

void ListStep::undo() {
  if (Kept()) apply_(before_);
}

void ListStep::redo() {
  if (done_) {
    done_ = false;
    return;
  }
  if (Kept()) apply_(after_);
}

std::size_t ListStep::Cost() const {
  std::size_t bytes = sizeof(*this);
  for (const List* list : {&before_, &after_})
    for (const TBookmarkNode& b : list->bookmarks) bytes += sizeof(b) + b.Name.size();
  return bytes;
}

void ListStep::LetGo() {
  before_ = after_ = List();
  setObsolete(true);
}

EditHistory::EditHistory(QObject* parent) : QObject(parent) {
  connect(&stack_, &QUndoStack::indexChanged, this, &EditHistory::Changed);
}

void EditHistory::Push(HistoryStep* step) {
  stack_.push(step);
  KeepWithinBudget();
  emit Changed();
}

// A step that let go of its bytes is never undone: the history ends there.
bool EditHistory::CanUndo() const {
  if (!stack_.canUndo()) return false;
  const auto* step = static_cast<const HistoryStep*>(stack_.command(stack_.index() - 1));
  return step->Kept();
}

void EditHistory::Undo() {
  if (CanUndo()) stack_.undo();
}

void EditHistory::Redo() {
  if (CanRedo()) stack_.redo();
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

int EditHistory::ArchiveState() const {
  for (int i = stack_.index() - 1; i >= 0; --i)
    if (const auto* step = dynamic_cast<const ArchiveStep*>(stack_.command(i))) return step->Id();
  return 0;
}

std::size_t EditHistory::Cost() const {
  std::size_t bytes = 0;
  for (int i = 0; i < stack_.count(); ++i) bytes += static_cast<const HistoryStep*>(stack_.command(i))->Cost();
  return bytes;
}

int EditHistory::KeptCount() const {
  int kept = 0;
  for (int i = 0; i < stack_.count(); ++i) kept += static_cast<const HistoryStep*>(stack_.command(i))->Kept();
  return kept;
}

// The oldest steps let go first; the newest is always kept.
void EditHistory::KeepWithinBudget() {
  std::size_t total = Cost();
  for (int i = 0; i + 1 < stack_.count() && total > kBudget; ++i) {
    auto* step = const_cast<HistoryStep*>(static_cast<const HistoryStep*>(stack_.command(i)));
    if (!step->Kept()) continue;
    total -= step->Cost();
    step->LetGo();
    total += step->Cost();
  }
}

}  // namespace rastik

