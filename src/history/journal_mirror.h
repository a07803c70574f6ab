#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rastik {

// Which record keeps a change of the history in the journal, so that the
// journal's replay ends where the history is. The mirror is the history
// the replay builds: the steps it pushes, each the user's step or that
// step taken back, and how many are done. An undo or redo that the replay
// can make the same way is written as undo or redo; one it cannot (a step
// from before the journal began, after a save) is written as a step of its
// own, the user's step or its inverse.
class JournalMirror {
 public:
  enum class Record { kStep, kInverseStep, kUndo, kRedo };

  // The user did a new step (its redo steps are gone, as the replay's will be).
  Record Pushed(std::uint64_t step);
  Record Undone(std::uint64_t step);
  Record Redone(std::uint64_t step);
  // A new journal, from the history as it stands.
  void Clear();

 private:
  struct Entry {
    std::uint64_t step;
    bool inverse;
  };
  Record Push(std::uint64_t step, bool inverse);

  std::vector<Entry> entries_;
  std::size_t done_ = 0;
};

}  // namespace rastik
