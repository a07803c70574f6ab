#include "bookmarks/bookmark_file.h"

#include <algorithm>
#include <climits>
#include <optional>

#include "common/file_io.h"
#include "common/little_endian.h"

namespace rastik {
namespace {

constexpr std::uint8_t kMagic[4] = {0x00, 0x42, 0x4D, 0x4C};
constexpr std::size_t kHeaderSize = 8;
constexpr std::uint8_t kLayoutsMagic[4] = {0x00, 0x4C, 0x41, 0x59};
constexpr std::uint32_t kLayoutsVersion = 1;
constexpr std::size_t kLayoutsHeaderSize = 12;

std::int32_t Int32At(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadLE32(p)); }

// Stored sizes follow the layouts in a block of their own: the same header,
// then two 32-bit numbers a record.
constexpr std::uint8_t kStoredMagic[4] = {0x00, 0x50, 0x41, 0x44};
constexpr std::uint32_t kStoredVersion = 1;

bool AllSwizzled(const std::vector<TBookmarkNode>& bookmarks) {
  return std::all_of(bookmarks.begin(), bookmarks.end(),
                     [](const TBookmarkNode& b) { return b.Layout == TextureLayout::kSwizzled; });
}

bool NonePadded(const std::vector<TBookmarkNode>& bookmarks) {
  return std::none_of(bookmarks.begin(), bookmarks.end(),
                      [](const TBookmarkNode& b) { return b.StoredWidth != 0 || b.StoredHeight != 0; });
}

// The size of a block after the records with this magic and `perRecord`
// bytes a record, when one starts `rest` whole with this version; else 0.
std::size_t BlockSize(std::span<const std::uint8_t> rest, const std::uint8_t (&magic)[4], std::uint32_t version,
                      std::size_t records, std::size_t perRecord) {
  if (rest.size() < kLayoutsHeaderSize || !std::equal(std::begin(magic), std::end(magic), rest.begin())) return 0;
  if (ReadLE32(rest.data() + 4) != version || ReadLE32(rest.data() + 8) != records) return 0;
  if ((rest.size() - kLayoutsHeaderSize) / perRecord < records) return 0;
  return kLayoutsHeaderSize + records * perRecord;
}

// The blocks after the records, when they are whole and this program's:
// the layouts', then the stored sizes', either one may be missing. A block
// that is not whole ends the reading; what came before it stays.
void ReadBlocks(std::span<const std::uint8_t> rest, std::vector<TBookmarkNode>& bookmarks) {
  const std::size_t n = bookmarks.size();
  if (const std::size_t size = BlockSize(rest, kLayoutsMagic, kLayoutsVersion, n, 1); size > 0) {
    for (std::size_t k = 0; k < n; ++k)
      bookmarks[k].Layout = LayoutOfCode(rest[kLayoutsHeaderSize + k]).value_or(TextureLayout::kSwizzled);
    rest = rest.subspan(size);
  }
  if (BlockSize(rest, kStoredMagic, kStoredVersion, n, 8) > 0)
    for (std::size_t k = 0; k < n; ++k) {
      const std::uint8_t* sizes = rest.data() + kLayoutsHeaderSize + 8 * k;
      bookmarks[k].StoredWidth = Int32At(sizes);
      bookmarks[k].StoredHeight = Int32At(sizes + 4);
    }
}

[[noreturn]] void InvalidFormat() {
  throw BookmarkFileError(BookmarkFileFault::kInvalidFormat, "Invalid file format.");
}

[[noreturn]] void CannotSave(const std::string& path) {
  throw BookmarkFileError(BookmarkFileFault::kCannotSave, "Cannot save \"" + AbsolutePath(path) + "\"");
}

// The format stores counts and lengths as signed 32-bit numbers.
bool FitsTheFormat(const std::vector<TBookmarkNode>& bookmarks) {
  return bookmarks.size() <= INT32_MAX &&
         std::all_of(bookmarks.begin(), bookmarks.end(),
                     [](const TBookmarkNode& b) { return b.Name.size() <= INT32_MAX; });
}

}  // namespace

std::vector<TBookmarkNode> ParseBookmarkList(std::span<const std::uint8_t> file) {
  if (file.size() < kHeaderSize || !std::equal(std::begin(kMagic), std::end(kMagic), file.begin()))
    InvalidFormat();
  const std::int32_t count = Int32At(file.data() + 4);
  if (count < 0 || count > kMaxBookmarks) InvalidFormat();

  std::vector<TBookmarkNode> bookmarks;
  bookmarks.reserve(std::min<std::size_t>(static_cast<std::size_t>(count),
                                          file.size() / kBookmarkRecordBase));
  std::size_t at = kHeaderSize;
  for (std::int32_t k = 0; k < count; ++k) {
    // Lengths are checked against what is left before anything is made of
    // them, so a lying length costs no memory.
    const std::size_t left = file.size() - at;
    if (left < kBookmarkRecordBase) InvalidFormat();
    const std::size_t length = static_cast<std::size_t>(std::max(Int32At(file.data() + at), 0));
    if (left - kBookmarkRecordBase < length) InvalidFormat();
    const std::uint8_t* name = file.data() + at + 4;
    const std::uint8_t* fields = name + length;
    TBookmarkNode& b = bookmarks.emplace_back(std::string(reinterpret_cast<const char*>(name), length),
                                              Int32At(fields), Int32At(fields + 4), Int32At(fields + 8),
                                              Int32At(fields + 12));
    std::copy_n(fields + 16, kPaletteBytes, b.Palette.begin());
    at += kBookmarkRecordBase + length;
  }
  ReadBlocks(file.subspan(at), bookmarks);
  return bookmarks;
}

