/*
 * Follows a journal on disk from its writer to whoever finds it later. JournalFile::Create makes
 * the file and holds it while the object lives; ListJournals and RemoveJournalsOlderThan pass over
 * a held file, so a test has to let the object go before it can expect to see the journal. Ages
 * are set by hand with SetFileModifiedMs.
 */
#include "history/journal_file.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/error.h"
#include "test_helpers.h"

namespace rastik {
namespace {

using testing::TempDir;

JournalHeader Header(const char* archive) { return {NowMs(), {archive, 10, 20, 30}}; }

TEST(JournalFile, AJournalIsOfferedOnlyOnceNoProgramWritesIt) {
  TempDir dir;
  const std::string folder = dir.File("journal");  // made by the first journal
  std::string path;
  {
    std::unique_ptr<JournalFile> journal = JournalFile::Create(folder, Header("/a.txd"));
    journal->Append(EncodeUndo());
    path = journal->Path();
    // Compared while the journal is still open, so the appended bytes must be in the file already,
    // not waiting for the close.
    EXPECT_EQ(journal->Size(), static_cast<std::int64_t>(std::filesystem::file_size(path)));
    // Its writer holds it: neither listed nor removed, however old.
    EXPECT_TRUE(ListJournals(folder).empty());
    // With the clock 1,000 seconds ahead and a limit of 0, age alone would let the file go.
    EXPECT_EQ(RemoveJournalsOlderThan(folder, NowMs() + 1'000'000, 0), 0);
  }
  // The writer is gone (closed, or killed): the work waits there.
  const std::vector<JournalEntry> kept = ListJournals(folder);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].path, path);
  EXPECT_EQ(kept[0].header.archive.path, "/a.txd");
  const std::optional<JournalContents> contents = ReadJournal(path);
  ASSERT_TRUE(contents);
  EXPECT_EQ(contents->ops.size(), 1u);
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::none);
}

TEST(JournalFile, NewestFirstAndOldOnesGo) {
  TempDir dir;
  const std::string folder = dir.Path().string();
  std::vector<std::string> paths;
  // The unique_ptr is a temporary that dies with the statement, so no journal is still held when
  // the folder is listed.
  for (const char* archive : {"/old.txd", "/new.txd", "/middle.txd"}) paths.push_back(JournalFile::Create(folder, Header(archive))->Path());
  const std::int64_t now = NowMs();
  const std::int64_t day = 24 * 60 * 60 * 1000;
  // The journal made second gets the newest time, so a list in order of creation would fail.
  ASSERT_TRUE(SetFileModifiedMs(paths[0], now - 40 * day));
  ASSERT_TRUE(SetFileModifiedMs(paths[1], now - day));
  ASSERT_TRUE(SetFileModifiedMs(paths[2], now - 2 * day));
  testing::WriteBytes(dir.File("other.rjournal"), {1, 2, 3});  // not a journal: never listed
  std::vector<JournalEntry> kept = ListJournals(folder);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0].header.archive.path, "/new.txd");
  EXPECT_EQ(kept[1].header.archive.path, "/middle.txd");
  EXPECT_EQ(kept[2].header.archive.path, "/old.txd");
  EXPECT_EQ(kept[0].modifiedMs, now - day);

  // At a limit of 30 days the journal aged 40 goes; those aged 1 and 2 stay.
  EXPECT_EQ(RemoveJournalsOlderThan(folder, now, 30 * day), 1);
  kept = ListJournals(folder);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(paths[0]));
}

TEST(JournalFile, AFolderThatCannotBeWrittenIsAnError) {
  TempDir dir;
  testing::WriteBytes(dir.File("file"), {1});
  EXPECT_THROW(JournalFile::Create(dir.File("file"), Header("/a.txd")), Error);
  EXPECT_TRUE(ListJournals(dir.File("missing")).empty());
  EXPECT_FALSE(ReadJournal(dir.File("missing")));
}

TEST(JournalFile, RemoveEndsTheJournal) {
  TempDir dir;
  std::unique_ptr<JournalFile> journal = JournalFile::Create(dir.Path().string(), Header(""));
  const std::string path = journal->Path();
  journal->Remove();
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_THROW(journal->Append(EncodeUndo()), Error);
}

}  // namespace
}  // namespace rastik
