// The recovery journal's reader on any file, its records' hashes mended or
// not. What it reads is written again
// record by record and reads back the same; a journal it lets replay is
// replayed on an archive of its size, and undone step by step back to it.
#include <cstdint>
#include <cstdlib>
#include <variant>

#include "history/journal_records.h"

using namespace rastik;

namespace {

// A list of `size` bookmarks that differ from one another, for a list
// change to act on; none when it would take too much memory.
std::optional<JournalList> ListOf(std::uint32_t size) {
  if (size > 4096) return std::nullopt;
  JournalList list;
  for (std::uint32_t i = 0; i < size; ++i) list.bookmarks.push_back(TBookmarkNode(std::to_string(i), 0, 1, 1, 8));
  return list;
}

std::vector<std::uint8_t> Encode(const JournalOp& op) {
  if (const auto* a = std::get_if<JournalArchiveStep>(&op)) return EncodeArchiveStep(a->text, a->change, a->before, a->after, false);
  if (const auto* l = std::get_if<JournalListStep>(&op)) return EncodeListStep(l->text, l->before, l->after);
  if (const auto* c = std::get_if<JournalListChange>(&op)) {
    // Written again from the lists it makes: what it does must stay.
    std::optional<JournalList> before = ListOf(c->beforeSize);
    if (!before) return EncodeUndo();
    before->selected = c->selectedBefore;
    const std::optional<JournalList> after = ApplyListChange(*before, *c);
    if (!after) std::abort();
    return EncodeListChange(c->text, *before, *after);
  }
  return std::holds_alternative<JournalUndo>(op) ? EncodeUndo() : EncodeRedo();
}

bool Same(const JournalOp& a, const JournalOp& b) {
  if (const auto* x = std::get_if<JournalListChange>(&a)) {
    if (!ListOf(x->beforeSize)) return std::holds_alternative<JournalUndo>(b);
    const auto* y = std::get_if<JournalListChange>(&b);
    if (!y || y->text != x->text || y->selectedBefore != x->selectedBefore) return false;
    const JournalList before = *ListOf(x->beforeSize);
    return ApplyListChange(before, *x) == ApplyListChange(before, *y);
  }
  if (a.index() != b.index()) return false;
  if (const auto* x = std::get_if<JournalArchiveStep>(&a)) {
    const auto& y = std::get<JournalArchiveStep>(b);
    return x->text == y.text && x->change == y.change && x->before == y.before && x->after == y.after;
  }
  if (const auto* x = std::get_if<JournalListStep>(&a)) {
    const auto& y = std::get<JournalListStep>(b);
    return x->text == y.text && x->before == y.before && x->after == y.after;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte says whether the hashes are mended first: without, the
  // hash check itself is tried; with, the payloads' reader behind it.
  if (size == 0) return 0;
  std::vector<std::uint8_t> file(data + 1, data + size);
  if (data[0] & 1) MendJournalHashes(file);
  const std::optional<JournalContents> journal = ParseJournal(file);
  if (!journal) return 0;
  if (ParseJournalHeader(file) != journal->header) std::abort();

  std::vector<std::uint8_t> again = EncodeJournalHeader(journal->header);
  for (const JournalOp& op : journal->ops) {
    const std::vector<std::uint8_t> record = Encode(op);
    again.insert(again.end(), record.begin(), record.end());
  }
  const std::optional<JournalContents> reread = ParseJournal(again);
  if (!reread || reread->cutShort || reread->ops.size() != journal->ops.size()) std::abort();
  for (std::size_t i = 0; i < journal->ops.size(); ++i)
    if (!Same(journal->ops[i], reread->ops[i])) std::abort();

  // Replay the changes as a history does; archives past a few MiB are left
  // out, as the fuzzer's memory is.
  constexpr std::int32_t kLimit = 4 << 20;
  if (CheckJournalReplay(*journal, journal->header.archive.size) || journal->header.archive.size > kLimit) return 0;
  std::vector<const ArchiveChange*> done;
  std::vector<const ArchiveChange*> undone;
  TextureBuffer buffer;
  buffer.Resize(static_cast<std::int32_t>(journal->header.archive.size));
  for (const JournalOp& op : journal->ops) {
    if (const auto* a = std::get_if<JournalArchiveStep>(&op)) {
      if (a->change.SizeAfter() > kLimit) return 0;
      for (const auto& p : a->change.Pieces())
        if (p.offset > kLimit) return 0;
      a->change.Redo(buffer);
      done.push_back(&a->change);
      undone.clear();
    } else if (std::holds_alternative<JournalListStep>(op) || std::holds_alternative<JournalListChange>(op)) {
      done.push_back(nullptr);
      undone.clear();
    } else if (std::holds_alternative<JournalUndo>(op)) {
      if (done.back()) done.back()->Undo(buffer);
      undone.push_back(done.back());
      done.pop_back();
    } else {
      if (undone.back()) undone.back()->Redo(buffer);
      done.push_back(undone.back());
      undone.pop_back();
    }
  }
  for (auto step = done.rbegin(); step != done.rend(); ++step)
    if (*step) (*step)->Undo(buffer);
  if (buffer.Size() != journal->header.archive.size) std::abort();
  return 0;
}
