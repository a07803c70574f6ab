#pragma once

#include <QFuture>
#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <functional>
#include <stop_token>
#include <vector>

#include "app/found_list_model.h"
#include "common/scan_control.h"

namespace rastik {

// What one run of a search hands back: the rows it found, whether it went
// through the whole archive, and why it failed, if it did.
struct SearchResult {
  std::vector<FoundRow> rows;
  bool complete = false;
  QString error;
};

// One run of a search beside the window. It owns its stop request, its
// progress and its result. The worker reads only what its work holds (a
// shared snapshot of the archive, copies of the rest) and reaches the run
// through Qt's future alone, so nothing of a run arrives once the run is
// gone. Destroying a run asks its worker to stop and never waits for it.
class SearchRun : public QObject {
  Q_OBJECT

 public:
  // Runs on the worker: it reads the archive and checks the control's stop
  // request between pieces; `complete` says whether it saw the whole archive.
  using Work = std::function<std::vector<FoundRow>(const ScanControl& control, bool& complete)>;

  explicit SearchRun(Work work, QObject* parent = nullptr);
  ~SearchRun() override;
  SearchRun(const SearchRun&) = delete;
  SearchRun& operator=(const SearchRun&) = delete;

  // Asks the worker to end early; it still reports what it found so far.
  void Stop() { stop_.request_stop(); }
  bool Running() const { return !finished_; }
  // The run's future, which outlives the run: tests wait on it.
  QFuture<SearchResult> Future() const { return future_; }
  // What the run found, once Finished was emitted.
  SearchResult Result() const;

  Q_SIGNAL void Progressed(double fraction);
  Q_SIGNAL void Finished();

 private:
  std::stop_source stop_;
  QFuture<SearchResult> future_;
  QFutureWatcher<SearchResult> watcher_;
  bool finished_ = false;
};

}  // namespace rastik
