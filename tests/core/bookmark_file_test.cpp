/*
 * Pins down the bookmark list format byte by byte, and how reading and writing fail. The helpers
 * build expected files by hand, so the writer is compared with an independent layout and the
 * reader can be given files the writer would not produce. A file is a magic and a count, then the
 * records, then optional blocks for layouts and stored sizes; damage up to the last record refuses
 * the whole file, while damage in an optional block costs only that block. Tests that touch the
 * disk work in a temporary folder of their own.
 */
#include "bookmarks/bookmark_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "common/file_io.h"
#include "test_helpers.h"

namespace rastik {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;
using Bytes = std::vector<std::uint8_t>;

// Appends the value low byte first, so 512 becomes 00 02 00 00. The cast to unsigned makes
// negative values shift as plain bit patterns: -1 becomes four FF bytes.
void Put32(Bytes& b, std::int32_t value) {
  const auto v = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

Bytes Header(std::int32_t count) {
  Bytes b = {0x00, 0x42, 0x4D, 0x4C};
  Put32(b, count);
  return b;
}

// A record as the format lays it out, written independently of the writer.
void AppendRecord(Bytes& b, std::int32_t nameLength, const std::string& name, std::int32_t offset,
                  std::int32_t width, std::int32_t height, std::int32_t bpp, const Palette& palette) {
  // The length is a parameter of its own and need not match the name, which lets tests write
  // negative or oversized lengths in front of any name bytes.
  Put32(b, nameLength);
  b.insert(b.end(), name.begin(), name.end());
  for (std::int32_t v : {offset, width, height, bpp}) Put32(b, v);
  b.insert(b.end(), palette.begin(), palette.end());
}

TBookmarkNode Node(std::string name, std::int32_t offset, std::int32_t width, std::int32_t height,
                   std::int32_t bpp, const Palette& palette) {
  TBookmarkNode n(std::move(name), offset, width, height, bpp);
  n.Palette = palette;
  return n;
}

// The generator is taken by reference and moves on, so successive calls give different palettes.
Palette RandomPalette(std::mt19937& rng) {
  Palette p;
  for (auto& v : p) v = static_cast<std::uint8_t>(rng());
  return p;
}

// The fixed seed makes every call return an equal list, which tests rely on when they save one
// call's result and compare with another's. The entries sit at the edges of the format: an empty
// name, a name with a zero byte inside (hence the explicit length 8), a name of 3000 bytes, and
// extreme or odd numbers that must pass through unchanged.
std::vector<TBookmarkNode> SampleList() {
  std::mt19937 rng(42);
  return {Node("Bookmark", 0, 512, 512, 4, GreyRamp()),
          Node("", -1, -1, 0, 8, RandomPalette(rng)),
          Node(std::string("caf\xE9 \x80\0x", 8), 0x7FFFFFFF, INT32_MIN, 3, 5, RandomPalette(rng)),
          Node(std::string(3000, 'n'), 0x1A40, 256, 128, 8, RandomPalette(rng))};
}

// Runs the action and returns the fault it throws, with the message copied out on request. Other
// exception types are not caught here and fail the test by themselves.
BookmarkFileFault FaultOf(const std::function<void()>& action, std::string* message = nullptr) {
  try {
    action();
  } catch (const BookmarkFileError& e) {
    if (message) *message = e.what();
    return e.Fault();
  }
  // The failure is recorded before returning, so a test that expects kCannotOpen still fails when
  // nothing was thrown; the value below only satisfies the return type.
  ADD_FAILURE() << "no error";
  return BookmarkFileFault::kCannotOpen;
}

TEST(BookmarkFile, OneDefaultBookmarkByteByByte) {
  TempDir dir;
  const std::string path = dir.File("one.bml");
  WriteBookmarkFile(path, {Node("Bookmark", 0, 512, 512, 4, GreyRamp())});
  const Bytes file = ReadBytes(path);
  // 8 bytes of header, 4 of name length, 8 of name, 16 for the four numbers and 1024 of palette.
  ASSERT_EQ(file.size(), 1060u);
  Bytes expected = {0x00, 0x42, 0x4D, 0x4C, 0x01, 0x00, 0x00, 0x00,  // magic, count 1
                    0x08, 0x00, 0x00, 0x00, 'B',  'o',  'o',  'k',  'm', 'a', 'r', 'k',
                    0x00, 0x00, 0x00, 0x00,   // offset
                    0x00, 0x02, 0x00, 0x00,   // width 512
                    0x00, 0x02, 0x00, 0x00,   // height 512
                    0x04, 0x00, 0x00, 0x00};  // bpp 4
  for (int i = 0; i < 256; ++i)
    expected.insert(expected.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                                     static_cast<std::uint8_t>(i), 0x00});
  EXPECT_EQ(file, expected);
}

TEST(BookmarkFile, EmptyList) {
  TempDir dir;
  const std::string path = dir.File("empty.bml");
  WriteBookmarkFile(path, {});
  EXPECT_EQ(ReadBytes(path), (Bytes{0x00, 0x42, 0x4D, 0x4C, 0, 0, 0, 0}));
  EXPECT_TRUE(ReadBookmarkFile(path).empty());
}

TEST(BookmarkFile, WritesExactlyTheFormatsBytes) {
  const std::vector<TBookmarkNode> list = SampleList();
  Bytes expected = Header(static_cast<std::int32_t>(list.size()));
  std::size_t names = 0;
  for (const TBookmarkNode& n : list) {
    AppendRecord(expected, static_cast<std::int32_t>(n.Name.size()), n.Name, n.Offset, n.Width, n.Height, n.Bpp, n.Palette);
    names += n.Name.size();
  }
  const Bytes bytes = BookmarkListBytes(list);
  // Each record has 1044 bytes besides its name: 4 for the length, 16 for the numbers and 1024 for
  // the palette. Here that is 8 + 4 * 1044 + 3016 = 7200.
  EXPECT_EQ(bytes.size(), 8 + list.size() * 1044 + names);
  EXPECT_EQ(bytes, expected);

  TempDir dir;
  WriteBookmarkFile(dir.File("list.bml"), list);
  EXPECT_EQ(ReadBytes(dir.File("list.bml")), expected);
}

TEST(BookmarkFile, SaveLoadSaveGivesTheSameList) {
  TempDir dir;
  const std::vector<TBookmarkNode> list = SampleList();
  WriteBookmarkFile(dir.File("a.bml"), list);
  const std::vector<TBookmarkNode> loaded = ReadBookmarkFile(dir.File("a.bml"));
  EXPECT_EQ(loaded, list);
  WriteBookmarkFile(dir.File("b.bml"), loaded);
  // Comparing the two files as bytes also catches a difference that comparing bookmarks would
  // overlook.
  EXPECT_EQ(ReadBytes(dir.File("b.bml")), ReadBytes(dir.File("a.bml")));
}

TEST(BookmarkFile, CountLimits) {
  struct Case {
    std::int32_t count;
    bool accepted;
  };
  // The accepted range is 0 to 10000, both ends included. Record k gets offset k, so the last
  // offset, 9999 for the largest list, shows that the records were read in order to the end.
  for (Case c : {Case{0, true}, Case{1, true}, Case{10000, true}, Case{10001, false}, Case{-1, false},
                 Case{INT32_MIN, false}, Case{INT32_MAX, false}}) {
    Bytes file = Header(c.count);
    if (c.accepted)
      for (std::int32_t k = 0; k < c.count; ++k) AppendRecord(file, 0, "", k, 1, 2, 8, GreyRamp());
    if (c.accepted) {
      const std::vector<TBookmarkNode> list = ParseBookmarkList(file);
      ASSERT_EQ(list.size(), static_cast<std::size_t>(c.count));
      // back() on an empty vector is undefined, so the list of no bookmarks must skip this check.
      if (c.count > 0) {
        EXPECT_EQ(list.back().Offset, c.count - 1);
      }
    } else {
      EXPECT_EQ(FaultOf([&] { ParseBookmarkList(file); }), BookmarkFileFault::kInvalidFormat) << c.count;
    }
  }
}

TEST(BookmarkFile, WrongOrShortHeaderIsNotABookmarkList) {
  const Bytes good = Header(0);
  std::vector<Bytes> files = {Bytes{'B', 'M', 'L', 0, 0, 0, 0, 0}, Bytes{'B', 'M', 'L', 0, 0, 0, 0},
                              Bytes{0x01, 0x42, 0x4D, 0x4C, 0, 0, 0, 0}, Bytes{0x00, 0x42, 0x4D, 0x4D, 0, 0, 0, 0}};
  // Adds every proper prefix of a good header, from 0 to 7 bytes; the full 8 bytes would be a
  // valid empty list.
  for (std::size_t size = 0; size < good.size(); ++size) files.emplace_back(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
  for (const Bytes& f : files) {
    std::string message;
    EXPECT_EQ(FaultOf([&] { ParseBookmarkList(f); }, &message), BookmarkFileFault::kInvalidFormat) << f.size() << " bytes";
    EXPECT_EQ(message, "Invalid file format.");
  }
}

TEST(BookmarkFile, NegativeNameLengthIsAnEmptyName) {
  Bytes file = Header(2);
  const Palette p = GreyRamp();
  // A length of -5 is followed directly by the offset field, with no name bytes and no step
  // backwards. The second record would come out shifted if the reader moved by anything but 0.
  AppendRecord(file, -5, "", 11, 12, 13, 4, p);
  AppendRecord(file, 2, "ok", 21, 22, 23, 8, p);
  const std::vector<TBookmarkNode> list = ParseBookmarkList(file);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], Node("", 11, 12, 13, 4, p));
  EXPECT_EQ(list[1], Node("ok", 21, 22, 23, 8, p));

