#pragma once

#include <QObject>
#include <QUndoCommand>
#include <QUndoStack>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "bookmarks/bookmark_node.h"
#include "history/archive_change.h"
#include "texture/colour_table.h"
#include "texture/view_state.h"

namespace rastik {

// One step of the history, with what it costs to keep. A step whose bytes
// were let go to keep the history within its budget can no longer be undone.
class HistoryStep : public QUndoCommand {
 public:
  using QUndoCommand::QUndoCommand;
  virtual std::size_t Cost() const = 0;
  virtual void LetGo() = 0;
  bool Kept() const { return !isObsolete(); }
};

// An import: the archive bytes it replaced, the palette of Surface before
// and after (a TIM2 import may change it), and the view it went into.
class ArchiveStep : public HistoryStep {
 public:
  struct State {
    ViewState view;
    Palette palette{};
    QString paletteSource;
  };
  // Undo and redo hand the archive change and the state to show to `apply`.
  using Apply = std::function<void(const ArchiveChange&, bool undo, const State&)>;
  ArchiveStep(const QString& text, ArchiveChange change, State before, State after, Apply apply);

  void undo() override;
  void redo() override;
  std::size_t Cost() const override { return sizeof(*this) + change_.Cost(); }
  void LetGo() override;
  int Id() const { return id_; }

 private:
  ArchiveChange change_;
  State before_, after_;
  Apply apply_;
  bool done_ = true;  // pushed after the import ran
  int id_;
};

// An edit of the bookmark list: the list and its selected row before and after.
class ListStep : public HistoryStep {
 public:
  struct List {
    std::vector<TBookmarkNode> bookmarks;
    int selected = -1;
  };
  using Apply = std::function<void(const List&)>;
  ListStep(const QString& text, List before, List after, Apply apply);

  void undo() override;
  void redo() override;
  std::size_t Cost() const override;
  void LetGo() override;

 private:
  List before_, after_;
  Apply apply_;
  bool done_ = true;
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
  void Undo();
  void Redo();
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
  int ArchiveState() const;  // the last archive step done, 0 for none
  void KeepWithinBudget();

  QUndoStack stack_;
  int saved_ = 0;
};

}  // namespace rastik
