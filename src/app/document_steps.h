#pragma once

#include <QString>
#include <vector>

#include "app/edit_history.h"
#include "bookmarks/bookmark_node.h"
#include "history/archive_change.h"
#include "history/journal_records.h"
#include "texture/colour_table.h"
#include "texture/view_state.h"

namespace rastik {

// The view and palette an import went into, as undo and redo show them.
struct ShownState {
  ViewState view;
  Palette palette{};
  QString paletteSource;
};

// The bookmark list as a step keeps it: the bookmarks and the selected row,
// as the recovery journal keeps it too.
using ListState = JournalList;

// The shown state in the journal's form, and back.
JournalShown JournalFormOf(const ShownState& shown);
ShownState ShownOf(const JournalShown& shown);

// What the steps put themselves back into: the archive document.
class StepTarget {
 public:
  // The archive as it was before the change (undo) or after it, shown in
  // the view the change went into; movedView says when the view was set.
  virtual void PutBack(const ArchiveChange& change, bool undo, const ShownState& shown, bool paletteChanged,
                       bool& movedView) = 0;
  virtual void PutBack(const ListState& list) = 0;

 protected:
  ~StepTarget() = default;
};

// An import: the archive bytes it wrote, the palette of Surface before and
// after (a TIM2 import may change it), and the view it went into. Undo and
// redo put it back into the document.
class ArchiveStep : public HistoryStep {
 public:
  ArchiveStep(const QString& text, ArchiveChange change, ShownState before, ShownState after,
              StepTarget& document);

  void undo() override;
  void redo() override;
  std::size_t Cost() const override { return sizeof(*this) + change_.Cost(); }
  void LetGo() override;
  int ArchiveState() const override { return id_; }
  bool Journaled() const override { return Kept(); }
  std::vector<std::uint8_t> JournalRecord(bool inverse, bool listKnown) const override;

 private:
  void PutBack(bool undo);

  ArchiveChange change_;
  ShownState before_, after_;
  bool paletteChanged_;
  StepTarget& document_;
  bool done_ = true;  // pushed after the import ran
  int id_;
};

// An edit of the bookmark list: the list before and after.
class ListStep : public HistoryStep {
 public:
  ListStep(const QString& text, ListState before, ListState after, StepTarget& document);

  void undo() override;
  void redo() override;
  std::size_t Cost() const override;
  void LetGo() override;
  bool Journaled() const override { return Kept(); }
  std::vector<std::uint8_t> JournalRecord(bool inverse, bool listKnown) const override;
  bool JournalHoldsList() const override { return true; }

 private:
  void PutBack(const ListState& list);

  ListState before_, after_;
  StepTarget& document_;
  bool done_ = true;
};

// Discarding the unsaved work of a journal: the file goes, and undo puts
// it back as it was, time and all, to be restored after all.
class DiscardStep : public HistoryStep {
 public:
  DiscardStep(const QString& text, std::string path, std::vector<std::uint8_t> bytes, std::int64_t modifiedMs);

  void undo() override;
  void redo() override;
  std::size_t Cost() const override { return sizeof(*this) + bytes_.size(); }
  void LetGo() override;

 private:
  std::string path_;
  std::vector<std::uint8_t> bytes_;
  std::int64_t modifiedMs_;
  bool done_ = true;
};

}  // namespace rastik
