#pragma once

#include <QFuture>
#include <QObject>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/search_run.h"
#include "palette/palette_finder.h"
#include "texture/texture_buffer.h"
#include "texture/view_state.h"

namespace rastik {

class ArchiveDocument;

// The palette candidates for the view, as Find palettes lists them (ranked
// for the picture the view shows), and a step through them a candidate at
// a time. The list is made in the background the first time a step asks
// for it, and kept while the archive's bytes and the view stay as they
// were; a search whose archive is replaced or changed is dropped, and one
// that finds the view moved on searches again for the new one.
class PaletteCandidates : public QObject {
  Q_OBJECT

 public:
  explicit PaletteCandidates(ArchiveDocument& document, QObject* parent = nullptr);
  ~PaletteCandidates() override;

  // The candidate after (or before) the one last stepped to, when the
  // palette shown is still that one; else the first (or the last). At once
  // when the list is there, else once its search has run.
  void Step(bool on);

  bool Running() const { return run_ != nullptr; }
  // The last search started, finished or not, for tests to wait on.
  QFuture<SearchResult> LastRun() const { return lastRun_; }

  // Candidate `number` (counted from 1) of `count`.
  Q_SIGNAL void Stepped(const PaletteCandidate& candidate, int number, int count);
  Q_SIGNAL void Searching();
  Q_SIGNAL void NoneFound();

 private:
  bool ListFits() const;
  void Search();
  void Arrived();
  void Drop();
  void Take(bool on);

  ArchiveDocument& document_;
  std::weak_ptr<const std::vector<std::uint8_t>> listArchive_;
  ViewState listView_;
  std::vector<PaletteCandidate> list_;
  int current_ = -1;
  std::unique_ptr<SearchRun> run_;
  QFuture<SearchResult> lastRun_;
  std::weak_ptr<const std::vector<std::uint8_t>> runArchive_;
  ViewState runView_;
  bool pendingOn_ = true;
};

}  // namespace rastik