std::vector<TBookmarkNode> ReadBookmarkFile(const std::string& path) {
  std::vector<std::uint8_t> file;
  try {
    file = ReadWholeFile(path);
  } catch (const Error&) {
    throw BookmarkFileError(BookmarkFileFault::kCannotOpen, "Cannot open \"" + AbsolutePath(path) + "\"");
  }
  return ParseBookmarkList(file);
}

std::vector<std::uint8_t> BookmarkListBytes(const std::vector<TBookmarkNode>& bookmarks) {
  std::size_t size = kHeaderSize;
  for (const TBookmarkNode& b : bookmarks) size += kBookmarkRecordBase + b.Name.size();
  const bool layouts = !AllSwizzled(bookmarks);
  if (layouts) size += kLayoutsHeaderSize + bookmarks.size();
  const bool stored = !NonePadded(bookmarks);
  if (stored) size += kLayoutsHeaderSize + 8 * bookmarks.size();
  std::vector<std::uint8_t> out(size);
  std::copy(std::begin(kMagic), std::end(kMagic), out.begin());
  WriteLE32(out.data() + 4, static_cast<std::uint32_t>(bookmarks.size()));
  std::uint8_t* p = out.data() + kHeaderSize;
  for (const TBookmarkNode& b : bookmarks) {
    WriteLE32(p, static_cast<std::uint32_t>(b.Name.size()));
    p = std::copy(b.Name.begin(), b.Name.end(), p + 4);
    WriteLE32(p, static_cast<std::uint32_t>(b.Offset));
    WriteLE32(p + 4, static_cast<std::uint32_t>(b.Width));
    WriteLE32(p + 8, static_cast<std::uint32_t>(b.Height));
    WriteLE32(p + 12, static_cast<std::uint32_t>(b.Bpp));
    p = std::copy(b.Palette.begin(), b.Palette.end(), p + 16);
  }
  if (layouts) {
    p = std::copy(std::begin(kLayoutsMagic), std::end(kLayoutsMagic), p);
    WriteLE32(p, kLayoutsVersion);
    WriteLE32(p + 4, static_cast<std::uint32_t>(bookmarks.size()));
    p += 8;
    for (const TBookmarkNode& b : bookmarks) *p++ = static_cast<std::uint8_t>(b.Layout);
  }
  if (stored) {
    p = std::copy(std::begin(kStoredMagic), std::end(kStoredMagic), p);
    WriteLE32(p, kStoredVersion);
    WriteLE32(p + 4, static_cast<std::uint32_t>(bookmarks.size()));
    p += 8;
    for (const TBookmarkNode& b : bookmarks) {
      WriteLE32(p, static_cast<std::uint32_t>(b.StoredWidth));
      WriteLE32(p + 4, static_cast<std::uint32_t>(b.StoredHeight));
      p += 8;
    }
  }
  return out;
}

void WriteBookmarkFile(const std::string& path, const std::vector<TBookmarkNode>& bookmarks,
                       WriteLimit limit) {
  if (!FitsTheFormat(bookmarks)) CannotSave(path);
  // A save that fails before the header is in could not make the file; one
  // that fails after it was cut short. They get different messages.
  const std::vector<std::uint8_t> bytes = BookmarkListBytes(bookmarks);
  const std::span<const std::uint8_t> header(bytes.data(), kHeaderSize);
  const std::span<const std::uint8_t> records = std::span(bytes).subspan(kHeaderSize);
  std::optional<SafeFileWriter> writer;
  try {
    writer.emplace(path, limit);
    writer->Write(header);
  } catch (const Error&) {
    CannotSave(path);
  }
  try {
    writer->Write(records);
  } catch (const Error&) {
    throw BookmarkFileError(BookmarkFileFault::kSaveFailed, "Error saving file.");
  }
  try {
    writer->Commit();
  } catch (const WriteError& e) {
    // Data that reaches the disk only when flushed fails here.
    if (e.WhereItFailed() == WriteError::Stage::kWrite)
      throw BookmarkFileError(BookmarkFileFault::kSaveFailed, "Error saving file.");
    CannotSave(path);
  }
}

}  // namespace rastik