  // Saved again, the length comes back as 0 and the rest is as it was.
  Bytes expected = Header(2);
  AppendRecord(expected, 0, "", 11, 12, 13, 4, p);
  AppendRecord(expected, 2, "ok", 21, 22, 23, 8, p);
  EXPECT_EQ(BookmarkListBytes(list), expected);
}

TEST(BookmarkFile, BytesAfterTheLastRecordAreIgnored) {
  const std::vector<TBookmarkNode> list = SampleList();
  Bytes file = BookmarkListBytes(list);
  const std::size_t size = file.size();
  file.insert(file.end(), {1, 2, 3, 4, 5});
  EXPECT_EQ(ParseBookmarkList(file), list);
  // The extra bytes are dropped on reading, so saving the list again gives the size it had before
  // they were added.
  EXPECT_EQ(BookmarkListBytes(ParseBookmarkList(file)).size(), size);
}

// Layouts other than the block arrangement go in one block after the
// records: a reader of the format that stops at the last record reads every
// record as it is, and a block that is spoilt is ignored as trailing bytes.
TEST(BookmarkFile, LayoutsFollowTheRecords) {
  std::vector<TBookmarkNode> list = SampleList();
  const Bytes plain = BookmarkListBytes(list);
  list[1].Layout = TextureLayout::kLinear;
  list[3].Layout = TextureLayout::kNative4;
  const Bytes file = BookmarkListBytes(list);
  Bytes expected = plain;
  expected.insert(expected.end(), {0x00, 0x4C, 0x41, 0x59});
  // After the block's magic come its version, 1, and the number of bookmarks, then one code byte
  // per bookmark in list order. The codes are 1 for the linear bookmark, 3 for kNative4 and 0 for
  // the two that keep the block arrangement.
  Put32(expected, 1);
  Put32(expected, 4);
  expected.insert(expected.end(), {0, 1, 0, 3});
  EXPECT_EQ(file, expected);
  EXPECT_EQ(ParseBookmarkList(file), list);

  // What the records alone say is the list without its layouts.
  std::vector<TBookmarkNode> records = list;
  for (TBookmarkNode& b : records) b.Layout = TextureLayout::kSwizzled;
  EXPECT_EQ(ParseBookmarkList(plain), records);
  struct Spoilt {
    const char* what;
    std::size_t at;  // from the block's start; past it: the block cut there
    std::uint8_t value;
  };
  // The block is 16 bytes long. Cutting at 15 loses only the last code and cutting at 10 ends
  // inside the count, while a count of 3 disagrees with the four records. In each case all the
  // layouts are dropped, not just the damaged one.
  for (const Spoilt& c : {Spoilt{"magic", 1, 0x4D}, Spoilt{"version", 4, 2}, Spoilt{"count", 8, 3},
                          Spoilt{"cut in the codes", 15, 0}, Spoilt{"cut in the header", 10, 0}}) {
    Bytes bad = file;
    // Tests whether the description starts with "cut": those cases shorten the file, the others
    // overwrite one byte.
    if (std::string(c.what).rfind("cut", 0) == 0)
      bad.resize(plain.size() + c.at);
    else
      bad[plain.size() + c.at] = c.value;
    EXPECT_EQ(ParseBookmarkList(bad), records) << c.what;
  }
  Bytes unknown = file;
  unknown.back() = 9;  // a code this program does not know reads as the block arrangement
  EXPECT_EQ(ParseBookmarkList(unknown)[3].Layout, TextureLayout::kSwizzled);
}

