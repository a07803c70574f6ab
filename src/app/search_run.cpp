/*
 * Runs a search on the global thread pool and hands progress and result back through a promise
 * that the worker shares. A watcher on its future turns them into signals, and the result reads as
 * empty until the finished one has arrived.
 */
#include "app/search_run.h"

#include <QPromise>
#include <QThreadPool>
#include <exception>
#include <memory>

#include "common/error.h"

namespace rastik {
namespace {

constexpr int kProgressSteps = 1000;

}  // namespace

SearchRun::SearchRun(Work work, QObject* parent) : QObject(parent) {
  auto promise = std::make_shared<QPromise<SearchResult>>();
  future_ = promise->future();
  connect(&watcher_, &QFutureWatcher<SearchResult>::progressValueChanged, this,
          [this](int value) { emit Progressed(double(value) / kProgressSteps); });
  connect(&watcher_, &QFutureWatcher<SearchResult>::finished, this, [this] {
    finished_ = true;
    emit Finished();
  });
  // Set after both connects, so no signal is missed.
  watcher_.setFuture(future_);
  promise->setProgressRange(0, kProgressSteps);
  promise->start();
  QThreadPool::globalInstance()->start([promise, stop = stop_.get_token(), work = std::move(work)] {
    SearchResult result;
    const ScanControl control{stop, [&promise](double fraction) {
                                // Qt's progress is an integer: 0.25 goes in as 250 and is emitted
                                // as 0.25 again.
                                promise->setProgressValue(int(fraction * kProgressSteps));
                              }};
    try {
      result.rows = work(control, result.complete);
    } catch (...) {
      // A failed search reports its error with no rows.
      result.rows.clear();
      result.complete = false;
      result.error = QString::fromStdString(MessageOf(std::current_exception()));
    }
    promise->addResult(std::move(result));
    promise->finish();
  });
}

SearchRun::~SearchRun() {
  stop_.request_stop();
  watcher_.disconnect(this);
}

SearchResult SearchRun::Result() const {
  // Without this check, result() would block until the worker delivers.
  if (!finished_ || future_.resultCount() == 0) return {};
  return future_.result();
}

}  // namespace rastik
