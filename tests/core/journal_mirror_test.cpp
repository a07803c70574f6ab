#include "history/journal_mirror.h"

#include <gtest/gtest.h>

namespace rastik {
namespace {

using R = JournalMirror::Record;

struct Action {
  char what;  // p(ush), u(ndo), r(edo)
  std::uint64_t step;
  R record;
};

struct MirrorCase {
  const char* name;
  std::vector<Action> actions;
};

class JournalMirrorTest : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(JournalMirrorTest, EachChangeOfTheHistoryGetsTheRecordThatReplaysIt) {
  JournalMirror mirror;
  int n = 0;
  for (const Action& a : GetParam().actions) {
    const R got = a.what == 'p' ? mirror.Pushed(a.step) : a.what == 'u' ? mirror.Undone(a.step) : mirror.Redone(a.step);
    EXPECT_EQ(got, a.record) << "action " << n;
    ++n;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Histories, JournalMirrorTest,
    ::testing::Values(
        MirrorCase{"undoAndRedo", {{'p', 1, R::kStep}, {'p', 2, R::kStep}, {'u', 2, R::kUndo}, {'u', 1, R::kUndo},
                                   {'r', 1, R::kRedo}, {'r', 2, R::kRedo}}},
        // Steps from before the journal began (a save) are undone and
        // redone as steps of their own.
        MirrorCase{"pastTheSave", {{'u', 7, R::kInverseStep}, {'u', 6, R::kInverseStep}, {'r', 6, R::kUndo},
                                   {'r', 7, R::kUndo}, {'p', 8, R::kStep}}},
        MirrorCase{"branch", {{'p', 1, R::kStep}, {'u', 1, R::kUndo}, {'p', 2, R::kStep}, {'u', 2, R::kUndo},
                              {'r', 2, R::kRedo}}},
        // After a branch below the save, the user's redo of an older step
        // has no counterpart in the replay's history.
        MirrorCase{"branchBelowTheSave", {{'u', 5, R::kInverseStep}, {'p', 9, R::kStep}, {'u', 9, R::kUndo},
                                          {'u', 4, R::kInverseStep}, {'r', 4, R::kUndo}, {'r', 9, R::kStep}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rastik
