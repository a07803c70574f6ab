#include "bookmarks/bookmark_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

#include "common/file_io.h"
#include "common/little_endian.h"

namespace rastik {
namespace {

constexpr std::uint8_t kMagic[4] = {0x00, 0x42, 0x4D, 0x4C};
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kFieldsSize = 16 + kPaletteBytes;  // offset, width, height, bpp, palette

[[noreturn]] void InvalidFormat() {
  throw BookmarkFileError(BookmarkFileFault::kInvalidFormat, "Invalid file format.");
}

[[noreturn]] void CannotSave(const std::string& path) {
  throw BookmarkFileError(BookmarkFileFault::kCannotSave, "Cannot save \"" + AbsolutePath(path) + "\"");
}

std::int32_t Int32At(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadLE32(p)); }

void PutInt32(std::uint8_t* out, std::int32_t value) { WriteLE32(out, static_cast<std::uint32_t>(value)); }

std::array<std::uint8_t, kHeaderSize> Header(std::size_t count) {
  std::array<std::uint8_t, kHeaderSize> out{};
  std::copy(std::begin(kMagic), std::end(kMagic), out.begin());
  PutInt32(out.data() + 4, static_cast<std::int32_t>(count));
  return out;
}

std::array<std::uint8_t, 4> NameLength(const TBookmarkNode& b) {
  std::array<std::uint8_t, 4> out{};
  PutInt32(out.data(), static_cast<std::int32_t>(b.Name.size()));
  return out;
}

// The part of a record after its name.
std::array<std::uint8_t, kFieldsSize> Fields(const TBookmarkNode& b) {
  std::array<std::uint8_t, kFieldsSize> out{};
  PutInt32(out.data(), b.Offset);
  PutInt32(out.data() + 4, b.Width);
  PutInt32(out.data() + 8, b.Height);
  PutInt32(out.data() + 12, b.Bpp);
  std::copy(b.Palette.begin(), b.Palette.end(), out.begin() + 16);
  return out;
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
    if (file.size() - at < 4) InvalidFormat();
    const std::size_t length = static_cast<std::size_t>(std::max(Int32At(file.data() + at), 0));
    at += 4;
    if (file.size() - at < kFieldsSize || file.size() - at - kFieldsSize < length) InvalidFormat();
    const std::uint8_t* p = file.data() + at;
    TBookmarkNode& b = bookmarks.emplace_back(
        std::string(reinterpret_cast<const char*>(p), length), Int32At(p + length),
        Int32At(p + length + 4), Int32At(p + length + 8), Int32At(p + length + 12));
    std::copy_n(p + length + 16, kPaletteBytes, b.Palette.begin());
    at += length + kFieldsSize;
  }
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
  const auto header = Header(bookmarks.size());
  std::vector<std::uint8_t> out(header.begin(), header.end());
  for (const TBookmarkNode& b : bookmarks) {
    const auto length = NameLength(b);
    const auto fields = Fields(b);
    out.insert(out.end(), length.begin(), length.end());
    out.insert(out.end(), b.Name.begin(), b.Name.end());
    out.insert(out.end(), fields.begin(), fields.end());
  }
  return out;
}

void WriteBookmarkFile(const std::string& path, const std::vector<TBookmarkNode>& bookmarks) {
  if (!FitsTheFormat(bookmarks)) CannotSave(path);
  std::optional<SafeFileWriter> writer;
  try {
    writer.emplace(path);
    writer->Write(Header(bookmarks.size()));
  } catch (const Error&) {
    CannotSave(path);
  }
  try {
    for (const TBookmarkNode& b : bookmarks) {
      writer->Write(NameLength(b));
      writer->Write(b.Name.data(), b.Name.size());
      writer->Write(Fields(b));
    }
  } catch (const Error&) {
    throw BookmarkFileError(BookmarkFileFault::kSaveFailed, "Error saving file.");
  }
  try {
    writer->Commit();
  } catch (const Error& e) {
    // Data that reaches the disk only when flushed fails here.
    if (std::string(e.what()) == kStreamWriteError)
      throw BookmarkFileError(BookmarkFileFault::kSaveFailed, "Error saving file.");
    CannotSave(path);
  }
}

}  // namespace rastik
