/*
 * Checks the journal's byte format and its replay rules in memory, without touching the disk.
 * Records are encoded, joined behind a header and parsed back, whole or damaged, and the parser is
 * expected to keep the sound records at the front and drop the rest. Changes to the bookmark list
 * are also applied to the list they were made from. CheckJournalReplay gets sequences of
 * operations built by hand, and the content hash is tested on its own at the end.
 */
#include "history/journal_records.h"

#include <gtest/gtest.h>

#include "common/content_hash.h"

namespace rastik {
namespace {

using Bytes = std::vector<std::uint8_t>;

// A change of both kinds: bytes 8 to 11 are overwritten in place, while the write at 60 replaces
// the last 4 of the 64 bytes and adds 6 new ones. Both edits have to run inside the callback for
// Record to see them.
ArchiveChange SomeChange() {
  TextureBuffer buffer;
  buffer.Assign(Bytes(64, 7));
  return ArchiveChange::Record(buffer, [&] {
    for (std::uint8_t& b : buffer.Overwrite(8, 4)) b = 0xAA;
    buffer.SetPosition(60);
    const Bytes tail(10, 0x55);  // grows the archive to 70
    buffer.Write(tail.data(), 10);
  });
}

// The arguments reach the view, the palette and its source, so two calls that differ in all three
// give states that differ in each part, and a mix-up of before and after shows.
JournalShown Shown(std::int32_t offset, std::uint8_t colour, const char* source) {
  JournalShown s;
  s.view = {offset, 16, 4, 4, TextureLayout::kNative4, 32, 8};
  s.palette.fill(colour);
  s.paletteSource = source;
  return s;
}

// Bookmarks differ only by name, so equal names make equal bookmarks, which the cases with
// repeated names rely on. The palette byte, layout and stored width are set beyond the
// constructor's arguments so that a record which loses them fails the comparison. An empty list
// goes with -1 as its selection.
JournalList List(std::initializer_list<const char*> names, std::int32_t selected) {
  JournalList list;
  for (const char* name : names) {
    TBookmarkNode b(name, 0x100, 32, 16, 8);
    b.Palette[5] = 9;
    b.Layout = TextureLayout::kLinear;
    b.StoredWidth = 64;
    list.bookmarks.push_back(b);
  }
  list.selected = selected;
  return list;
}

// Records follow the header end to end with nothing between them. The tests below rely on this:
// the size of a journal with one record is the offset at which a second one starts.
Bytes Journal(const std::vector<Bytes>& records) {
  Bytes file = EncodeJournalHeader({1234, {"/tmp/a b.txd", 64, 99, 0xFEEDull}});
  for (const Bytes& r : records) file.insert(file.end(), r.begin(), r.end());
  return file;
}

TEST(JournalRecords, EveryRecordReadsBackAsWritten) {
  const ArchiveChange change = SomeChange();
  // The name "b\x80" is not valid UTF-8, so bookmark names have to come back as raw bytes. The
  // last record is written with the inverse flag set, the others without it.
  const Bytes file = Journal({EncodeArchiveStep("Import \xC3\xA9.bmp", change, Shown(0, 1, "grey"),
                                                Shown(0x40, 2, "TIM2 palette"), false),
                              EncodeListStep("Add bookmark", List({}, -1), List({"a", "b\x80"}, 1)), EncodeUndo(),
                              EncodeRedo(), EncodeArchiveStep("Import", change, Shown(0, 1, "x"), Shown(0, 3, "y"), true)});
  const std::optional<JournalContents> journal = ParseJournal(file);
  ASSERT_TRUE(journal);
  EXPECT_FALSE(journal->cutShort);
  EXPECT_EQ(journal->header, (JournalHeader{1234, {"/tmp/a b.txd", 64, 99, 0xFEEDull}}));
  ASSERT_EQ(journal->ops.size(), 5u);

  const auto& step = std::get<JournalArchiveStep>(journal->ops[0]);
  EXPECT_EQ(step.text, "Import \xC3\xA9.bmp");
  EXPECT_EQ(step.change, change);
  EXPECT_EQ(step.before, Shown(0, 1, "grey"));
  EXPECT_EQ(step.after, Shown(0x40, 2, "TIM2 palette"));
  const auto& list = std::get<JournalListStep>(journal->ops[1]);
  EXPECT_EQ(list.before, List({}, -1));
  EXPECT_EQ(list.after, List({"a", "b\x80"}, 1));
  EXPECT_TRUE(std::holds_alternative<JournalUndo>(journal->ops[2]));
  EXPECT_TRUE(std::holds_alternative<JournalRedo>(journal->ops[3]));
  // The inverse step takes the change back and trades what was shown.
  const auto& inverse = std::get<JournalArchiveStep>(journal->ops[4]);
  EXPECT_EQ(inverse.change, change.Inverse());
  EXPECT_EQ(inverse.before, Shown(0, 3, "y"));
  EXPECT_EQ(inverse.after, Shown(0, 1, "x"));
}

// A kill in the middle of a write leaves part of the last record: however
// much of it reached the file, it is dropped and the rest is read.
TEST(JournalRecords, ARecordCutShortIsDroppedAtEveryLength) {
  const Bytes whole = Journal({EncodeUndo(), EncodeArchiveStep("Import", SomeChange(), {}, {}, false)});
  const std::size_t lastStart = Journal({EncodeUndo()}).size();
  for (std::size_t size = lastStart; size < whole.size(); ++size) {
    const std::optional<JournalContents> journal = ParseJournal({whole.data(), size});
    ASSERT_TRUE(journal) << size;
    EXPECT_EQ(journal->ops.size(), 1u) << size;
    // At size == lastStart the data ends exactly between two records, which is a complete journal
    // of one operation; a single byte more is the start of a record that never ends.
    EXPECT_EQ(journal->cutShort, size > lastStart) << size;
  }
  EXPECT_EQ(ParseJournal(whole)->ops.size(), 2u);
}

TEST(JournalRecords, ASpoiltByteDropsItsRecordAndWhatFollows) {
  const Bytes header = Journal({});
  const Bytes whole = Journal({EncodeUndo(), EncodeListStep("x", List({"a"}, 0), List({}, -1)), EncodeRedo()});
  const std::size_t second = Journal({EncodeUndo()}).size();
  // Walks over each byte of the middle record. The redo behind it stays intact and still must not
  // be read, so one operation is left, not two.
  for (std::size_t at = second; at < whole.size() - EncodeRedo().size(); ++at) {
    Bytes spoilt = whole;
    spoilt[at] ^= 0x20;
    const std::optional<JournalContents> journal = ParseJournal(spoilt);
    ASSERT_TRUE(journal);
    EXPECT_EQ(journal->ops.size(), 1u) << at;
    EXPECT_TRUE(journal->cutShort);
  }
  // A file whose header is not sound is no journal at all.
  for (std::size_t at : {std::size_t{0}, std::size_t{9}, header.size() - 1}) {
    Bytes spoilt = whole;
    spoilt[at] ^= 1;
    EXPECT_FALSE(ParseJournal(spoilt)) << at;
  }
  EXPECT_FALSE(ParseJournal({}));
  EXPECT_EQ(ParseJournalHeader(whole)->archive.path, "/tmp/a b.txd");
}

struct ListChangeCase {
  const char* name;
  JournalList before, after;
  std::size_t between;  // bookmarks the record carries
};

class JournalListChangeTest : public ::testing::TestWithParam<ListChangeCase> {};

// A change is read back and applied to the list before it: the list after,
// with only the bookmarks that changed in the record.
TEST_P(JournalListChangeTest, OnlyWhatChangedIsKeptAndItMakesTheListAfter) {
  const ListChangeCase& c = GetParam();
  const std::optional<JournalContents> journal = ParseJournal(Journal({EncodeListChange("edit", c.before, c.after)}));
  ASSERT_TRUE(journal && journal->ops.size() == 1);
  const auto& change = std::get<JournalListChange>(journal->ops[0]);
  EXPECT_EQ(change.between.size(), c.between);
  EXPECT_EQ(change.selectedBefore, c.before.selected);
  // The result is an optional, so a change that is refused compares unequal to the list after and
  // fails here too.
  EXPECT_EQ(ApplyListChange(c.before, change), c.after);
  // Another list than the one it was made from does not take it.
  JournalList longer = c.before;
  longer.bookmarks.push_back(TBookmarkNode("other", 1, 2, 3, 4));
  EXPECT_FALSE(ApplyListChange(longer, change));
}

// Works on its own copy of the list; the selection stays as the caller gave it.
JournalList Renamed(JournalList list, std::size_t at) {
  list.bookmarks[at].Name = "renamed";
  return list;
}

// The last number is what remains once the bookmarks shared at the front and at the back are left
// out. Renaming c in a, b, c, d shares a and b in front and d behind, so 1 is carried; deleting b
// from a, b, c shares a and c, so 0 are.
INSTANTIATE_TEST_SUITE_P(
    Edits, JournalListChangeTest,
    ::testing::Values(ListChangeCase{"rename", List({"a", "b", "c", "d"}, 1), Renamed(List({"a", "b", "c", "d"}, 2), 2), 1},
                      ListChangeCase{"add", List({"a", "b"}, 0), List({"a", "b", "c"}, 2), 1},
                      ListChangeCase{"delete", List({"a", "b", "c"}, 1), List({"a", "c"}, 1), 0},
                      ListChangeCase{"clear", List({"a", "b", "c"}, 1), List({}, -1), 0},
                      ListChangeCase{"fromNothing", List({}, -1), List({"a", "b"}, 0), 2},
                      ListChangeCase{"selectionOnly", List({"a"}, -1), List({"a"}, 0), 0},
                      // Equal neighbours: what is kept at the front is not counted again at the back.
                      ListChangeCase{"repeated", List({"a", "a", "a"}, 0), List({"a", "a"}, 0), 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct ReplayCase {
  const char* name;
  std::vector<JournalOp> ops;
  // Size of the archive the replay starts from.
  std::int64_t size;
  bool fits;
};

// Only the sizes matter to the cases below, so the step carries no pieces, no text and empty shown
// states.
JournalArchiveStep Resize(std::int32_t from, std::int32_t to) { return {"", ArchiveChange::FromPieces(from, to, {}), {}, {}}; }

class JournalReplayTest : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(JournalReplayTest, OnlyWhatAHistoryCanDoIsReplayed) {
  JournalContents journal;
  journal.ops = GetParam().ops;
  // CheckJournalReplay returns a value when the journal does not fit, so an empty result means
  // that it does.
  EXPECT_EQ(!CheckJournalReplay(journal, GetParam().size).has_value(), GetParam().fits);
}

// In "steps" the archive goes from 10 to 20 to 5, back to 20 by the undo and to 5 again by the
// redo. In "wrongStart" the second step expects 10 but finds 20. In "listChanges" the first number
// of a change is the list size it expects, and the list goes through 2, 3, 2, 0, 2 and 0
// bookmarks, so the last change rightly expects 0. "listChangeFirst" fails even with size 0,
// because no whole list came before it.
INSTANTIATE_TEST_SUITE_P(
    Cases, JournalReplayTest,
    ::testing::Values(ReplayCase{"steps", {Resize(10, 20), Resize(20, 5), JournalUndo{}, JournalRedo{}}, 10, true},
                      ReplayCase{"wrongStart", {Resize(10, 20), Resize(10, 5)}, 10, false},
                      ReplayCase{"wrongArchive", {Resize(10, 20)}, 11, false},
                      ReplayCase{"undoPastStart", {Resize(10, 20), JournalUndo{}, JournalUndo{}}, 10, false},
                      ReplayCase{"redoWithNothingUndone", {Resize(10, 20), JournalRedo{}}, 10, false},
                      // A new step after an undo drops the step undone.
                      ReplayCase{"branch", {Resize(10, 20), JournalUndo{}, JournalListStep{}, JournalRedo{}}, 10, false},
                      ReplayCase{"undoneSizes", {Resize(10, 20), JournalUndo{}, Resize(10, 30)}, 10, true},
                      // A list change acts on the list a whole list said, as undo and redo left it.
                      ReplayCase{"listChanges",
                                 {JournalListStep{"", List({}, -1), List({"a", "b"}, 0)},
                                  JournalListChange{"", 2, 2, 0, {TBookmarkNode("c", 0, 1, 1, 8)}}, JournalUndo{},
                                  JournalListChange{"", 2, 0, 0, {}}, JournalUndo{}, JournalUndo{},
                                  JournalListChange{"", 0, 0, 0, {}}},
                                 10, true},
                      ReplayCase{"listChangeFirst", {JournalListChange{"", 0, 0, 0, {}}}, 10, false},
                      ReplayCase{"listChangeOfAnotherSize",
                                 {JournalListStep{"", List({}, -1), List({"a"}, 0)}, JournalListChange{"", 2, 0, 0, {}}},
                                 10, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ContentHash, PiecesHashAsTheWholeAndEveryByteCounts) {
  Bytes bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 31 + 7);
  const std::uint64_t whole = ContentHash(bytes);
  // Cut 0 makes the first piece empty, and 31, 32 and 33 fall around a 32-byte boundary, where a
  // hasher that gathers its input in blocks could lose or repeat bytes.
  for (std::size_t cut : {0, 1, 31, 32, 33, 500, 999}) {
    ContentHasher hasher;
    hasher.Add({bytes.data(), cut});
    hasher.Add({bytes.data() + cut, bytes.size() - cut});
    EXPECT_EQ(hasher.Finish(), whole) << cut;
  }
  for (std::size_t at : {0, 17, 511, 999}) {
    Bytes other = bytes;
    other[at] ^= 1;
    EXPECT_NE(ContentHash(other), whole) << at;
  }
  // The length counts, and so does the second argument: the same bytes with 1 there must hash
  // differently.
  EXPECT_NE(ContentHash({bytes.data(), 999}), whole);
  EXPECT_NE(ContentHash(bytes, 1), whole);
}

}  // namespace
}  // namespace rastik
