#include <QApplication>
#include <QTimer>

#include "app/app_state.h"
#include "app/application.h"
#include "app/main_form.h"
#include "app/main_window_factory.h"
#include "app/qt_prompts.h"
#include "dialogs/goto_dialog.h"

int main(int argc, char** argv) {
  // The surface, the empty archive and the view state exist before any window.
  auto state = std::make_unique<rastik::AppState>();

  QApplication app(argc, argv);
  rastik::ConfigureApplication();

  rastik::QtPrompts prompts;
  rastik::MainWindows windows = rastik::CreateMainWindows(*state, prompts);
  prompts.SetParent(windows.form.get());
  prompts.SetGotoDialog(windows.gotoDialog.get());
  windows.form->show();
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
