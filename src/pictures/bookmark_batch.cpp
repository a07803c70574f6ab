/*
 * Carries a list of bookmarks through export to a folder of picture files, or back from such files
 * into the archive. Both directions take one file stem per bookmark from BookmarkFileStems, refuse
 * a bookmark whose texture has a place problem, and turn exceptions from the picture work into
 * text in that bookmark's result, so the loop goes on. Export gathers its files in a batch and
 * commits them after the loop. Import changes the archive as it goes and keeps the changes it may
 * have to take back.
 */
#include "pictures/bookmark_batch.h"

#include <filesystem>
#include <new>

#include "bookmarks/bookmark_names.h"
#include "common/error.h"
#include "common/file_io.h"
#include "common/hex_unit.h"
#include "export/picture_export.h"
#include "history/archive_change.h"
#include "pictures/picture_file_import.h"
#include "texture/texture_codec.h"
#include "texture/view_surface.h"

namespace rastik {
namespace {

std::string InFolder(const std::string& folder, const std::string& name) {
  return (std::filesystem::path(folder) / name).string();
}

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

// The message of whatever a bookmark's import or export threw. A TIM2 file
// the window would drop without a word still needs a reason here.
std::string ReasonOf(const std::exception_ptr& failure) {
  const std::string message = MessageOf(failure);
  return message.empty() ? kTim2NotRead : message;
}

// Without a chosen format the order here matters: the first entry, PNG, gives the path reported
// for a missing picture.
std::vector<ExportFormat> FormatsToLookFor(const BatchImportOptions& options) {
  if (options.format) return {*options.format};
  return {ExportFormat::kPng, ExportFormat::kBmp, ExportFormat::kTim2};
}

// One bookmark's picture into the archive; the change is kept for an undo.
ImportedPicture ImportOne(TextureBuffer& archive, const TBookmarkNode& bookmark, const std::string& folder,
                          const std::string& stem, const BatchImportOptions& options, ArchiveChange& change) {
  ImportedPicture item;
  std::vector<std::string> found;
  for (ExportFormat format : FormatsToLookFor(options)) {
    const std::string path = InFolder(folder, stem + std::string(ExportExtension(format)));
    if (item.path.empty()) item.path = path;
    // With an error code, a lookup that fails counts as no file instead of throwing out of the
    // whole batch.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) found.push_back(path);
  }
  if (found.empty()) return item;

  item.path = found.front();
  // Set ahead of the checks, so every early return below, and the catch, reports a failure; the
  // last lines replace it on success.
  item.outcome = ImportOutcome::kFailed;
  if (found.size() > 1) {
    item.error = "More than one picture for this bookmark:";
    for (const std::string& path : found) item.error += " " + FileName(path);
    return item;
  }
  // Tested before the file is read, so a misplaced texture is reported even when its picture is
  // damaged too.
  if (std::optional<std::string> problem = BookmarkPlaceProblem(bookmark, archive.Size())) {
    item.error = *problem;
    return item;
  }
  try {
    const ViewState view = ViewOf(bookmark);
    const std::vector<std::uint8_t> file = ReadWholeFile(item.path);
    // A surface of this bookmark's own, not const because a TIM2 import may change its palette.
    TDIB surface = SurfaceForView(view, bookmark.Palette);
    change = ArchiveChange::Record(archive, [&] { ImportPictureData(file, view, surface, archive, options.rule); });
  } catch (...) {
    item.error = ReasonOf(std::current_exception());
    return item;
  }
  // A picture that leaves the archive's bytes as they were gives an empty change, which the caller
  // does not keep for undoing.
  item.outcome = change.Empty() ? ImportOutcome::kUnchanged : ImportOutcome::kImported;
  item.changed = change.Changed();
  return item;
}

}  // namespace

std::vector<std::uint8_t> BookmarkPictureBytes(const TextureBuffer& archive, const TBookmarkNode& bookmark,
                                               ExportFormat format) {
  const ViewState view = ViewOf(bookmark);
  return ExportFileBytes(DecodedSurface(archive, view, bookmark.Palette), view.bpp, format);
}

std::optional<std::string> BookmarkPlaceProblem(const TBookmarkNode& bookmark, std::int64_t archiveSize) {
  const ViewState view = ViewOf(bookmark);
  switch (WhereTextureLies(view, archiveSize)) {
    case TexturePlace::kInside: return std::nullopt;
    case TexturePlace::kEmpty: return std::string(kNothingToExport);
    case TexturePlace::kPartly:
    case TexturePlace::kOutside: break;
  }
  // Partly inside and wholly outside share this message; the byte count and offset tell the reader
  // which it is.
  return "The texture (" + std::to_string(TextureByteCount(view)) + " bytes at " + FormatHexOffset(view.offset) +
         ") does not lie inside the archive (" + std::to_string(archiveSize) + " bytes).";
}

std::vector<ExportedPicture> ExportBookmarks(const TextureBuffer& archive,
                                             const std::vector<TBookmarkNode>& bookmarks,
                                             const std::string& folder, ExportFormat format,
                                             const BatchProgress& progress) {
  const std::vector<std::string> stems = BookmarkFileStems(bookmarks);
  std::vector<ExportedPicture> pictures;
  pictures.reserve(bookmarks.size());
  SafeFileBatch files;
  // Maps a file's number in the batch to its bookmark's, as passed-over bookmarks add no file.
  // With three bookmarks and the second refused it holds 0 and 2, so an error for file 1 lands on
  // pictures[2].
  std::vector<std::size_t> pictureOfFile;
  for (std::size_t i = 0; i < bookmarks.size(); ++i) {
    ExportedPicture& picture = pictures.emplace_back();
    picture.path = InFolder(folder, stems[i] + std::string(ExportExtension(format)));
    if (std::optional<std::string> problem = BookmarkPlaceProblem(bookmarks[i], archive.Size())) {
      picture.error = *problem;
    } else {
      try {
        files.Add(picture.path, BookmarkPictureBytes(archive, bookmarks[i], format));
        // Comes after Add, so a picture that throws leaves no entry and the numbering stays in
        // step.
        pictureOfFile.push_back(i);
      } catch (...) {
        picture.error = ReasonOf(std::current_exception());
      }
    }
    // Passed-over bookmarks count as done too. The last call comes before Commit, so reaching the
    // total does not yet mean that the files are in place.
    if (progress) progress(i + 1, bookmarks.size());
  }
  for (const auto& [file, error] : files.Commit()) pictures[pictureOfFile[file]].error = error.what();
  return pictures;
}

bool BatchImport::Changed() const {
  // Pictures keep the outcome kImported after an undo, so this flag has to be tested first.
  if (undone) return false;
  for (const ImportedPicture& picture : pictures)
    if (picture.outcome == ImportOutcome::kImported) return true;
  return false;
}

BatchImport ImportBookmarks(TextureBuffer& archive, const std::vector<TBookmarkNode>& bookmarks,
                            const std::string& folder, const BatchImportOptions& options,
                            const BatchProgress& progress) {
  const std::vector<std::string> stems = BookmarkFileStems(bookmarks);
  BatchImport result;
  result.pictures.reserve(bookmarks.size());
  std::vector<ArchiveChange> changes;  // what to take back should one fail
  for (std::size_t i = 0; i < bookmarks.size(); ++i) {
    ArchiveChange change;
    result.pictures.push_back(ImportOne(archive, bookmarks[i], folder, stems[i], options, change));
    const ImportOutcome outcome = result.pictures.back().outcome;
    // A failure does not end the loop: later pictures are still tried, so the result has an
    // outcome for each bookmark even when everything is then taken back.
    if (outcome == ImportOutcome::kFailed) result.failed = true;
    if (outcome == ImportOutcome::kImported && !options.keepGoing) changes.push_back(std::move(change));
    if (progress) progress(i + 1, bookmarks.size());
  }
  if (result.failed && !options.keepGoing) {
    // Newest first, because bookmarks may share bytes and a later change was recorded on top of an
    // earlier one. A byte that went from 5 to 7 to 9 goes back to 7, then 5; the other order would
    // end at 7.
    for (auto it = changes.rbegin(); it != changes.rend(); ++it) it->Undo(archive);
    result.undone = true;
  }
  return result;
}

}  // namespace rastik
