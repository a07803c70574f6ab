#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bookmarks/bookmark_node.h"
#include "history/archive_change.h"
#include "import/bmp_import.h"
#include "pictures/export_format.h"
#include "texture/texture_buffer.h"

namespace rastik {

// Whole bookmark lists at once: one picture file per bookmark in a folder,
// named by BookmarkFileStems, written and read back as the window's export
// and import commands write and read them.

inline constexpr const char* kTim2NotRead = "Not a TIM2 file of version 3 or 4.";

// Called after each bookmark with how many are done and how many there are.
using BatchProgress = std::function<void(std::size_t done, std::size_t total)>;

// The bytes the window's export command for the format writes after the
// bookmark is selected: the place decoded with the bookmark's palette.
std::vector<std::uint8_t> BookmarkPictureBytes(const TextureBuffer& archive, const TBookmarkNode& bookmark,
                                               ExportFormat format);

// Why a bookmark cannot be exported or imported as a whole: its texture is
// empty (kNothingToExport) or does not lie wholly inside the archive, where
// the window would show zeros or grow the archive. None when it can.
std::optional<std::string> BookmarkPlaceProblem(const TBookmarkNode& bookmark, std::int64_t archiveSize);

struct ExportedPicture {
  std::string path;   // the file written, or that was to be
  std::string error;  // empty when it was written
};

// Writes BookmarkPictureBytes of every bookmark into `folder`, which must
// exist, each file with a safe replace (SafeFileBatch: a file replaces the
// one of its name only after all are on disk). A bookmark with a BookmarkPlaceProblem,
// or one the format refuses, is passed over with its message; a file that
// cannot be written has the file layer's message. The rest are written.
std::vector<ExportedPicture> ExportBookmarks(const TextureBuffer& archive,
                                             const std::vector<TBookmarkNode>& bookmarks,
                                             const std::string& folder, ExportFormat format,
                                             const BatchProgress& progress = {});

enum class ImportOutcome { kImported, kUnchanged, kMissing, kFailed };

struct ImportedPicture {
  std::string path;  // the picture read; for a missing one, the name of the first format looked for
  ImportOutcome outcome = ImportOutcome::kMissing;
  std::string error;                  // why it failed
  ArchiveChange::Difference changed;  // the archive bytes it changed
};

struct BatchImportOptions {
  std::optional<ExportFormat> format;  // the one kind of file to look for; none: any of them
  IndexRule rule = IndexRule::kKeepIndices;
  bool keepGoing = false;  // keep the other pictures when one fails
};

struct BatchImport {
  std::vector<ImportedPicture> pictures;  // one per bookmark, in list order
  bool failed = false;                    // some picture failed
  bool undone = false;                    // ...and so every change was taken back
  bool Changed() const;                   // the archive differs from before
};

// Reads back, in list order, the picture each bookmark has in `folder` (by
// its stem, with the extension of any export format, or only of
// options.format) and puts it over the bookmark's place as the window's
// import of that file does, matched against the bookmark's palette; a TIM2
// file also replaces that palette where the archive stores it. A bookmark
// without a file is missing; one with files of two formats, one with a
// BookmarkPlaceProblem and one whose file cannot be read or imported fail.
// All or nothing: when one fails, the archive is put back as it was, unless
// options.keepGoing keeps what the others did.
BatchImport ImportBookmarks(TextureBuffer& archive, const std::vector<TBookmarkNode>& bookmarks,
                            const std::string& folder, const BatchImportOptions& options,
                            const BatchProgress& progress = {});

}  // namespace rastik