// Stored sizes go in a block of their own after the layouts' (or after the
// records when there is none), so that a reader that knows only layouts
// still reads them, and one that knows neither reads every record.
TEST(BookmarkFile, StoredSizesFollowTheLayouts) {
  std::vector<TBookmarkNode> list = SampleList();
  const Bytes plain = BookmarkListBytes(list);
  list[0].StoredWidth = 1024;
  list[0].StoredHeight = 512;
  list[2].StoredWidth = -7;  // kept as it is, like every other field
  Bytes expected = plain;
  expected.insert(expected.end(), {0x00, 0x50, 0x41, 0x44});
  // Version 1 and count 4, then a width and height pair for every bookmark, with 0 and 0 where
  // nothing was set. One bookmark with a stored size is enough for the block to list them all.
  for (std::int32_t v : {1, 4, 1024, 512, 0, 0, -7, 0, 0, 0}) Put32(expected, v);
  const Bytes storedOnly = BookmarkListBytes(list);
  EXPECT_EQ(storedOnly, expected);
  EXPECT_EQ(ParseBookmarkList(storedOnly), list);

  list[3].Layout = TextureLayout::kLinear;
  const Bytes both = BookmarkListBytes(list);
  EXPECT_EQ(ParseBookmarkList(both), list);
  // Read as far as the layouts' block, and as far as the records.
  std::vector<TBookmarkNode> layoutsOnly = list;
  // Zero is what a bookmark holds when no block gave it a stored size.
  for (TBookmarkNode& b : layoutsOnly) b.StoredWidth = b.StoredHeight = 0;
  std::vector<TBookmarkNode> records = layoutsOnly;
  for (TBookmarkNode& b : records) b.Layout = TextureLayout::kSwizzled;
  // The layouts' block takes 12 bytes of header and one byte per bookmark, 16 here, so the cut
  // falls exactly between the two blocks.
  const std::size_t layoutsEnd = plain.size() + 12 + list.size();
  EXPECT_EQ(ParseBookmarkList(Bytes(both.begin(), both.begin() + static_cast<std::ptrdiff_t>(layoutsEnd))),
            layoutsOnly);
  EXPECT_EQ(ParseBookmarkList(plain), records);
  // A stored-size block cut short is ignored, the layouts before it kept.
  EXPECT_EQ(ParseBookmarkList(Bytes(both.begin(), both.end() - 1)), layoutsOnly);
}

