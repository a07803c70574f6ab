/*
 * Tests a byte buffer that works like a stream with a position, and can also be loaded, saved,
 * shared and watched. Read and Write go through the position, while Overwrite takes an offset and
 * hands back a span to fill. Failed loads must keep the old bytes, and a save that fails part of
 * the way must keep the old file. The last tests cover snapshots, which must not see later writes,
 * and the watch, which is told of a write while the buffer still has its old size.
 */
#include "texture/texture_buffer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <thread>
#include <utility>

#include "common/error.h"
#include "common/file_io.h"
#include "test_helpers.h"

namespace rastik {
namespace {

using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

TextureBuffer Make(std::vector<std::uint8_t> bytes) {
  TextureBuffer b;
  b.Assign(std::move(bytes));
  return b;
}

TEST(TextureBuffer, ReadDeliversWhatIsThere) {
  TextureBuffer b = Make({1, 2, 3, 4, 5});
  std::uint8_t out[8] = {};
  b.SetPosition(3);
  // A short read returns the count it could deliver: from position 3 of 5 bytes, 2 of the 8 asked
  // for.
  EXPECT_EQ(b.Read(out, 8), 2);
  EXPECT_EQ(out[0], 4);
  EXPECT_EQ(out[1], 5);
  EXPECT_EQ(b.Position(), 5);
  EXPECT_EQ(b.Read(out, 8), 0);  // at the end
  b.SetPosition(9);
  EXPECT_EQ(b.Read(out, 1), 0);  // past the end
  // A negative position is kept as set and not moved to 0; reading there delivers nothing.
  b.SetPosition(-1);
  EXPECT_EQ(b.Read(out, 1), 0);
  EXPECT_EQ(b.Position(), -1);
  b.SetPosition(0);
  EXPECT_EQ(b.Read(out, -4), 0);
  EXPECT_EQ(b.Position(), 0);
}

TEST(TextureBuffer, WritePastTheEndGrowsWithZeros) {
  TextureBuffer b = Make({9, 9});
  const std::uint8_t data[2] = {7, 8};
  // The gap between the old end at 2 and the position at 5 is filled with zeros, and the two bytes
  // bring the size to 7.
  b.SetPosition(5);
  b.Write(data, 2);
  EXPECT_EQ(b.Size(), 7);
  EXPECT_EQ(std::vector<std::uint8_t>(b.Data(), b.Data() + 7),
            (std::vector<std::uint8_t>{9, 9, 0, 0, 0, 7, 8}));
  EXPECT_EQ(b.Position(), 7);

  b.SetPosition(1);
  b.Write(data, 2);  // inside: overwrite, no growth
  EXPECT_EQ(b.Size(), 7);
  EXPECT_EQ(b.Data()[1], 7);
  EXPECT_EQ(b.Data()[2], 8);
}

TEST(TextureBuffer, NegativePositionOrCountWritesNothing) {
  TextureBuffer b = Make({1});
  const std::uint8_t data[1] = {5};
  b.SetPosition(-3);
  b.Write(data, 1);
  EXPECT_EQ(b.Size(), 1);
  EXPECT_EQ(b.Position(), -3);
  b.SetPosition(4);
  // The position lies past the end, so this also shows that a negative count does not fill the
  // gap.
  b.Write(data, -1);
  EXPECT_EQ(b.Size(), 1);
}

TEST(TextureBuffer, WriteBeyondTheSigned32BitRangeFails) {
  TextureBuffer b;
  const std::uint8_t data[2] = {1, 2};
  // The position itself is accepted. The write would end at INT32_MAX + 2, and it must fail before
  // the buffer grows.
  b.SetPosition(INT32_MAX);
  try {
    b.Write(data, 2);
    FAIL() << "expected an error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Out of memory while expanding memory stream");
  }
  EXPECT_EQ(b.Size(), 0);
}

TEST(TextureBuffer, LoadAndSaveRoundTrip) {
  TempDir dir;
  std::vector<std::uint8_t> bytes(70000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  WriteBytes(dir.File("a.txd"), bytes);
  TextureBuffer b;
  b.LoadFromFile(dir.File("a.txd"));
  EXPECT_EQ(b.Size(), 70000);
  b.SaveToFile(dir.File("b.txd"));
  EXPECT_EQ(ReadBytes(dir.File("b.txd")), bytes);

  TextureBuffer empty;
  empty.SaveToFile(dir.File("empty.txd"));
  EXPECT_TRUE(ReadBytes(dir.File("empty.txd")).empty());
  // An absent file reads as empty too, so the check above does not prove that one was written.
  EXPECT_TRUE(std::filesystem::exists(dir.File("empty.txd")));
}

TEST(TextureBuffer, FailedLoadKeepsThePreviousContents) {
  TempDir dir;
  TextureBuffer b = Make({1, 2, 3});
  std::string missing = dir.File("missing.txd");
  try {
    b.LoadFromFile(missing);
    FAIL() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              "Cannot open file \"" + missing + "\". No such file or directory");
  }
  EXPECT_THROW(b.LoadFromFile(dir.Path().string()), Error);  // a folder
  EXPECT_EQ(b.Size(), 3);
  EXPECT_EQ(b.Data()[2], 3);
}

TEST(TextureBuffer, OversizedFileIsOutOfMemory) {
  TempDir dir;
  std::string big = dir.File("big.txd");
  WriteBytes(big, {});
  // The length is 2^31, one more than a signed 32-bit size can hold. Extending by truncate spares
  // the test from writing 2 GB.
  ASSERT_EQ(::truncate(big.c_str(), std::int64_t{INT32_MAX} + 1), 0);  // sparse
  TextureBuffer b = Make({4});
  try {
    b.LoadFromFile(big);
    FAIL() << "expected an error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Out of memory while expanding memory stream");
  }
  EXPECT_EQ(b.Size(), 1);
}

