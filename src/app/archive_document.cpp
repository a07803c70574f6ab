/*
 * Turns edits of the archive and of the bookmark list into history steps and puts their states
 * back on undo and redo. Import compares the bytes and palette around a callback, RecordListChange
 * compares the list with listSnapshot_, and both push a step only when something differs. The
 * steps come back through the two PutBack overloads. A changed export takes the same road as a
 * command, since ReimportChanged goes through Import.
 */
#include "app/archive_document.h"

#include <QFileInfo>

#include "common/error.h"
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
  // Loading comes first: an exception here leaves the id, the history and the watched export as
  // they were.
  state_.Buffer.LoadFromFile(path);
  ++archiveId_;
  reimport_.Stop();  // exports of the old archive do not go into the new one
  history_.Reset();
  emit ArchiveReplaced();
}

void ArchiveDocument::SaveArchive(const std::string& path) {
  // An exception from the save skips MarkSaved, so the archive still counts as unsaved.
  state_.Buffer.SaveToFile(path, state_.SaveLimit);
  history_.MarkSaved();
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
  // The view recorded is the one imported into, not state_.View; a re-import may write to a place
  // the window does not show, and undo then goes there.
  ShownState before{view, state_.Surface.ColourTable(), paletteSource_};
  // The first level as it was, against which the others are made again.
  std::optional<TxdTexture> levels;
  TDIB firstLevel;
  if (rebuildLevels_ && (levels = TextureWithLevelsAt(state_.Buffer.Bytes(), view))) {
    const ViewState first = LevelView(*levels, 0);
    firstLevel.Resize(first.width, first.height, 8);
    // Decoded before the import runs, because the import overwrites these pixels.
    DecodeView(state_.Buffer, first, firstLevel);
  }
  ArchiveChange change = ArchiveChange::Record(state_.Buffer, [&] {  // a failed import changes nothing
    import();
    // Inside the recorded callback, so that one undo takes back the import and the rebuilt levels
    // together.
    if (levels) RebuildLevels(state_.Buffer, *levels, firstLevel);
  });
  ShownState after{view, state_.Surface.ColourTable(), paletteSource_};
  // A new palette over unchanged bytes is still a step, but it emits no BytesChanged.
  if (change.Empty() && before.palette == after.palette) return {};
  // This and bytesChanged are read before `change` is moved into the step.
  const ArchiveChange::Difference changed = change.Changed();
  const bool bytesChanged = !change.Empty();
  history_.Push(new ArchiveStep(text, std::move(change), std::move(before), std::move(after), *this));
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
  // Copied, since `now` is still needed as the step's later state. With the snapshot up to date, a
  // second call without a new edit pushes nothing.
  listSnapshot_ = now;
  history_.Push(new ListStep(text, std::move(before), std::move(now), *this));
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
