#include "app/archive_document.h"

#include <QDateTime>
#include <QFileInfo>
#include <filesystem>

#include "common/content_hash.h"
#include "common/error.h"
#include "common/file_io.h"
#include "import/mip_levels.h"
#include "palette/archive_palette.h"
#include "pictures/picture_file_import.h"
#include "texture/texture_codec.h"
#include "texture/view_surface.h"

namespace rastik {
ArchiveDocument::ArchiveDocument(AppState& state, QObject* parent) : QObject(parent), state_(state) {
  connect(&history_, &EditHistory::Changed, this, [this] { emit UnsavedChanged(Unsaved()); });
  // A rename in place is an edit of its own; a selection the user makes is
  // kept for the next step, so that undo selects what was selected.
  connect(&bookmarks_, &QAbstractItemModel::dataChanged, this, [this] { RecordListChange("Rename bookmark"); });
  // A selection made outside a command only updates the snapshot. When the entries differ too, an
  // edit is still to be recorded, and the snapshot must keep the selection from before it.
  connect(&bookmarks_, &BookmarkListModel::StateChanged, this, [this] {
    if (listEdits_ == 0 && bookmarks_.Bookmarks() == listSnapshot_.bookmarks)
      listSnapshot_.selected = CurrentList().selected;
  });
  reimport_.OnChanged = [this](const PictureExport& picture, std::span<const std::uint8_t> file) {
    return ReimportChanged(picture, file);
  };
  reimport_.OnGaveUp = [this](const PictureExport& picture, const std::string& error) {
    emit ReimportGaveUp(picture, QString::fromStdString(error));
  };
}

ArchiveDocument::~ArchiveDocument() = default;

void ArchiveDocument::OpenArchive(const std::string& path) {
  state_.Buffer.LoadFromFile(path);
  ReplacedBy(path);
}

// The archive's bytes are another file's now. The journal of the work on
// the old one stays where it is, to be restored.
void ArchiveDocument::ReplacedBy(const std::string& path) {
  ++archiveId_;
  reimport_.Stop();  // exports of the old archive do not go into the new one
  journal_.reset();
  journalFailed_ = false;
  mirror_.Clear();
  SetOnDisk(path);  // before the history's news, which asks for the archive's kept work
  history_.Reset();
  listAtStart_ = CurrentList();
  // An unsaved bookmark list goes on with the new archive, and is kept with it.
  if (!journalFolder_.empty() && !OnDiskAsShown()) StartJournal();
  emit ArchiveReplaced();
}

void ArchiveDocument::SaveArchive(const std::string& path) {
  state_.Buffer.SaveToFile(path, state_.SaveLimit);
  history_.MarkSaved();
  if (journalFolder_.empty()) return;
  // What is kept from here on starts from the file just written; the new
  // journal is in place before the old one goes.
  std::unique_ptr<JournalFile> old = std::move(journal_);
  journalFailed_ = false;
  mirror_.Clear();
  SetOnDisk(path);
  listAtStart_ = CurrentList();
  if (!OnDiskAsShown()) StartJournal();
  if (old && !journalFailed_) old->Remove();
}

void ArchiveDocument::MarkListSaved() {
  listSaved_ = bookmarks_.Bookmarks();
  if (!journalFolder_.empty() && OnDiskAsShown()) EndJournal();
}

void ArchiveDocument::SetJournalFolder(const std::string& folder) {
  journalFolder_ = folder;
  if (!folder.empty() && !Unsaved()) SetOnDisk(onDisk_.path);
}

void ArchiveDocument::SetOnDisk(const std::string& path) {
  onDisk_.path = path.empty() ? std::string() : AbsolutePath(path);
  onDisk_.size = state_.Buffer.Size();
  onDisk_.modifiedMs = path.empty() ? 0 : FileModifiedMs(path).value_or(0);
  // Only a journal needs it; the hash of 64 MiB takes a few milliseconds.
  onDisk_.hash = journalFolder_.empty() ? 0 : ContentHash(state_.Buffer.Bytes());
}

std::vector<JournalEntry> ArchiveDocument::KeptWork(const std::string& archivePath) const {
  if (journalFolder_.empty()) return {};
  std::vector<JournalEntry> entries = ListJournals(journalFolder_);
  if (!archivePath.empty())
    std::erase_if(entries, [&](const JournalEntry& e) { return e.header.archive.path != archivePath; });
  return entries;
}

void ArchiveDocument::StartJournal() {
  try {
    journalHoldsList_ = false;
    journal_ = JournalFile::Create(journalFolder_, {NowMs(), onDisk_});
    // The list's work from before the archive came from disk.
    if (listAtStart_.bookmarks != listSaved_) {
      journal_->Append(EncodeListStep("Bookmark list", {listSaved_, -1}, listAtStart_));
      journalHoldsList_ = true;
    }
  } catch (const std::exception& e) {
    JournalFailedWith(e.what());
  }
}

void ArchiveDocument::EndJournal() {
  if (journal_) journal_->Remove();
  journal_.reset();
  journalFailed_ = false;
  mirror_.Clear();
  listAtStart_ = CurrentList();
}

// The journal keeps what it had; the steps from here on are not kept, so
// none is appended after a gap. It still goes once the work is on disk.
void ArchiveDocument::JournalFailedWith(const std::string& error) {
  journalFailed_ = true;
  emit JournalFailed(QString::fromStdString(error));
}

void ArchiveDocument::Journal(HistoryStep& step, JournalMirror::Record (JournalMirror::*change)(std::uint64_t)) {
  if (journalFolder_.empty() || !step.Journaled()) return;
  if (OnDiskAsShown()) {
    EndJournal();
    return;
  }
  if (journalFailed_) return;
  if (!journal_) StartJournal();
  if (!journal_) return;
  const JournalMirror::Record record = (mirror_.*change)(step.Serial());
  try {
    switch (record) {
      case JournalMirror::Record::kUndo:
        journal_->Append(EncodeUndo());
        break;
      case JournalMirror::Record::kRedo:
        journal_->Append(EncodeRedo());
        break;
      case JournalMirror::Record::kStep:
      case JournalMirror::Record::kInverseStep:
        journal_->Append(step.JournalRecord(record == JournalMirror::Record::kInverseStep, journalHoldsList_));
        journalHoldsList_ |= step.JournalHoldsList();
        break;
    }
  } catch (const std::exception& e) {
    JournalFailedWith(e.what());
  }
}

StepOutcome ArchiveDocument::Undo() {
  HistoryStep* step = history_.UndoStep();
  StepOutcome outcome = history_.Undo();
  if (step) Journal(*step, &JournalMirror::Undone);
  return outcome;
}

StepOutcome ArchiveDocument::Redo() {
  HistoryStep* step = history_.RedoStep();
  StepOutcome outcome = history_.Redo();
  if (step) Journal(*step, &JournalMirror::Redone);
  return outcome;
}

QString WhenKept(std::int64_t ms) {
  return QDateTime::fromMSecsSinceEpoch(ms).toString("d MMM yyyy hh:mm");
}

int ArchiveDocument::RestoreKeptWork(const std::string& journalPath) {
  std::optional<JournalContents> journal = ReadJournal(journalPath);
  if (!journal) throw Refusal("The unsaved work kept in \"" + journalPath + "\" cannot be read.");
  const JournalArchive& kept = journal->header.archive;
  const std::optional<std::int64_t> when = FileModifiedMs(journalPath);
  const std::string name = kept.path.empty() ? "the empty archive" : "\"" + kept.path + "\"";
  const std::string changed = name + " is no longer the archive the unsaved work of " +
                              WhenKept(when.value_or(journal->header.createdMs)).toStdString() +
                              " was kept for; nothing was restored. History > Discard unsaved work removes it.";
  std::vector<std::uint8_t> bytes;
  if (!kept.path.empty()) {
    try {
      bytes = ReadWholeFile(kept.path);
    } catch (const Error&) {
      throw Refusal(changed);
    }
  }
  if (static_cast<std::int64_t>(bytes.size()) != kept.size || ContentHash(bytes) != kept.hash) throw Refusal(changed);
  if (const std::optional<std::string> fault = CheckJournalReplay(*journal, kept.size))
    throw Refusal("The unsaved work kept in \"" + journalPath + "\" cannot be restored: " + *fault + ".");

  state_.Buffer.Assign(std::move(bytes));
  ReplacedBy(kept.path);
  const JournalShown* shown = nullptr;  // where the last step done by hand went
  for (JournalOp& op : journal->ops) {
    if (auto* step = std::get_if<JournalArchiveStep>(&op)) {
      step->change.Redo(state_.Buffer);
      auto* done = new ArchiveStep(QString::fromStdString(step->text), std::move(step->change), ShownOf(step->before),
                                   ShownOf(step->after), *this);
      history_.Push(done);
      Journal(*done, &JournalMirror::Pushed);
      shown = &step->after;
    } else if (auto* list = std::get_if<JournalListStep>(&op)) {
      PutBack(list->after);
      auto* done = new ListStep(QString::fromStdString(list->text), list->before, list->after, *this);
      history_.Push(done);
      // Its list before need not be the one this document held: it is kept
      // whole, as it came.
      journalHoldsList_ = false;
      Journal(*done, &JournalMirror::Pushed);
    } else if (auto* change = std::get_if<JournalListChange>(&op)) {
      ListState before{bookmarks_.Bookmarks(), change->selectedBefore};
      std::optional<ListState> after = ApplyListChange(before, *change);
      if (!after) throw Refusal("The unsaved work kept in \"" + journalPath + "\" does not fit its bookmark list.");
      PutBack(*after);
      auto* done = new ListStep(QString::fromStdString(change->text), std::move(before), std::move(*after), *this);
      history_.Push(done);
      Journal(*done, &JournalMirror::Pushed);
    } else {
      const StepOutcome outcome = std::holds_alternative<JournalUndo>(op) ? Undo() : Redo();
      if (outcome.movedView) shown = nullptr;
    }
  }
  if (shown) {
    FitView(shown->view, &shown->palette);
    SetPaletteSource(QString::fromStdString(shown->paletteSource));
  }
  Decode();
  emit BytesChanged();
  // The work is in this document's own journal now.
  if (!journalFailed_) {
    std::error_code ec;
    std::filesystem::remove(journalPath, ec);
  }
  return static_cast<int>(journal->ops.size());
}

void ArchiveDocument::DiscardKeptWork(const std::string& journalPath) {
  std::vector<std::uint8_t> bytes = ReadWholeFile(journalPath);
  const std::int64_t modified = FileModifiedMs(journalPath).value_or(NowMs());
  std::error_code ec;
  if (!std::filesystem::remove(journalPath, ec))
    throw Error("Cannot remove \"" + journalPath + "\". " + (ec ? ec.message() : std::string("It is gone.")));
  history_.Push(new DiscardStep("Discard unsaved work", journalPath, std::move(bytes), modified));
}

void ArchiveDocument::FitView(const ViewState& view, const Palette* palette) {
  state_.View = view;
  FitSurface(state_.Surface, view, palette);
}

void ArchiveDocument::Decode() { DecodeView(state_.Buffer, state_.View, state_.Surface); }

void ArchiveDocument::SetPalette(const Palette& palette, const QString& source) {
  state_.Surface.ColourTable() = palette;
  state_.Surface.ApplyPalette();
  SetPaletteSource(source);
}

void ArchiveDocument::SetPaletteSource(const QString& source) {
  paletteSource_ = source;
  emit PaletteSourceChanged(source);
}

ArchiveChange::Difference ArchiveDocument::Import(const QString& text, const ViewState& view,
                                                  const std::function<void()>& import) {
  ShownState before{view, state_.Surface.ColourTable(), paletteSource_};
  // The first level as it was, against which the others are made again.
  std::optional<TxdTexture> levels;
  TDIB firstLevel;
  if (rebuildLevels_ && (levels = TextureWithLevelsAt(state_.Buffer.Bytes(), view))) {
    const ViewState first = LevelView(*levels, 0);
    firstLevel.Resize(first.width, first.height, 8);
    DecodeView(state_.Buffer, first, firstLevel);
  }
  ArchiveChange change = ArchiveChange::Record(state_.Buffer, [&] {  // a failed import changes nothing
    import();
    if (levels) RebuildLevels(state_.Buffer, *levels, firstLevel);
  });
  ShownState after{view, state_.Surface.ColourTable(), paletteSource_};
  if (change.Empty() && before.palette == after.palette) return {};
  const ArchiveChange::Difference changed = change.Changed();
  const bool bytesChanged = !change.Empty();
  auto* step = new ArchiveStep(text, std::move(change), std::move(before), std::move(after), *this);
  history_.Push(step);
  Journal(*step, &JournalMirror::Pushed);
  if (bytesChanged) emit BytesChanged();
  return changed;
}

// The bytes go back first, as Decode reads them. BytesChanged is emitted before Surface is decoded
// again, so its receivers still find the old picture there. movedView is set ahead of FitView and
// is therefore true even if FitView or Decode throws.
void ArchiveDocument::PutBack(const ArchiveChange& change, bool undo, const ShownState& shown, bool paletteChanged,
                              bool& movedView) {
  undo ? change.Undo(state_.Buffer) : change.Redo(state_.Buffer);
  emit BytesChanged();
  movedView = true;
  FitView(shown.view, paletteChanged ? &shown.palette : nullptr);
  Decode();
  if (paletteChanged) SetPaletteSource(shown.paletteSource);
}

ListState ArchiveDocument::CurrentList() const {
  const QModelIndex selected = bookmarks_.Selected();
  // Row -1 stands for no selection, which BookmarkListModel::Replace turns back into an invalid
  // index.
  return {bookmarks_.Bookmarks(), selected.isValid() ? selected.row() : -1};
}

// Pairs with BeginListEdit. Until the count is back at 0, the StateChanged handler leaves the
// snapshot's selection alone.
void ArchiveDocument::EndListEdit(const QString& text) {
  --listEdits_;
  RecordListChange(text);
}

void ArchiveDocument::RecordListChange(const QString& text) {
  ListState now = CurrentList();
  if (now.bookmarks == listSnapshot_.bookmarks) {
    listSnapshot_.selected = now.selected;
    return;
  }
  ListState before = std::move(listSnapshot_);
  listSnapshot_ = now;
  auto* step = new ListStep(text, std::move(before), std::move(now), *this);
  history_.Push(step);
  Journal(*step, &JournalMirror::Pushed);
}

void ArchiveDocument::PutBack(const ListState& list) {
  bookmarks_.Replace(list.bookmarks, list.selected);
  // The next edit is measured from the restored list, so the restoring is not itself recorded as a
  // change.
  listSnapshot_ = list;
  emit ListRestored();
}

void ArchiveDocument::Exported(const QString& path) {
  reimport_.Exported({path, state_.View, state_.Surface.ColourTable()});
}

std::optional<std::string> ArchiveDocument::ReimportChanged(const PictureExport& picture,
                                                            std::span<const std::uint8_t> file) {
  try {
    // The picture is matched to the palette it was exported with, at the
    // size it was exported at, whatever the view shows now.
    TDIB surface = SurfaceForView(picture.view, picture.palette);
    const bool shown = state_.View == picture.view;
    Import("Re-import " + QFileInfo(picture.path).fileName(), picture.view, [&] {
      ImportPictureData(file, picture.view, surface, state_.Buffer);
      // A TIM2 file brings its palette; the view shows it when it shows that place.
      if (shown && surface.ColourTable() != picture.palette && state_.Surface.ColourTable() == picture.palette) {
        // Done within the import, so that its `after` state holds the new colours and undo brings
        // the old ones back.
        state_.Surface.ColourTable() = surface.ColourTable();
        state_.Surface.ApplyPalette();
      }
    });
    if (shown) Decode();
    emit Reimported(picture, shown);
    return std::nullopt;
  } catch (...) {
    // Exceptions end here as text for the caller; an empty result means the picture went in.
    return MessageOf(std::current_exception());
  }
}

}  // namespace rastik
