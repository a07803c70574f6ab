#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "bookmarks/bookmark_node.h"
#include "history/archive_change.h"
#include "texture/colour_table.h"
#include "texture/view_state.h"

namespace rastik {

// The recovery journal keeps the unsaved work on an archive where a crash
// or a closed window cannot take it: a file that starts with what the work
// applies to and then holds one record for each step, appended as it is
// done. Every record is framed and carries a hash of itself, so a record
// that a kill cut short is recognised and dropped with whatever follows.
//
// Record: magic "RJR1", kind (1 byte), 3 bytes 0, payload length (8 bytes),
// the payload, a 64-bit hash of kind, length and payload. Integers are
// little-endian; texts are a 32-bit length and that many bytes (UTF-8, but
// bookmark names are the list's own Windows-1252 bytes).

// The archive as the work started from it: the file's absolute path (empty
// for the empty archive of a new start), its size, its modification time
// and the hash of its bytes.
struct JournalArchive {
  std::string path;
  std::int64_t size = 0;
  std::int64_t modifiedMs = 0;
  std::uint64_t hash = 0;

  bool operator==(const JournalArchive&) const = default;
};

struct JournalHeader {
  std::int64_t createdMs = 0;  // since 1970, UTC
  JournalArchive archive;

  bool operator==(const JournalHeader&) const = default;
};

// What an import showed before and after it, as undo puts it back.
struct JournalShown {
  ViewState view;
  Palette palette{};
  std::string paletteSource;

  bool operator==(const JournalShown&) const = default;
};

struct JournalArchiveStep {
  std::string text;
  ArchiveChange change;
  JournalShown before, after;
};

struct JournalList {
  std::vector<TBookmarkNode> bookmarks;
  std::int32_t selected = -1;

  bool operator==(const JournalList&) const = default;
};

// A bookmark list edit with both lists whole: the first of a journal,
// which says what the list was.
struct JournalListStep {
  std::string text;
  JournalList before, after;
};

// A list edit after that, as what it changed in the list the replay holds:
// its first keepFront and last keepBack bookmarks stay, the ones between
// (beforeSize - keepFront - keepBack of them) become `between`. A rename
// in a list of 28,000 bookmarks is then one bookmark, not two lists.
struct JournalListChange {
  std::string text;
  std::uint32_t beforeSize = 0;
  std::uint32_t keepFront = 0;
  std::uint32_t keepBack = 0;
  std::vector<TBookmarkNode> between;
  std::int32_t selectedBefore = -1;
  std::int32_t selectedAfter = -1;
};

// Undo and redo of the step the journal's own replay has last done or undone.
struct JournalUndo {};
struct JournalRedo {};

using JournalOp = std::variant<JournalArchiveStep, JournalListStep, JournalListChange, JournalUndo, JournalRedo>;

// The list after a change, from the list before it; none when the change
// does not fit that list.
std::optional<JournalList> ApplyListChange(const JournalList& before, const JournalListChange& change);

// The records as bytes, each whole and ready to append.
std::vector<std::uint8_t> EncodeJournalHeader(const JournalHeader& header);
// `inverse` writes the step that takes the archive back: the change undone,
// before and after traded.
std::vector<std::uint8_t> EncodeArchiveStep(const std::string& text, const ArchiveChange& change,
                                            const JournalShown& before, const JournalShown& after,
                                            bool inverse);
std::vector<std::uint8_t> EncodeListStep(const std::string& text, const JournalList& before,
                                         const JournalList& after);
// The same edit as a change of the list before it.
std::vector<std::uint8_t> EncodeListChange(const std::string& text, const JournalList& before,
                                           const JournalList& after);
std::vector<std::uint8_t> EncodeUndo();
std::vector<std::uint8_t> EncodeRedo();

// A journal as read back. Reading stops at the first record that is not
// whole or not sound: that one and all after it are dropped (cutShort).
struct JournalContents {
  JournalHeader header;
  std::vector<JournalOp> ops;
  bool cutShort = false;
};

// None when the file does not start with a sound header record.
std::optional<JournalContents> ParseJournal(std::span<const std::uint8_t> file);
// The header alone, from the first bytes of a file.
std::optional<JournalHeader> ParseJournalHeader(std::span<const std::uint8_t> fileStart);
// How many bytes the payload of a journal's header may take, at most, and
// the size of a record's frame before its payload.
inline constexpr std::size_t kJournalHeaderLimit = 64 * 1024;
inline constexpr std::size_t kJournalFrameHead = 16;

// Gives every framed record of `file` the hash its bytes have, so that a
// fuzzer's changes reach the payload's reader instead of stopping at the
// hash; records are walked by their lengths as far as they go.
void MendJournalHashes(std::span<std::uint8_t> file);

// Whether replaying the ops from an archive of `size` bytes does only what
// a history can: each step starts at the size the one before left, each
// list change fits the list the replay has by then (a whole list coming
// first), and undo and redo have a step to act on. The error says where
// it fails.
std::optional<std::string> CheckJournalReplay(const JournalContents& journal, std::int64_t size);

}  // namespace rastik