TEST(TextureBuffer, FailedSaveLeavesTheOldFileIntact) {
  TempDir dir;
  std::string target = dir.File("archive.txd");
  WriteBytes(target, {1, 2, 3, 4});
  TextureBuffer b;
  b.Assign(std::vector<std::uint8_t>(100000, 0xAB));

  try {
    b.SaveToFile(target, WriteLimit{5000});  // the disk fills part of the way
    // Unlike FAIL, this does not leave the test, so the checks of the old file and the folder
    // still run.
    ADD_FAILURE() << "expected an error";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Stream write error");
  }
  EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{1, 2, 3, 4}));
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);

  std::string noFolder = dir.File("nope/archive.txd");
  try {
    b.SaveToFile(noFolder);
    FAIL() << "expected an error";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + noFolder + "\". No such file or directory");
  }
}

TEST(TextureBuffer, SaveKeepsTheModeOfTheFileItReplaces) {
  TempDir dir;
  std::string target = dir.File("archive.txd");
  WriteBytes(target, {1});
  ::chmod(target.c_str(), 0640);
  TextureBuffer b = Make({5, 6});
  b.SaveToFile(target);
  struct stat st{};
  ASSERT_EQ(::stat(target.c_str(), &st), 0);
  // The mask drops the file type bits that st_mode also holds. A newly made file would otherwise
  // have the mode the process's umask gives it.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{5, 6}));
}

// A name at the folder's limit leaves no room for a longer temporary name;
// saving must work all the same, and replace the file in place.
TEST(TextureBuffer, SavesUnderANameAtTheLengthLimit) {
  TempDir dir;
  long limit = ::pathconf(dir.Path().c_str(), _PC_NAME_MAX);
  // pathconf returns -1 when it has no limit to report; stopping here also keeps the subtraction
  // below from wrapping around.
  ASSERT_GT(limit, 8);
  // The name is exactly as long as allowed: with a limit of 255, 251 letters and the four
  // characters of the ending.
  std::string target = dir.File(std::string(static_cast<std::size_t>(limit) - 4, 'n') + ".txd");
  WriteBytes(target, {1, 2, 3});
  Make({7, 8}).SaveToFile(target);
  EXPECT_EQ(ReadBytes(target), (std::vector<std::uint8_t>{7, 8}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                          std::filesystem::directory_iterator()),
            1);
}

}  // namespace
}  // namespace rastik

