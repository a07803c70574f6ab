#include "history/journal_records.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "common/content_hash.h"

namespace rastik {
namespace {

constexpr std::uint8_t kRecordMagic[4] = {'R', 'J', 'R', '1'};
constexpr std::size_t kFrameHead = kJournalFrameHead;  // magic, kind, 3 bytes 0, payload length
constexpr std::size_t kFrameTail = 8;   // the hash
constexpr std::uint64_t kRecordSeed = 0x526173746B4A726Eull;
constexpr std::uint32_t kFormatVersion = 1;

enum class Kind : std::uint8_t { kHeader = 1, kArchiveStep = 2, kListStep = 3, kUndo = 4, kRedo = 5, kListChange = 6 };

// A record being written: the frame's head first, its length and hash once
// the payload is in.
class RecordWriter {
 public:
  explicit RecordWriter(Kind kind, std::size_t payloadHint = 0) {
    bytes_.reserve(kFrameHead + payloadHint + kFrameTail);
    bytes_.resize(kFrameHead, 0);
    std::copy(std::begin(kRecordMagic), std::end(kRecordMagic), bytes_.begin());
    bytes_[4] = static_cast<std::uint8_t>(kind);
  }

  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void U64(std::uint64_t v) {
    for (int i = 0; i < 8; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
  void Bytes(std::span<const std::uint8_t> b) {
    U32(static_cast<std::uint32_t>(b.size()));
    Raw(b);
  }
  void Raw(std::span<const std::uint8_t> b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  void Text(const std::string& s) { Bytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}); }

  void View(const ViewState& v) {
    I32(v.offset);
    I32(v.width);
    I32(v.height);
    I32(v.bpp);
    U8(static_cast<std::uint8_t>(v.layout));  // the code bookmark lists keep
    I32(v.storedWidth);
    I32(v.storedHeight);
  }
  void Shown(const JournalShown& s) {
    View(s.view);
    Raw(s.palette);
    Text(s.paletteSource);
  }
  void Bookmarks(std::span<const TBookmarkNode> bookmarks) {
    U32(static_cast<std::uint32_t>(bookmarks.size()));
    for (const TBookmarkNode& b : bookmarks) {
      Text(b.Name);
      View(ViewOf(b));
      Raw(b.Palette);
    }
  }
  void List(const JournalList& list) {
    Bookmarks(list.bookmarks);
    I32(list.selected);
  }

  std::vector<std::uint8_t> Finish() && {
    const std::uint64_t payload = bytes_.size() - kFrameHead;
    for (int i = 0; i < 8; ++i) bytes_[8 + i] = static_cast<std::uint8_t>(payload >> (8 * i));
    const std::uint64_t hash =
        ContentHash({bytes_.data() + sizeof(kRecordMagic), bytes_.size() - sizeof(kRecordMagic)}, kRecordSeed);
    U64(hash);
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// The payload of one record, read with every length checked against what
// is left; the first failure spoils the rest.
class PayloadReader {
 public:
  explicit PayloadReader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

  bool Sound() const { return sound_; }
  bool AtEnd() const { return sound_ && at_ == bytes_.size(); }

  std::span<const std::uint8_t> Take(std::size_t n) {
    if (!sound_ || bytes_.size() - at_ < n) {
      sound_ = false;
      return {};
    }
    const std::span<const std::uint8_t> taken = bytes_.subspan(at_, n);
    at_ += n;
    return taken;
  }
  std::uint64_t Unsigned(std::size_t n) {
    const std::span<const std::uint8_t> b = Take(n);
    std::uint64_t v = 0;
    for (std::size_t i = b.size(); i-- > 0;) v = (v << 8) | b[i];
    return v;
  }
  std::uint8_t U8() { return static_cast<std::uint8_t>(Unsigned(1)); }
  std::uint32_t U32() { return static_cast<std::uint32_t>(Unsigned(4)); }
  std::uint64_t U64() { return Unsigned(8); }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
  std::vector<std::uint8_t> Bytes() {
    const std::span<const std::uint8_t> b = Take(U32());
    return {b.begin(), b.end()};
  }
  std::string Text() {
    const std::span<const std::uint8_t> b = Take(U32());
    return {reinterpret_cast<const char*>(b.data()), b.size()};
  }
  void Fail() { sound_ = false; }

  ViewState View() {
    ViewState v;
    v.offset = I32();
    v.width = I32();
    v.height = I32();
    v.bpp = I32();
    const std::optional<TextureLayout> layout = LayoutOfCode(U8());
    if (!layout) Fail();
    v.layout = layout.value_or(TextureLayout::kSwizzled);
    v.storedWidth = I32();
    v.storedHeight = I32();
    return v;
  }
  void PaletteInto(Palette& palette) {
    const std::span<const std::uint8_t> b = Take(palette.size());
    if (!b.empty()) std::copy(b.begin(), b.end(), palette.begin());
  }
  JournalShown Shown() {
    JournalShown s;
    s.view = View();
    PaletteInto(s.palette);
    s.paletteSource = Text();
    return s;
  }
  JournalList List() {
    JournalList list;
    list.bookmarks = Bookmarks();
    list.selected = I32();
    return list;
  }
  std::vector<TBookmarkNode> Bookmarks() {
    std::vector<TBookmarkNode> bookmarks;
    const std::uint32_t count = U32();
    // Each bookmark takes more than a palette: a count beyond what is left
    // is not believed, and nothing is reserved for it.
    if (count > (bytes_.size() - std::min(at_, bytes_.size())) / 1024) Fail();
    for (std::uint32_t i = 0; i < count && sound_; ++i) {
      TBookmarkNode b;
      b.Name = Text();
      const ViewState v = View();
      b.Offset = v.offset;
      b.Width = v.width;
      b.Height = v.height;
      b.Bpp = v.bpp;
      b.Layout = v.layout;
      b.StoredWidth = v.storedWidth;
      b.StoredHeight = v.storedHeight;
      PaletteInto(b.Palette);
      bookmarks.push_back(std::move(b));
    }
    return bookmarks;
  }

 private:
  std::span<const std::uint8_t> bytes_;
  std::size_t at_ = 0;
  bool sound_ = true;
};

struct Frame {
  Kind kind;
  std::span<const std::uint8_t> payload;
  std::size_t size;  // of the whole record
};

// The record at the start of `bytes`, when it is whole and its hash holds.
std::optional<Frame> ReadFrame(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFrameHead + kFrameTail) return std::nullopt;
  if (!std::equal(std::begin(kRecordMagic), std::end(kRecordMagic), bytes.begin())) return std::nullopt;
  if (bytes[5] != 0 || bytes[6] != 0 || bytes[7] != 0) return std::nullopt;
  PayloadReader head(bytes.subspan(8, 8));
  const std::uint64_t length = head.U64();
  if (length > bytes.size() - kFrameHead - kFrameTail) return std::nullopt;
  const std::size_t size = kFrameHead + static_cast<std::size_t>(length) + kFrameTail;
  PayloadReader tail(bytes.subspan(size - kFrameTail, kFrameTail));
  if (ContentHash(bytes.subspan(sizeof(kRecordMagic), size - kFrameTail - sizeof(kRecordMagic)), kRecordSeed) !=
      tail.U64())
    return std::nullopt;
  return Frame{static_cast<Kind>(bytes[4]), bytes.subspan(kFrameHead, static_cast<std::size_t>(length)), size};
}

std::optional<JournalHeader> HeaderOf(const Frame& frame) {
  if (frame.kind != Kind::kHeader) return std::nullopt;
  PayloadReader r(frame.payload);
  if (r.U32() != kFormatVersion) return std::nullopt;
  JournalHeader h;
  h.createdMs = r.I64();
  h.archive.path = r.Text();
  h.archive.size = r.I64();
  h.archive.modifiedMs = r.I64();
  h.archive.hash = r.U64();
  if (!r.AtEnd() || h.archive.size < 0 || h.archive.size > INT32_MAX) return std::nullopt;
  return h;
}

bool FitsAnArchive(std::int64_t from, std::int64_t size) { return from >= 0 && size >= 0 && from + size <= INT32_MAX; }

// A change as a history of this program can make one: sizes an archive can
// have, pieces inside them, each side no longer than the span written.
std::optional<ArchiveChange> ChangeOf(PayloadReader& r) {
  const std::int32_t sizeBefore = r.I32();
  const std::int32_t sizeAfter = r.I32();
  const std::uint32_t count = r.U32();
  if (sizeBefore < 0 || sizeAfter < 0) return std::nullopt;
  std::vector<ArchiveChange::Piece> pieces;
  for (std::uint32_t i = 0; i < count && r.Sound(); ++i) {
    ArchiveChange::Piece p;
    p.offset = r.I32();
    p.size = r.I32();
    p.before = r.Bytes();
    p.after = r.Bytes();
    if (!FitsAnArchive(p.offset, p.size) || p.before.size() > static_cast<std::size_t>(p.size) ||
        p.after.size() > static_cast<std::size_t>(p.size))
      return std::nullopt;
    pieces.push_back(std::move(p));
  }
  if (!r.Sound()) return std::nullopt;
  return ArchiveChange::FromPieces(sizeBefore, sizeAfter, std::move(pieces));
}

std::optional<JournalOp> OpOf(const Frame& frame) {
  PayloadReader r(frame.payload);
  switch (frame.kind) {
    case Kind::kArchiveStep: {
      JournalArchiveStep step;
      step.text = r.Text();
      std::optional<ArchiveChange> change = ChangeOf(r);
      if (!change) return std::nullopt;
      step.change = std::move(*change);
      step.before = r.Shown();
      step.after = r.Shown();
      if (!r.AtEnd()) return std::nullopt;
      return step;
    }
    case Kind::kListStep: {
      JournalListStep step;
      step.text = r.Text();
      step.before = r.List();
      step.after = r.List();
      if (!r.AtEnd()) return std::nullopt;
      return step;
    }
    case Kind::kListChange: {
      JournalListChange change;
      change.text = r.Text();
      change.beforeSize = r.U32();
      change.keepFront = r.U32();
      change.keepBack = r.U32();
      change.between = r.Bookmarks();
      change.selectedBefore = r.I32();
      change.selectedAfter = r.I32();
      if (!r.AtEnd() || change.keepFront > change.beforeSize || change.keepBack > change.beforeSize - change.keepFront)
        return std::nullopt;
      return change;
    }
    case Kind::kUndo:
      return r.AtEnd() ? std::optional<JournalOp>(JournalUndo{}) : std::nullopt;
    case Kind::kRedo:
      return r.AtEnd() ? std::optional<JournalOp>(JournalRedo{}) : std::nullopt;
    case Kind::kHeader:
      break;
  }
  return std::nullopt;
}

std::size_t PiecesSize(const ArchiveChange& change) {
  std::size_t n = 0;
  for (const ArchiveChange::Piece& p : change.Pieces()) n += 16 + p.before.size() + p.after.size();
  return n;
}

}  // namespace

std::vector<std::uint8_t> EncodeJournalHeader(const JournalHeader& header) {
  RecordWriter w(Kind::kHeader);
  w.U32(kFormatVersion);
  w.I64(header.createdMs);
  w.Text(header.archive.path);
  w.I64(header.archive.size);
  w.I64(header.archive.modifiedMs);
  w.U64(header.archive.hash);
  return std::move(w).Finish();
}

std::vector<std::uint8_t> EncodeArchiveStep(const std::string& text, const ArchiveChange& change,
                                            const JournalShown& before, const JournalShown& after,
                                            bool inverse) {
  std::optional<ArchiveChange> undone;
  if (inverse) undone = change.Inverse();
  const ArchiveChange& written = undone ? *undone : change;
  RecordWriter w(Kind::kArchiveStep, text.size() + PiecesSize(change) + 2 * (1024 + 64));
  w.Text(text);
  w.I32(written.SizeBefore());
  w.I32(written.SizeAfter());
  w.U32(static_cast<std::uint32_t>(written.Pieces().size()));
  for (const ArchiveChange::Piece& p : written.Pieces()) {
    w.I32(p.offset);
    w.I32(p.size);
    w.Bytes(p.before);
    w.Bytes(p.after);
  }
  w.Shown(inverse ? after : before);
  w.Shown(inverse ? before : after);
  return std::move(w).Finish();
}

std::vector<std::uint8_t> EncodeListStep(const std::string& text, const JournalList& before,
                                         const JournalList& after) {
  RecordWriter w(Kind::kListStep);
  w.Text(text);
  w.List(before);
  w.List(after);
  return std::move(w).Finish();
}

std::vector<std::uint8_t> EncodeListChange(const std::string& text, const JournalList& before,
                                           const JournalList& after) {
  const std::vector<TBookmarkNode>& b = before.bookmarks;
  const std::vector<TBookmarkNode>& a = after.bookmarks;
  std::size_t front = 0;
  while (front < b.size() && front < a.size() && b[front] == a[front]) ++front;
  std::size_t back = 0;
  while (back < b.size() - front && back < a.size() - front && b[b.size() - 1 - back] == a[a.size() - 1 - back]) ++back;
  RecordWriter w(Kind::kListChange);
  w.Text(text);
  w.U32(static_cast<std::uint32_t>(b.size()));
  w.U32(static_cast<std::uint32_t>(front));
  w.U32(static_cast<std::uint32_t>(back));
  w.Bookmarks({a.data() + front, a.size() - front - back});
  w.I32(before.selected);
  w.I32(after.selected);
  return std::move(w).Finish();
}

std::optional<JournalList> ApplyListChange(const JournalList& before, const JournalListChange& change) {
  const std::vector<TBookmarkNode>& b = before.bookmarks;
  if (b.size() != change.beforeSize || change.keepFront + std::size_t{change.keepBack} > b.size()) return std::nullopt;
  JournalList after;
  after.bookmarks.reserve(change.keepFront + change.between.size() + change.keepBack);
  after.bookmarks.insert(after.bookmarks.end(), b.begin(), b.begin() + change.keepFront);
  after.bookmarks.insert(after.bookmarks.end(), change.between.begin(), change.between.end());
  after.bookmarks.insert(after.bookmarks.end(), b.end() - change.keepBack, b.end());
  after.selected = change.selectedAfter;
  return after;
}

std::vector<std::uint8_t> EncodeUndo() { return RecordWriter(Kind::kUndo).Finish(); }
std::vector<std::uint8_t> EncodeRedo() { return RecordWriter(Kind::kRedo).Finish(); }

std::optional<JournalHeader> ParseJournalHeader(std::span<const std::uint8_t> fileStart) {
  const std::optional<Frame> frame = ReadFrame(fileStart);
  return frame ? HeaderOf(*frame) : std::nullopt;
}

std::optional<JournalContents> ParseJournal(std::span<const std::uint8_t> file) {
  const std::optional<Frame> first = ReadFrame(file);
  if (!first) return std::nullopt;
  std::optional<JournalHeader> header = HeaderOf(*first);
  if (!header) return std::nullopt;
  JournalContents journal;
  journal.header = std::move(*header);
  std::span<const std::uint8_t> rest = file.subspan(first->size);
  while (!rest.empty()) {
    const std::optional<Frame> frame = ReadFrame(rest);
    std::optional<JournalOp> op = frame ? OpOf(*frame) : std::nullopt;
    if (!op) {
      journal.cutShort = true;
      break;
    }
    journal.ops.push_back(std::move(*op));
    rest = rest.subspan(frame->size);
  }
  return journal;
}

void MendJournalHashes(std::span<std::uint8_t> file) {
  std::size_t at = 0;
  while (file.size() - at >= kFrameHead + kFrameTail) {
    PayloadReader head(file.subspan(at + 8, 8));
    const std::uint64_t length = head.U64();
    if (length > file.size() - at - kFrameHead - kFrameTail) return;
    const std::size_t size = kFrameHead + static_cast<std::size_t>(length) + kFrameTail;
    const std::uint64_t hash =
        ContentHash(file.subspan(at + sizeof(kRecordMagic), size - kFrameTail - sizeof(kRecordMagic)), kRecordSeed);
    for (std::size_t i = 0; i < 8; ++i) file[at + size - kFrameTail + i] = static_cast<std::uint8_t>(hash >> (8 * i));
    at += size;
  }
}

std::optional<std::string> CheckJournalReplay(const JournalContents& journal, std::int64_t size) {
  // The history the replay builds, as far as sizes go: the archive's and
  // the list's before and after each step, and how many steps are done.
  // The list's size is not known (-1) until a whole list says it.
  struct Sizes {
    std::int64_t archiveBefore, archiveAfter, listBefore, listAfter;
  };
  std::vector<Sizes> steps;
  std::size_t done = 0;
  std::int64_t list = -1;
  for (std::size_t i = 0; i < journal.ops.size(); ++i) {
    const JournalOp& op = journal.ops[i];
    const std::string where = "step " + std::to_string(i + 1);
    Sizes step{size, size, list, list};
    if (const auto* archive = std::get_if<JournalArchiveStep>(&op)) {
      if (archive->change.SizeBefore() != size) return where + " does not start where the one before ended";
      step.archiveAfter = archive->change.SizeAfter();
    } else if (const auto* whole = std::get_if<JournalListStep>(&op)) {
      step.listBefore = static_cast<std::int64_t>(whole->before.bookmarks.size());
      step.listAfter = static_cast<std::int64_t>(whole->after.bookmarks.size());
    } else if (const auto* change = std::get_if<JournalListChange>(&op)) {
      if (list != change->beforeSize) return where + " changes a list the replay does not hold";
      step.listAfter = std::int64_t{change->keepFront} + std::int64_t{change->keepBack} +
                       static_cast<std::int64_t>(change->between.size());
    } else if (std::holds_alternative<JournalUndo>(op)) {
      if (done == 0) return where + " undoes a step that is not there";
      --done;
      size = steps[done].archiveBefore;
      list = steps[done].listBefore;
      continue;
    } else {
      if (done == steps.size()) return where + " redoes a step that is not there";
      size = steps[done].archiveAfter;
      list = steps[done].listAfter;
      ++done;
      continue;
    }
    steps.resize(done);
    steps.push_back(step);
    ++done;
    size = step.archiveAfter;
    list = step.listAfter;
  }
  return std::nullopt;
}

}  // namespace rastik