// A file that ends before its records do is refused as a whole, wherever it ends.
TEST(BookmarkFile, FileCutShortIsRefused) {
  const Bytes file = BookmarkListBytes(SampleList());
  // Starts at 8 because shorter files fail on the header already. The sample list has no optional
  // blocks, so every byte up to the last belongs to a record and no cut can pass as missing
  // trailing data.
  for (std::size_t size = 8; size < file.size(); ++size) {
    const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
    ASSERT_EQ(FaultOf([&] { ParseBookmarkList(cut); }), BookmarkFileFault::kInvalidFormat) << size;
  }
}

TEST(BookmarkFile, NameLongerThanTheFileIsRefusedWithoutAllocatingIt) {
  // 1045 is exactly what follows the length field here: 5 name bytes, 16 of numbers and 1024 of
  // palette. The name alone would fit, but nothing would be left for the record's other fields, so
  // the check has to count those too.
  for (std::int32_t length : {INT32_MAX, 2000000000, 1045}) {
    Bytes file = Header(1);
    AppendRecord(file, length, "short", 0, 0, 0, 0, GreyRamp());
    EXPECT_EQ(FaultOf([&] { ParseBookmarkList(file); }), BookmarkFileFault::kInvalidFormat) << length;
  }
}

TEST(BookmarkFile, FileThatCannotBeOpened) {
  TempDir dir;
  const std::string missing = dir.File("missing.bml");
  std::string message;
  EXPECT_EQ(FaultOf([&] { ReadBookmarkFile(missing); }, &message), BookmarkFileFault::kCannotOpen);
  EXPECT_EQ(message, "Cannot open \"" + AbsolutePath(missing) + "\"");

  // Opening a pipe for reading normally waits for a writer, and none comes here. A reader that did
  // not turn it away would hang the test rather than fail it.
  const std::string fifo = dir.File("pipe.bml");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(FaultOf([&] { ReadBookmarkFile(fifo); }), BookmarkFileFault::kCannotOpen) << "refused at once";

  // A folder exists and may even open for reading on POSIX systems, yet it has to count as a file
  // that cannot be opened.
  EXPECT_EQ(FaultOf([&] { ReadBookmarkFile(dir.Path().string()); }), BookmarkFileFault::kCannotOpen);
}