namespace rastik {
namespace {

// A snapshot keeps the bytes as they were while the buffer is written
// after it; the buffer copies them only while someone holds them.
TEST(TextureBuffer, SharedBytesAreCopiedOnlyOnWrite) {
  TextureBuffer b = Make(std::vector<std::uint8_t>(1000, 5));
  // This pointer serves only to tell whether the bytes have moved. An equal address later means
  // that nothing was copied.
  const std::uint8_t* before = b.Data();
  b.Overwrite(10, 4)[0] = 6;  // nobody shares them: in place
  EXPECT_EQ(b.Data(), before);

  TextureBuffer::Snapshot shared = b.Share();
  EXPECT_EQ(shared->data(), b.Data());  // sharing copies nothing
  // A reader on another thread, while the buffer is written on this one.
  std::thread reader([shared] {
    // The thread holds its own reference through the captured copy. It may meet 5, and 6 at index
    // 10, but a 7 would mean that a write reached the shared bytes.
    for (int pass = 0; pass < 200; ++pass)
      for (std::uint8_t v : *shared) ASSERT_TRUE(v == 5 || v == 6);
  });
  const std::uint8_t seven[3] = {7, 7, 7};
  // Bytes 998 and 999 are overwritten and one is added, so the buffer has 1001 bytes while the
  // snapshot stays at 1000.
  b.SetPosition(998);
  b.Write(seven, 3);  // copies, then grows
  b.Overwrite(0, 1)[0] = 7;
  // The thread must be joined before it goes out of scope, or its destructor ends the program.
  reader.join();
  EXPECT_NE(b.Data(), shared->data());
  EXPECT_EQ(shared->size(), 1000u);
  EXPECT_EQ((*shared)[0], 5);
  EXPECT_EQ((*shared)[999], 5);
  EXPECT_EQ(b.Size(), 1001);
  EXPECT_EQ(b.Data()[0], 7);
  EXPECT_EQ(b.Data()[10], 6);

  shared.reset();
  const std::uint8_t* owned = b.Data();
  b.Overwrite(1, 1)[0] = 8;  // its own again: in place
  EXPECT_EQ(b.Data(), owned);
}

TEST(TextureBuffer, OverwriteStaysInside) {
  TextureBuffer b = Make({1, 2, 3, 4});
  EXPECT_EQ(b.Overwrite(0, 4).size(), 4u);
  EXPECT_EQ(b.Overwrite(4, 0).size(), 0u);
  // The pairs are an end one past the last byte, a negative offset, a negative count, a sum that
  // overflows 32 bits, and an empty span beyond the end. An empty span exactly at the end is
  // allowed, as above.
  for (const auto& [offset, count] : {std::pair{3, 2}, {-1, 1}, {0, -1}, {INT32_MAX, 1}, {5, 0}})
    EXPECT_THROW(b.Overwrite(offset, count), std::out_of_range) << offset << " " << count;
}

// The watch hears of every write before it happens, with its span.
TEST(TextureBuffer, WatchIsToldOfEachWrite) {
  TextureBuffer b = Make(std::vector<std::uint8_t>(8, 0));
  std::vector<std::pair<std::int64_t, std::int64_t>> told;
  std::vector<std::int32_t> sizes;  // the buffer's size when told: before the write
  b.SetWriteWatch([&](std::int64_t offset, std::int64_t size) {
    told.emplace_back(offset, size);
    sizes.push_back(b.Size());
  });
  const std::uint8_t two[2] = {1, 2};
  b.SetPosition(7);
  // Told while the size is still 8; the write then ends at 9, the size seen at the next call.
  b.Write(two, 2);
  b.Overwrite(1, 3);
  b.SetPosition(-1);
  b.Write(two, 2);  // writes nothing: not told
  // Once the watch is taken off, the Resize below adds nothing to the lists.
  b.SetWriteWatch(nullptr);
  b.Resize(4);
  EXPECT_EQ(told, (std::vector<std::pair<std::int64_t, std::int64_t>>{{7, 2}, {1, 3}}));
  EXPECT_EQ(sizes, (std::vector<std::int32_t>{8, 9}));
}

}  // namespace
}  // namespace rastik
