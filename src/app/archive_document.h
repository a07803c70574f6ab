#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "app/app_state.h"
#include "app/bookmark_list_model.h"
#include "app/document_steps.h"
#include "app/edit_history.h"
#include "app/reimport_watcher.h"
#include "history/archive_change.h"

namespace rastik {

// The archive the window shows and everything that belongs to it: the view
// state with Surface and the bytes (AppState), the bookmark list, the undo
// history, where the palette came from, and the export that re-import on
// save watches. It has no widgets: commands call it, and it tells whoever
// shows it what changed.
class ArchiveDocument : public QObject, public StepTarget {
  Q_OBJECT

 public:
  explicit ArchiveDocument(AppState& state, QObject* parent = nullptr);
  ~ArchiveDocument() override;

  AppState& State() { return state_; }
  const AppState& State() const { return state_; }
  BookmarkListModel& Bookmarks() { return bookmarks_; }
  const BookmarkListModel& Bookmarks() const { return bookmarks_; }
  EditHistory& History() { return history_; }
  ReimportWatcher& Reimport() { return reimport_; }

  // Which archive is open: a new number each time another one replaces it.
  std::uint64_t ArchiveId() const { return archiveId_; }
  // The archive's bytes as they are now, for a search on another thread.
  TextureBuffer::Snapshot Snapshot() const { return state_.Buffer.Share(); }

  // Open TXD's work: the file becomes the archive, with no history and no
  // export to re-import. A file that cannot be read changes nothing.
  void OpenArchive(const std::string& path);
  // Save TXD's work: the archive as it is now is the one on disk.
  void SaveArchive(const std::string& path);
  bool Unsaved() const { return history_.ArchiveUnsaved(); }

  // Moves the view and sizes Surface to it, installing `palette` when one is
  // given; Decode then reads the texture there.
  void FitView(const ViewState& view, const Palette* palette);
  void Decode();
  // Colours only: Surface takes the palette, the pixels stay.
  void SetPalette(const Palette& palette, const QString& source);
  const QString& PaletteSource() const { return paletteSource_; }
  void SetPaletteSource(const QString& source);

  // Runs an import into `view`, which writes the archive and may change
  // Surface's palette, and keeps what it did as one step of the history,
  // unless it changed nothing. Returns what changed in the archive.
  // When the view is the first level of a dictionary texture with more
  // levels and RebuildsLevels is on, the levels past it are made again from
  // it in the same step.
  ArchiveChange::Difference Import(const QString& text, const ViewState& view, const std::function<void()>& import);
  bool RebuildsLevels() const { return rebuildLevels_; }
  void SetRebuildsLevels(bool on) { rebuildLevels_ = on; }
  StepOutcome Undo() { return history_.Undo(); }
  StepOutcome Redo() { return history_.Redo(); }

  // A command is editing the bookmark list: its selections on the way are
  // not the user's, and its edit is one step when it ends.
  void BeginListEdit() { ++listEdits_; }
  void EndListEdit(const QString& text);
  // Keeps an edit of the bookmark list as one step, if the list changed.
  void RecordListChange(const QString& text);

  // Remembers a file just written from the view, for re-import on save.
  void Exported(const QString& path);

  // What the steps of the history do to the document.
  void PutBack(const ArchiveChange& change, bool undo, const ShownState& shown, bool paletteChanged,
               bool& movedView) override;
  void PutBack(const ListState& list) override;

  // Another archive replaced the open one.
  Q_SIGNAL void ArchiveReplaced();
  // An import, undo or redo changed the archive's bytes.
  Q_SIGNAL void BytesChanged();
  Q_SIGNAL void UnsavedChanged(bool unsaved);
  Q_SIGNAL void PaletteSourceChanged(const QString& source);
  // Undo or redo put a bookmark list back.
  Q_SIGNAL void ListRestored();
  // A watched export came back into the archive; Surface was decoded again
  // when the view shows its place.
  Q_SIGNAL void Reimported(const PictureExport& picture, bool shown);
  // A watched export still could not be read after the last try.
  Q_SIGNAL void ReimportGaveUp(const PictureExport& picture, const QString& error);

 private:
  ListState CurrentList() const;
  // Brings a changed export back into the place it came from; the error
  // when the file's bytes are not a whole picture (yet).
  std::optional<std::string> ReimportChanged(const PictureExport& picture, std::span<const std::uint8_t> file);

  AppState& state_;
  BookmarkListModel bookmarks_;
  EditHistory history_;
  ReimportWatcher reimport_;
  QString paletteSource_ = "grey";
  ListState listSnapshot_;  // the list as the history last saw it
  int listEdits_ = 0;       // > 0 while a command edits the list
  std::uint64_t archiveId_ = 1;
  bool rebuildLevels_ = true;
};

}  // namespace rastik