TEST(BookmarkFile, FileThatCannotBeCreated) {
  TempDir dir;
  const std::string path = dir.File("no-such-folder/list.bml");
  std::string message;
  EXPECT_EQ(FaultOf([&] { WriteBookmarkFile(path, SampleList()); }, &message), BookmarkFileFault::kCannotSave);
  EXPECT_EQ(message, "Cannot save \"" + AbsolutePath(path) + "\"");
  EXPECT_EQ(FaultOf([&] { WriteBookmarkFile(dir.Path().string(), {}); }), BookmarkFileFault::kCannotSave);
}

// A full disk part of the way leaves the old file as it was and no
// temporary file behind.
TEST(BookmarkFile, FailedSaveKeepsTheOldFile) {
  TempDir dir;
  const std::string path = dir.File("list.bml");
  const Bytes old = {0x00, 0x42, 0x4D, 0x4C, 0, 0, 0, 0, 'o', 'l', 'd'};
  WriteBytes(path, old);
  struct Case {
    std::int64_t limit;
    BookmarkFileFault fault;
    const char* message;
  };
  // The limit is the number of bytes that can be written before the save fails. Below 8 the header
  // does not fit and the fault is kCannotSave; from 8 on it is kSaveFailed. 100 falls in the first
  // record's palette and 3100 in the third's, which spans bytes 2132 to 3155. A null message
  // stands for the one that names the path.
  for (Case c : {Case{0, BookmarkFileFault::kCannotSave, nullptr}, Case{5, BookmarkFileFault::kCannotSave, nullptr},
                 Case{8, BookmarkFileFault::kSaveFailed, "Error saving file."},
                 Case{100, BookmarkFileFault::kSaveFailed, "Error saving file."},
                 Case{3100, BookmarkFileFault::kSaveFailed, "Error saving file."}}) {
    std::string message;
    const BookmarkFileFault fault =
        FaultOf([&] { WriteBookmarkFile(path, SampleList(), WriteLimit{c.limit}); }, &message);
    EXPECT_EQ(fault, c.fault) << "limit " << c.limit;
    EXPECT_EQ(message, c.message ? std::string(c.message) : "Cannot save \"" + AbsolutePath(path) + "\"");
    EXPECT_EQ(ReadBytes(path), old) << "limit " << c.limit;
    // Counts the folder's entries: only the old file may remain.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  }
  // Without a limit the same save replaces the old file, so the failed attempts left nothing that
  // blocks a later one.
  WriteBookmarkFile(path, SampleList());
  EXPECT_EQ(ReadBookmarkFile(path), SampleList());
}

}  // namespace
}  // namespace rastik
