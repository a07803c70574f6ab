#include <QApplication>
#include <QStandardPaths>
#include <QTimer>

#include "app/app_state.h"
#include "app/application.h"
#include "app/main_form.h"
#include "app/main_window_factory.h"
#include "app/qt_prompts.h"
#include "dialogs/goto_dialog.h"
#include "history/journal_file.h"

int main(int argc, char** argv) {
  // The surface, the empty archive and the view state exist before any window.
  auto state = std::make_unique<rastik::AppState>();

  QApplication app(argc, argv);
  rastik::ConfigureApplication();

  rastik::QtPrompts prompts;
  rastik::MainWindows windows = rastik::CreateMainWindows(*state, prompts);
  prompts.SetParent(windows.form.get());
  prompts.SetGotoDialog(windows.gotoDialog.get());
  // Unsaved work is kept in the user's data folder; a month on, it goes.
  // Without a data folder (no home), nothing is kept.
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (!data.isEmpty()) {
    const std::string journals = data.toStdString() + "/journal";
    constexpr std::int64_t kMonthMs = std::int64_t{30} * 24 * 60 * 60 * 1000;
    rastik::RemoveJournalsOlderThan(journals, rastik::NowMs(), kMonthMs);
    windows.document->SetJournalFolder(journals);
  }
  windows.form->show();
  windows.form->OfferKeptWork();
  // Files given at start open once the window is up, so that an error box
  // has a window to sit on and the program carries on after it.
  const QStringList files = QApplication::arguments().mid(1);
  if (!files.isEmpty())
    QTimer::singleShot(0, windows.form.get(), [&] { windows.form->OpenFilesGivenAtStart(files); });
  const int result = QApplication::exec();

  // The windows go first: the picture area holds only its own copy.
  windows.gotoDialog.reset();
  windows.form.reset();
  windows.document.reset();
  state.reset();
  return result;
}
