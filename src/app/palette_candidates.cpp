/*
 * Steps through the palettes ranked for the shown picture and starts a search when no list fits
 * the archive's bytes and the view. Step either answers from the list through Take or leaves the
 * direction in pendingOn_ for Arrived to use when the search ends. Archives are compared by the
 * identity of their snapshots, held weakly here, so a kept list does not keep old bytes alive.
 */
#include "app/palette_candidates.h"

#include "app/archive_document.h"
#include "palette/palette_ranking.h"

namespace rastik {
namespace {

// Without the null test, an expired or never set pointer would match an empty snapshot.
bool SameBytes(const std::weak_ptr<const std::vector<std::uint8_t>>& held, const TextureBuffer::Snapshot& now) {
  const TextureBuffer::Snapshot locked = held.lock();
  return locked && locked == now;
}

}  // namespace

PaletteCandidates::PaletteCandidates(ArchiveDocument& document, QObject* parent)
    : QObject(parent), document_(document) {
  connect(&document_, &ArchiveDocument::ArchiveReplaced, this, &PaletteCandidates::Drop);
  connect(&document_, &ArchiveDocument::BytesChanged, this, &PaletteCandidates::Drop);
}

// The search goes with the object: its worker is asked to stop, never waited for.
PaletteCandidates::~PaletteCandidates() = default;

bool PaletteCandidates::ListFits() const {
  return SameBytes(listArchive_, document_.Snapshot()) && listView_ == document_.State().View;
}

void PaletteCandidates::Step(bool on) {
  pendingOn_ = on;
  if (ListFits()) return Take(on);
  // A repeated step during the same search changes only the direction: on, then back, ends as one
  // step back.
  if (run_ && SameBytes(runArchive_, document_.Snapshot()) && runView_ == document_.State().View) return;
  Search();
}

void PaletteCandidates::Search() {
  const AppState& state = document_.State();
  TDIB shown;
  shown.CopySurface(state.Surface);
  const TextureBuffer::Snapshot archive = document_.Snapshot();
  const std::int32_t bpp = state.View.bpp;
  runArchive_ = archive;
  runView_ = state.View;
  // The worker owns a copy of the picture and shares the bytes, so it reads neither document_ nor
  // this object.
  run_ = std::make_unique<SearchRun>([archive, shown = std::move(shown), bpp](const ScanControl& control,
                                                                              bool& complete) {
    const RankedPaletteScan scan = FindPalettesForPicture(*archive, shown, bpp, control);
    complete = scan.complete;
    std::vector<FoundRow> rows;
    for (const RankedPalette& r : scan.palettes) {
      FoundRow row;
      row.offset = r.candidate.offset;
      row.palette = r.candidate;
      rows.push_back(std::move(row));
    }
    return rows;
  });
  lastRun_ = run_->Future();
  connect(run_.get(), &SearchRun::Finished, this, &PaletteCandidates::Arrived);
  emit Searching();
}

void PaletteCandidates::Arrived() {
  // Fetched before the reset, which destroys the run.
  const SearchResult result = run_->Result();
  run_.reset();
  if (!SameBytes(runArchive_, document_.Snapshot())) return;
  if (runView_ != document_.State().View) return Search();
  listArchive_ = runArchive_;
  listView_ = runView_;
  list_.clear();
  for (const FoundRow& row : result.rows) list_.push_back(*row.palette);
  current_ = -1;
  Take(pendingOn_);
}

void PaletteCandidates::Drop() {
  run_.reset();
  list_.clear();
  listArchive_.reset();
  current_ = -1;
}

void PaletteCandidates::Take(bool on) {
  if (list_.empty()) {
    emit NoneFound();
    return;
  }
  const int count = static_cast<int>(list_.size());
  // Another palette shown since: start over.
  if (current_ >= 0 && list_[static_cast<std::size_t>(current_)].offset != document_.State().PaletteOffset)
    current_ = -1;
  // Adding count - 1 steps back without a negative remainder: of 5 candidates, index 0 goes to (0
  // + 4) % 5 = 4.
  if (current_ < 0)
    current_ = on ? 0 : count - 1;
  else
    current_ = (current_ + (on ? 1 : count - 1)) % count;
  emit Stepped(list_[static_cast<std::size_t>(current_)], current_ + 1, count);
}

}  // namespace rastik
