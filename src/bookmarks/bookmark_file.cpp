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

bool AllSwizzled(const std::vector<TBookmarkNode>& bookmarks) {
  return std::all_of(bookmarks.begin(), bookmarks.end(),
                     [](const TBookmarkNode& b) { return b.Layout == TextureLayout::kSwizzled; });
}

// The layouts' block after the records, when it is whole and this program's.
void ReadLayouts(std::span<const std::uint8_t> rest, std::vector<TBookmarkNode>& bookmarks) {
  if (rest.size() < kLayoutsHeaderSize || !std::equal(std::begin(kLayoutsMagic), std::end(kLayoutsMagic), rest.begin()))
    return;
  if (ReadLE32(rest.data() + 4) != kLayoutsVersion || ReadLE32(rest.data() + 8) != bookmarks.size()) return;
  if (rest.size() - kLayoutsHeaderSize < bookmarks.size()) return;
  for (std::size_t k = 0; k < bookmarks.size(); ++k)
    bookmarks[k].Layout = LayoutOfCode(rest[kLayoutsHeaderSize + k]).value_or(TextureLayout::kSwizzled);
}

[[noreturn]] void InvalidFormat() {
  throw BookmarkFileError(BookmarkFileFault::kInvalidFormat, "Invalid file format.");
}

[[noreturn]] void CannotSave(const std::string& path) {
  throw BookmarkFileError(BookmarkFileFault::kCannotSave, "Cannot save \"" + AbsolutePath(path) + "\"");
}

std::int32_t Int32At(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadLE32(p)); }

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
  ReadLayouts(file.subspan(at), bookmarks);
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
