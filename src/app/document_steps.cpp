/*
 * These undo steps hold both sides of a change already made, so that either can be put back or
 * turned into a journal record. The history calls redo once when a step is pushed, and that first
 * call is swallowed through done_. Later calls hand the wanted side to the StepTarget, or for a
 * discarded journal write or remove its file. Errors caught on the way are stored in outcome_,
 * which the history collects after the call. LetGo frees the bulk of a step and marks it obsolete,
 * after which undo and redo do nothing.
 */
#include "app/document_steps.h"

#include <filesystem>

#include "common/file_io.h"
#include "history/journal_file.h"

namespace rastik {
namespace {

// Starts at 1 because an archive state of 0 means that no import is in force. Numbers are not
// reused, so an import made after an undo differs from the one it replaces.
int g_nextArchiveStep = 1;

}  // namespace

JournalShown JournalFormOf(const ShownState& shown) {
  return {shown.view, shown.palette, shown.paletteSource.toStdString()};
}

ShownState ShownOf(const JournalShown& shown) {
  return {shown.view, shown.palette, QString::fromStdString(shown.paletteSource)};
}

// The palettes are compared through the members, since the parameters have been moved from by
// then. This needs before_ and after_ to be declared ahead of paletteChanged_.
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
  // Clears what an earlier call left. movedView is passed by reference, so it keeps its value even
  // if the document throws after setting it.
  outcome_ = {};
  try {
    document_.PutBack(change_, undo, undo ? before_ : after_, paletteChanged_, outcome_.movedView);
  } catch (...) {
    outcome_.error = std::current_exception();
  }
}

// A step that let go of its bytes changes nothing any more.
std::vector<std::uint8_t> ArchiveStep::JournalRecord(bool inverse, bool) const {
  if (!Kept()) return {};
  return EncodeArchiveStep(text().toStdString(), change_, JournalFormOf(before_), JournalFormOf(after_), inverse);
}

void ArchiveStep::LetGo() {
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

// An estimate for the budget: the step itself, plus each bookmark's node and the length of its
// name, over both lists.
std::size_t ListStep::Cost() const {
  std::size_t bytes = sizeof(*this);
  for (const ListState* list : {&before_, &after_})
    for (const TBookmarkNode& b : list->bookmarks) bytes += sizeof(b) + b.Name.size();
  return bytes;
}

// An inverse record swaps the two ends, so it reads as a forward edit from after_ to before_. Both
// lists go to the encoder in either form.
std::vector<std::uint8_t> ListStep::JournalRecord(bool inverse, bool listKnown) const {
  if (!Kept()) return {};
  const ListState& from = inverse ? after_ : before_;
  const ListState& to = inverse ? before_ : after_;
  return listKnown ? EncodeListChange(text().toStdString(), from, to) : EncodeListStep(text().toStdString(), from, to);
}

void ListStep::LetGo() {
  before_ = after_ = ListState();
  setObsolete(true);
}

DiscardStep::DiscardStep(const QString& text, std::string path, std::vector<std::uint8_t> bytes,
                         std::int64_t modifiedMs)
    : HistoryStep(text), path_(std::move(path)), bytes_(std::move(bytes)), modifiedMs_(modifiedMs) {}

void DiscardStep::undo() {
  if (!Kept()) return;
  outcome_ = {};
  try {
    // The bytes go first, because writing the file would replace a time set earlier.
    WriteWholeFile(path_, bytes_);
    // The journal is told by when its work was done, not by this undo.
    SetFileModifiedMs(path_, modifiedMs_);
  } catch (...) {
    outcome_.error = std::current_exception();
  }
}

void DiscardStep::redo() {
  // The exchange stands first so that the initial call clears done_ whether or not the step is
  // kept.
  if (std::exchange(done_, false) || !Kept()) return;
  std::error_code ec;
  std::filesystem::remove(path_, ec);
}

void DiscardStep::LetGo() {
  bytes_ = {};
  setObsolete(true);
}

}  // namespace rastik
