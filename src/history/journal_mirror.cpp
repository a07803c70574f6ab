#include "history/journal_mirror.h"

namespace rastik {

JournalMirror::Record JournalMirror::Push(std::uint64_t step, bool inverse) {
  entries_.resize(done_);
  entries_.push_back({step, inverse});
  ++done_;
  return inverse ? Record::kInverseStep : Record::kStep;
}

JournalMirror::Record JournalMirror::Pushed(std::uint64_t step) { return Push(step, false); }

JournalMirror::Record JournalMirror::Undone(std::uint64_t step) {
  if (done_ > 0 && entries_[done_ - 1].step == step && !entries_[done_ - 1].inverse) {
    --done_;
    return Record::kUndo;
  }
  return Push(step, true);
}

JournalMirror::Record JournalMirror::Redone(std::uint64_t step) {
  if (done_ > 0 && entries_[done_ - 1].step == step && entries_[done_ - 1].inverse) {
    --done_;
    return Record::kUndo;
  }
  if (done_ < entries_.size() && entries_[done_].step == step && !entries_[done_].inverse) {
    ++done_;
    return Record::kRedo;
  }
  return Push(step, false);
}

void JournalMirror::Clear() {
  entries_.clear();
  done_ = 0;
}

}  // namespace rastik
