#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "bookmarks/bookmark_node.h"
#include "common/error.h"
#include "common/write_limit.h"

namespace rastik {

// Bookmark list file (.bml), all integers signed 32-bit little-endian:
//   header  magic 00 42 4D 4C, record count (0 to kMaxBookmarks)
//   record  name length n, n name bytes, offset, width, height, bpp,
//           1024 palette bytes (blue, green, red, reserved per entry)
// A negative name length reads as 0. Bytes after the last record are ignored
// by the format; this program puts the bookmarks' layouts there, when any
// is not the block arrangement, as one block:
//   layouts  magic 00 4C 41 59, version 1, record count (as the header's),
//            one layout code a record, in list order
// A list of block-arranged bookmarks has no such block, and a reader of the
// format that knows nothing of it reads every record as it is.
inline constexpr std::int32_t kMaxBookmarks = 10000;
inline constexpr std::size_t kBookmarkRecordBase = 4 + 16 + kPaletteBytes;  // a record without its name

// What went wrong, for callers and tests that tell the cases apart.
enum class BookmarkFileFault {
  kCannotOpen,     // "Cannot open \"<full name>\""
  kInvalidFormat,  // "Invalid file format."
  kCannotSave,     // "Cannot save \"<full name>\""
  kSaveFailed,     // "Error saving file."
};

// The list file's own messages go to a plain message box, word for word.
class BookmarkFileError : public Refusal {
 public:
  BookmarkFileError(BookmarkFileFault fault, const std::string& message)
      : Refusal(message), fault_(fault) {}
  BookmarkFileFault Fault() const { return fault_; }

 private:
  BookmarkFileFault fault_;
};

// Reads a whole list file. The file is read in full and checked before
// anything is returned, so a caller that replaces its list only on success
// never ends up with part of a list. A file that ends before its records do
// is refused as kInvalidFormat, as are a short header, a wrong magic and a
// count outside 0 to kMaxBookmarks. A layouts' block that is cut short or not
// this program's is ignored, as the format ignores what follows the records.
std::vector<TBookmarkNode> ReadBookmarkFile(const std::string& path);

// The same for the bytes of a whole file; throws only kInvalidFormat.
std::vector<TBookmarkNode> ParseBookmarkList(std::span<const std::uint8_t> file);

// The file bytes of a list: 8 + the sum of (kBookmarkRecordBase + name
// length), and the layouts' block when a bookmark needs it. WriteBookmarkFile
// writes these.
std::vector<std::uint8_t> BookmarkListBytes(const std::vector<TBookmarkNode>& bookmarks);

// Writes a list file with a safe replace: on any failure the file that was
// there before is left as it was. kCannotSave when the file cannot be made
// or put in place (or a list too large for the format), kSaveFailed when
// writing the records fails.
void WriteBookmarkFile(const std::string& path, const std::vector<TBookmarkNode>& bookmarks,
                       WriteLimit limit = {});

}  // namespace rastik
