/*
 * Steps that undo and redo imports and bookmark edits by handing the document the state before or
 * after the change. An exception from the document is kept in outcome_ instead of passing through
 * Qt's undo stack, and the history takes it out after the call.
 */
#include "app/document_steps.h"


namespace rastik {
namespace {

// Starts at 1, as 0 stands for an archive with no import step done.
int g_nextArchiveStep = 1;

}  // namespace

// The palettes are compared in the members, since the parameters have been moved from by then;
// before_ and after_ must stay declared ahead of paletteChanged_.
ArchiveStep::ArchiveStep(const QString& text, ArchiveChange change, ShownState before, ShownState after,
                         StepTarget& document)
    : HistoryStep(text),
      change_(std::move(change)),
      before_(std::move(before)),
      after_(std::move(after)),
      paletteChanged_(before_.palette != after_.palette),
      document_(document),
      id_(g_nextArchiveStep++) {}

void ArchiveStep::undo() {
  if (Kept()) PutBack(true);
}

void ArchiveStep::redo() {
  // QUndoStack::push runs redo; the import has run already.
  if (std::exchange(done_, false)) return;
  if (Kept()) PutBack(false);
}

// The archive first, so that a failure to show the view afterwards leaves
// the history and the archive in step; that failure is told after.
void ArchiveStep::PutBack(bool undo) {
  outcome_ = {};
  try {
    document_.PutBack(change_, undo, undo ? before_ : after_, paletteChanged_, outcome_.movedView);
  } catch (...) {
    outcome_.error = std::current_exception();
  }
}

void ArchiveStep::LetGo() {
  // Assigning an empty change releases the bytes, and the obsolete flag turns Kept() false, which
  // makes undo and redo do nothing.
  change_ = ArchiveChange();
  setObsolete(true);
}

ListStep::ListStep(const QString& text, ListState before, ListState after, StepTarget& document)
    : HistoryStep(text), before_(std::move(before)), after_(std::move(after)), document_(document) {}

void ListStep::undo() {
  if (Kept()) PutBack(before_);
}

void ListStep::redo() {
  if (std::exchange(done_, false)) return;
  if (Kept()) PutBack(after_);
}

void ListStep::PutBack(const ListState& list) {
  outcome_ = {};
  try {
    document_.PutBack(list);
  } catch (...) {
    outcome_.error = std::current_exception();
  }
}

std::size_t ListStep::Cost() const {
  std::size_t bytes = sizeof(*this);
  for (const ListState* list : {&before_, &after_})
    for (const TBookmarkNode& b : list->bookmarks) bytes += sizeof(b) + b.Name.size();
  return bytes;
}

void ListStep::LetGo() {
  before_ = after_ = ListState();
  setObsolete(true);
}

}  // namespace rastik
