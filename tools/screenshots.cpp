// Makes the window pictures in docs/: runs the real main window on the
// offscreen platform through the README's walkthrough on the demo files and
// saves what it draws.
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <deque>

#include "app/app_state.h"
#include "app/finder_window.h"
#include "app/application.h"
#include "app/main_form.h"
#include "app/main_window_factory.h"
#include "app/prompts.h"
#include "demo/demo_data.h"
#include "dialogs/goto_dialog.h"

using namespace rastik;

namespace {

// Answers each file dialog with the next name of a list.
class ListPrompts : public Prompts {
 public:
  std::deque<QString> files;
  bool Execute(FileDialog& dialog) override {
    if (files.empty()) return false;
    dialog.fileName = files.front();
    files.pop_front();
    return true;
  }
  QString InputBox(const QString&, const QString&, const QString& text, int) override { return text; }
  std::optional<ViewState> ShowOptions(const ViewState&) override { return std::nullopt; }
  void ShowMessage(const QString& text) override { std::fprintf(stderr, "message: %s\n", qPrintable(text)); }
  void ShowError(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
};

bool Save(QWidget& widget, const QString& path) {
  widget.show();
  QApplication::processEvents();
  const bool ok = widget.grab().save(path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
  return ok;
}

// The window with a menu dropped down from the menu bar and one of its
// submenus open, drawn over it where they open. What hangs out of the window
// lies over nothing (transparent), as the main window has a fixed size.
bool SaveWithMenus(QMainWindow& window, QMenu& menu, QMenu& submenu, const QString& path) {
  QMenuBar* bar = window.menuBar();
  const QRect item = bar->actionGeometry(menu.menuAction());
  menu.popup(bar->mapToGlobal(item.bottomLeft()));
  menu.setActiveAction(submenu.menuAction());
  submenu.popup(menu.mapToGlobal(menu.actionGeometry(submenu.menuAction()).topRight()));
  QApplication::processEvents();
  const QPoint menuAt = bar->mapTo(&window, item.bottomLeft());
  const QPoint submenuAt = menuAt + menu.actionGeometry(submenu.menuAction()).topRight();
  const QRect area = window.rect() | QRect(menuAt, menu.size()) | QRect(submenuAt, submenu.size());
  QPixmap picture(area.size());
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  painter.drawPixmap(-area.topLeft(), window.grab());
  painter.drawPixmap(menuAt - area.topLeft(), menu.grab());
  painter.drawPixmap(submenuAt - area.topLeft(), submenu.grab());
  painter.end();
  submenu.hide();
  menu.hide();
  const bool ok = picture.save(path);
  std::printf("%s %s\n", ok ? "wrote" : "could not write", qPrintable(path));
  return ok;
}

void WaitFor(FinderWindow& finder) {
  if (!finder.Running()) return;
  QEventLoop wait;
  QObject::connect(&finder, &FinderWindow::Finished, &wait, &QEventLoop::quit);
  wait.exec();
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ConfigureApplication();
  const QString out = argc > 1 ? argv[1] : "docs";
  QDir().mkpath(out);
  QTemporaryDir samples;
  demo::WriteDemoFiles(demo::MakeDemoSet(), samples.path().toStdString());
  auto sample = [&](const char* name) { return samples.filePath(name); };

  AppState state;
  ListPrompts prompts;
  MainWindows windows = CreateMainWindows(state, prompts);
  TMainForm& form = *windows.form;
  auto run = [&](const char* action) { form.Action(action)->trigger(); };
  bool ok = Save(form, out + "/window.png");

  // Open the archive and the bookmark list: the first bookmark shows.
  prompts.files = {sample("demo.txd"), sample("demo.bml")};
  run("OpenTXDAction");
  run("OpenAction");
  ok &= Save(form, out + "/demo-grid.png");

  form.Bookmarks().Select(form.Bookmarks().Entry(demo::kTowerIndex));
  ok &= Save(form, out + "/demo-tower.png");
  prompts.files = {sample("demo.act")};
  run("OpenActAction");
  ok &= Save(form, out + "/demo-tower-night.png");

  form.Bookmarks().Select(form.Bookmarks().Entry(demo::kBannerIndex));
  prompts.files = {sample("demo.tm2")};
  run("OpenTM2Action");
  ok &= Save(form, out + "/demo-banner-tm2.png");

  // The Image menu as it drops down.
  auto* imageMenu = form.findChild<QMenu*>("ImageMenu");
  imageMenu->popup(form.mapToGlobal(QPoint(0, 0)));
  ok &= Save(*imageMenu, out + "/image-menu.png");
  imageMenu->hide();

  // View > Layout open over a 4-bit texture, where every layout fits.
  form.Bookmarks().Select(form.Bookmarks().Entry(demo::kTilesIndex));
  ok &= SaveWithMenus(form, *form.findChild<QMenu*>("ViewMenu"), *form.findChild<QMenu*>("LayoutMenu"),
                      out + "/layout-menu.png");

  // The tower larger than it fits; the palettes found for the glow, its
  // translucent one first.
  form.Bookmarks().Select(form.Bookmarks().Entry(demo::kTowerIndex));
  run("ZoomInAction");
  ok &= Save(form, out + "/demo-tower-zoom.png");
  run("ZoomFitAction");
  form.Bookmarks().Select(form.Bookmarks().Entry(demo::kGlowIndex));
  run("FindPalettesAction");
  FinderWindow* finder = form.PaletteFinder();
  WaitFor(*finder);
  ok &= Save(*finder, out + "/find-palettes.png");
  finder->close();

  // The archive with a TIM2 file inside: every picture and palette found,
  // added as linear bookmarks, the sign shown in its night palette.
  prompts.files = {sample("demo-tim2.txd")};
  run("OpenTXDAction");
  run("ClearAction");
  run("FindTim2Action");
  Tim2FinderWindow* tim2 = form.Tim2Finder();
  WaitFor(*tim2);
  tim2->findChild<QPushButton*>("Tim2AddAll")->click();
  tim2->close();
  // Picked as a click picks it: a command, after which the status area and
  // the View menu show the bookmark's layout.
  form.Bookmarks().Selection()->select(form.Bookmarks().Entry(1),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ok &= Save(form, out + "/tim2-inside-archive.png");

  // The archive with two texture dictionaries: their textures listed by
  // name, then all added and the brick shown from its bookmark.
  prompts.files = {sample("demo-ps2.txd")};
  run("OpenTXDAction");
  run("ClearAction");
  run("FindDictionariesAction");
  DictionaryFinderWindow* dictionaries = form.DictionaryFinder();
  WaitFor(*dictionaries);
  ok &= Save(*dictionaries, out + "/dictionary-textures.png");
  dictionaries->findChild<QPushButton*>("DictionaryAddAll")->click();
  dictionaries->close();
  form.Bookmarks().Selection()->select(form.Bookmarks().Entry(1),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  ok &= Save(form, out + "/dictionary-brick.png");

  // Unsaved work outlives its window: the banner's TIM2 import, the window
  // closed before a save, and a new start that tells of the work.
  QTemporaryDir journals;
  {
    AppState closed;
    ListPrompts closedPrompts;
    MainWindows before = CreateMainWindows(closed, closedPrompts);
    before.document->SetJournalFolder(journals.filePath("journal").toStdString());
    closedPrompts.files = {sample("demo.txd"), sample("demo.bml"), sample("demo.tm2")};
    before.form->Action("OpenTXDAction")->trigger();
    before.form->Action("OpenAction")->trigger();
    before.form->Bookmarks().Select(before.form->Bookmarks().Entry(demo::kBannerIndex));
    before.form->Action("OpenTM2Action")->trigger();
  }
  {
    AppState started;
    ListPrompts startedPrompts;
    MainWindows after = CreateMainWindows(started, startedPrompts);
    after.document->SetJournalFolder(journals.filePath("journal").toStdString());
    after.form->OfferKeptWork();
    ok &= Save(*after.form, out + "/kept-work.png");
    after.form->Action("RestoreWorkAction")->trigger();
    ok &= Save(*after.form, out + "/kept-work-restored.png");
  }

  TGotoDialog& options = *windows.gotoDialog;
  QTimer::singleShot(0, [&] {
    QApplication::processEvents();
    ok &= options.grab().save(out + "/options.png");
    std::printf("wrote %s\n", qPrintable(out + "/options.png"));
    options.reject();
  });
  options.ShowOptions(0x1000, 128, 128, 8);
  return ok ? 0 : 1;
}
