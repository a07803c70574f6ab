// Makes the window pictures in docs/: runs the real main window on the
// offscreen platform and saves what it draws.
#include <QApplication>
#include <QDir>
#include <QMenuBar>
#include <QTimer>

#include "app/app_state.h"
#include "app/main_form.h"
#include "app/main_window_factory.h"
#include "app/qt_prompts.h"
#include "dialogs/goto_dialog.h"

using namespace rastik;

namespace {

bool Save(TMainForm& form, const QString& path) {
  form.show();
  QApplication::processEvents();
  const bool ok = form.grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName("Rastik");
  const QString out = argc > 1 ? argv[1] : "docs";
  QDir().mkpath(out);

  AppState state;
  QtPrompts prompts;
  MainWindows windows = CreateMainWindows(state, prompts);
  bool ok = Save(*windows.form, out + "/window.png");

  TGotoDialog& options = *windows.gotoDialog;
  QTimer::singleShot(0, [&] {
    QApplication::processEvents();
    const bool saved = options.grab().save(out + "/options.png");
    std::printf("%s %s\n", saved ? "wrote" : "could not write", qPrintable(out + "/options.png"));
    ok = ok && saved;
    options.reject();
  });
  options.ShowOptions(0x1A40, 256, 64, 8);
  return ok ? 0 : 1;
}
