#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/bookmark_list_model.h"
#include "app/document_steps.h"
#include "app/edit_history.h"
#include "app/reimport_watcher.h"
#include "history/archive_change.h"
#include "history/journal_file.h"
#include "history/journal_mirror.h"

namespace rastik {

// When a journal's work was kept, as notes and messages say it: "31 Dec 2026 21:40".
QString WhenKept(std::int64_t ms);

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
  // The bookmark list as it is now is the one on disk: it was saved, or
  // just opened.
  void MarkListSaved();

  // The recovery journal. While the archive or the bookmark list holds
  // work that is not on disk, each step is appended to a journal file in
  // `folder` before the next command runs; saving, or undoing back to what
  // is on disk, ends it. Another archive, a closed window or a crash leave
  // it, to be restored. An empty folder (the default) keeps no journal.
  void SetJournalFolder(const std::string& folder);
  const std::string& JournalFolder() const { return journalFolder_; }
  // The journal this document writes now; empty while it keeps none (or
  // could not write the last step).
  std::string JournalPath() const { return journal_ && !journalFailed_ ? journal_->Path() : std::string(); }
  // Whether the bookmark list is as it was last saved or opened.
  bool ListOnDisk() const { return bookmarks_.Bookmarks() == listSaved_; }
  // The archive the document opened or last saved, as a journal names it;
  // an empty path before any was opened.
  const JournalArchive& OnDisk() const { return onDisk_; }
  // The journals that wait to be restored, newest first: those of the
  // archive at `archivePath`, or all of them for an empty path.
  std::vector<JournalEntry> KeptWork(const std::string& archivePath = {}) const;
  // Reopens the archive of the journal as the work started from it and
  // does the journal's steps again as steps of the history; the journal
  // then goes, as the document keeps the work in a journal of its own.
  // Throws Refusal, changing nothing, when the journal cannot be read or
  // the archive on disk is no longer the one it was kept for. Returns the
  // number of steps done again.
  int RestoreKeptWork(const std::string& journalPath);
  // Removes a journal as one step of the history; undo puts it back.
  void DiscardKeptWork(const std::string& journalPath);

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
  StepOutcome Undo();
  StepOutcome Redo();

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
  // The journal could not be written: the work from here on is not kept.
  Q_SIGNAL void JournalFailed(const QString& message);
  // A watched export came back into the archive; Surface was decoded again
  // when the view shows its place.
  Q_SIGNAL void Reimported(const PictureExport& picture, bool shown);
  // A watched export still could not be read after the last try.
  Q_SIGNAL void ReimportGaveUp(const PictureExport& picture, const QString& error);

 private:
  ListState CurrentList() const;
  // The journal's side of the document.
  bool OnDiskAsShown() const { return !Unsaved() && ListOnDisk(); }
  void SetOnDisk(const std::string& path);
  void Journal(HistoryStep& step, JournalMirror::Record (JournalMirror::*change)(std::uint64_t));
  void StartJournal();
  void EndJournal();
  void JournalFailedWith(const std::string& error);
  void ReplacedBy(const std::string& path);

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

  std::string journalFolder_;
  std::unique_ptr<JournalFile> journal_;  // none while nothing is kept
  bool journalFailed_ = false;            // until the work is on disk again
  bool journalHoldsList_ = false;         // a whole list is in the journal
  JournalMirror mirror_;
  JournalArchive onDisk_;
  std::vector<TBookmarkNode> listSaved_;  // the list as it is on disk
  ListState listAtStart_;                 // the list when the journal's archive came from disk
};

}  // namespace rastik
