/*
 * Checks the palette loader and the bounded file read beneath it against real files in a temporary
 * directory. Each loader test writes or omits a file, calls LoadActPalette directly or through
 * MessageOf, and compares palette bytes or the exact error text. File triples are red, green,
 * blue, while palette entries are blue, green, red and a zero byte, so expected indices run
 * backwards within an entry.
 */
#include "palette/act_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "common/error.h"
#include "common/file_io.h"
#include "test_helpers.h"

namespace rastik {
namespace {

using testing::TempDir;
using testing::WriteBytes;

std::array<std::uint8_t, 4> Entry(const Palette& p, int i) {
  return {p[4 * i], p[4 * i + 1], p[4 * i + 2], p[4 * i + 3]};
}

// Turns a failed load into its text. A load that succeeds gives "(no error)", so the comparison
// fails with a readable difference.
std::string MessageOf(const std::string& path) {
  try {
    LoadActPalette(path);
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(LoadActPalette, RedGreenBlueInFileOrderWithReservedZero) {
  TempDir dir;
  std::vector<std::uint8_t> bytes(800);
  // Neighbouring bytes differ by 13, so swapped channels or a shifted entry would show. The 32
  // bytes after the first 768 belong to no entry.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 13 + 1);
  WriteBytes(dir.File("a.act"), bytes);
  const Palette p = LoadActPalette(dir.File("a.act"));
  for (int i = 0; i < kPaletteEntries; ++i)
    ASSERT_EQ(Entry(p, i), (std::array<std::uint8_t, 4>{bytes[3 * i + 2], bytes[3 * i + 1], bytes[3 * i], 0}))
        << "entry " << i;
}

TEST(LoadActPalette, EntriesAShortFileDoesNotReachAreBlack) {
  TempDir dir;
  // These sizes stop at no data, after one channel, inside entry 1 and one byte before the end.
  for (std::size_t size : {0u, 1u, 5u, 767u}) {
    std::vector<std::uint8_t> bytes(size, 0xEE);
    WriteBytes(dir.File("short.act"), bytes);
    const Palette p = LoadActPalette(dir.File("short.act"));
    for (int i = 0; i < kPaletteEntries; ++i)
      for (int c = 0; c < 3; ++c) {
        // With 5 bytes, entry 1 has green from file byte 4 at p[5], but its blue would be file
        // byte 5, so p[4] must be 0.
        const std::size_t fileByte = 3 * static_cast<std::size_t>(i) + c;
        ASSERT_EQ(p[4 * i + 2 - c], fileByte < size ? 0xEE : 0) << size << " bytes, entry " << i;
      }
    for (int i = 0; i < kPaletteEntries; ++i) ASSERT_EQ(p[4 * i + 3], 0);
  }
}

TEST(LoadActPalette, AHugeFileIsReadOnlyAtItsStart) {
  TempDir dir;
  const std::string path = dir.File("huge.act");
  WriteBytes(path, std::vector<std::uint8_t>(768, 0x42));
  // A sparse 4 GiB tail: reading it whole would not fit the program's limits.
  ASSERT_EQ(::truncate(path.c_str(), std::int64_t{1} << 32), 0);
  const Palette p = LoadActPalette(path);
  EXPECT_EQ(Entry(p, 255), (std::array<std::uint8_t, 4>{0x42, 0x42, 0x42, 0}));
}

TEST(LoadActPalette, FilesThatCannotBeReadNameThePathAndTheReason) {
  TempDir dir;
  EXPECT_EQ(MessageOf(dir.File("missing.act")),
            "Cannot open file \"" + dir.File("missing.act") + "\". No such file or directory");
  EXPECT_EQ(MessageOf(dir.Path().string()),
            "Cannot open file \"" + dir.Path().string() + "\". Is a directory");
  // A named pipe with no writer must not hang the command.
  const std::string fifo = dir.File("pipe.act");
  // A plain blocking open for reading would wait here for a writer.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(MessageOf(fifo), "Cannot open file \"" + fifo + "\". Not a regular file");
  // Root bypasses permission bits, so the locked file would open and give no error.
  if (::geteuid() != 0) {
    WriteBytes(dir.File("locked.act"), std::vector<std::uint8_t>(768, 1));
    ::chmod(dir.File("locked.act").c_str(), 0);
    EXPECT_EQ(MessageOf(dir.File("locked.act")),
              "Cannot open file \"" + dir.File("locked.act") + "\". Permission denied");
  }
}

TEST(LoadActPalette, RelativePathsAreNamedInFull) {
  TempDir dir;
  const std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(dir.Path());
  const std::string message = MessageOf("nothing-here.act");
  // The working directory belongs to the whole process, so it is restored before the check.
  std::filesystem::current_path(cwd);
  EXPECT_EQ(message, "Cannot open file \"" + dir.File("nothing-here.act") + "\". No such file or directory");
}

TEST(ReadFileStart, StopsAtTheLimitOrTheEnd) {
  TempDir dir;
  WriteBytes(dir.File("f"), {1, 2, 3, 4, 5});
  EXPECT_EQ(ReadFileStart(dir.File("f"), 3), (std::vector<std::uint8_t>{1, 2, 3}));
  // A limit beyond the end gives the five bytes there are, without padding.
  EXPECT_EQ(ReadFileStart(dir.File("f"), 10), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(ReadFileStart(dir.File("f"), 0).empty());
}

}  // namespace
}  // namespace rastik
