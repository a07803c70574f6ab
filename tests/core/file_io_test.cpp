#include "common/file_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "test_helpers.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::ReadBytes;
using testing::TempDir;
using testing::WriteBytes;

std::set<std::string> Names(const TempDir& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
    names.insert(entry.path().filename().string());
  return names;
}

// Old files are replaced and new ones made; a file that cannot be written
// (the disk fills, or a folder has its name) keeps what was there, and no
// temporary file is left behind.
TEST(SafeFileBatch, EachFileInPlaceOrAsItWas) {
  TempDir dir;
  WriteBytes(dir.File("old"), {1, 2});
  WriteBytes(dir.File("full"), {3, 4});
  std::filesystem::create_directory(dir.File("folder"));

  SafeFileBatch batch;
  EXPECT_EQ(batch.Add(dir.File("old"), Bytes{5}), 0u);
  EXPECT_EQ(batch.Add(dir.File("new"), Bytes(70000, 6)), 1u);
  EXPECT_THROW(batch.Add(dir.File("full"), Bytes(5000, 7), WriteLimit{1000}), WriteError);
  EXPECT_THROW(batch.Add(dir.File("folder"), Bytes{8}), WriteError);
  // Nothing is replaced before the commit.
  EXPECT_EQ(ReadBytes(dir.File("old")), (Bytes{1, 2}));
  EXPECT_FALSE(std::filesystem::exists(dir.File("new")));

  EXPECT_TRUE(batch.Commit().empty());
  EXPECT_EQ(ReadBytes(dir.File("old")), (Bytes{5}));
  EXPECT_EQ(ReadBytes(dir.File("new")), Bytes(70000, 6));
  EXPECT_EQ(ReadBytes(dir.File("full")), (Bytes{3, 4}));
  EXPECT_EQ(Names(dir), (std::set<std::string>{"folder", "full", "new", "old"}));
}

// A target that turns into a folder before the commit fails alone.
TEST(SafeFileBatch, AFileThatCannotBePutInPlaceFailsAlone) {
  TempDir dir;
  SafeFileBatch batch;
  batch.Add(dir.File("a"), Bytes{1});
  batch.Add(dir.File("b"), Bytes{2});
  std::filesystem::create_directory(dir.File("a"));  // no file is renamed over a folder

  const auto failures = batch.Commit();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].first, 0u);
  EXPECT_EQ(failures[0].second.WhereItFailed(), WriteError::Stage::kReplace);
  EXPECT_EQ(ReadBytes(dir.File("b")), (Bytes{2}));
  EXPECT_EQ(Names(dir), (std::set<std::string>{"a", "b"}));
}

TEST(SafeFileBatch, ABatchNotCommittedChangesNothing) {
  TempDir dir;
  WriteBytes(dir.File("old"), {1});
  {
    SafeFileBatch batch;
    batch.Add(dir.File("old"), Bytes{2});
    batch.Add(dir.File("new"), Bytes{3});
  }
  EXPECT_EQ(ReadBytes(dir.File("old")), (Bytes{1}));
  EXPECT_EQ(Names(dir), (std::set<std::string>{"old"}));
}

}  // namespace
}  // namespace rastik
