/*
 * Drives the main window the way a user would and checks the start state, the fixed geometry, the
 * commands and their keys, the TXD file commands and the fitting of the picture. Each test builds
 * a GuiFixture of its own, so nothing carries over from one to the next. A test queues a file name
 * with ChooseFile, triggers an action by its object name, then reads the archive, the surface, the
 * widgets or the recorded asks and errors. The name must be queued before the trigger, because an
 * ask with no queued answer counts as cancelled.
 */
#include <QLabel>
#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include "app/bookmark_tree.h"
#include "app/picture_area.h"
#include "gui_fixture.h"

using namespace rastik;
using namespace rastik::testing;

class TestMainForm : public QObject {
  Q_OBJECT

 private slots:
  void startUpState();
  void layoutAndSizes();
  void actionsMenusAndToolBar();
  void shortcutsWorkFromTheList();
  void noShortcutServesTwoCommands();
  void openKeepsViewAndPalette();
  void saveNameMemory();
  void saveBeforeOpenWritesNothing();
  void openThenSaveIsIdentical();
  void openErrorsKeepTheArchive();
  // Qt Test pairs this slot with pictureRect by the _data suffix and runs pictureRect once for
  // each row it adds.
  void pictureRect_data();
  void pictureRect();
  void exitClosesAtOnce();
};

// The view starts at 4 bits per pixel while the surface that holds the picture is 8 bits deep, so
// the two depths are checked apart.
void TestMainForm::startUpState() {
  GuiFixture f;
  QCOMPARE(f.form.windowTitle(), QString("Rastik"));
  QCOMPARE(f.form.PanelText(0), QString("Width: 512"));
  QCOMPARE(f.form.PanelText(1), QString("Height: 512"));
  QCOMPARE(f.form.PanelText(2), QString("4 bpp"));
  QCOMPARE(f.form.PanelText(3), QString());
  QCOMPARE(f.state.View, (ViewState{0, 512, 512, 4}));
  QCOMPARE(f.state.PaletteOffset, 0);
  QCOMPARE(f.state.Buffer.Size(), 0);
  QCOMPARE(f.state.Surface.BitCount(), 8);
  QCOMPARE(f.state.Surface.ColourTable(), GreyRamp());

  const TDIB& shown = f.form.Image()->Picture();
  QCOMPARE(shown.Width(), 512);
  QCOMPARE(shown.Height(), 512);
  QImage rendered = f.form.Image()->Rendered();
  QCOMPARE(rendered.size(), QSize(512, 512));
  QCOMPARE(rendered.pixel(0, 0), qRgb(0, 0, 0));
  QCOMPARE(rendered.pixel(511, 511), qRgb(0, 0, 0));
  QVERIFY(f.windows.gotoDialog);
  QVERIFY(!f.windows.gotoDialog->isVisible());
  // These stay enabled with no archive loaded; saveBeforeOpenWritesNothing relies on that for Save
  // TXD.
  for (const char* name : {"OpenTXDAction", "SaveTXDAction", "GotoAction", "AddAction", "OpenAction", "SaveAction"})
    QVERIFY2(f.form.Action(name)->isEnabled(), name);
}

// The sizes add up: 512 for the picture and 194 for the panel make 706 across, 512 and a status
// bar of 19 make 531 down. The window is shown first so that the layout has been applied when the
// geometry is read.
void TestMainForm::layoutAndSizes() {
  GuiFixture f;
  f.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.form));
  QWidget* client = f.form.centralWidget();
  QCOMPARE(client->size(), QSize(706, 531));
  // The menu bar's height depends on the platform style, so it is asked for and not written as a
  // number.
  QCOMPARE(f.form.size(), QSize(706, 531 + f.form.menuBar()->height()));
  QCOMPARE(f.form.minimumSize(), f.form.maximumSize());  // not resizable
  QVERIFY(!(f.form.windowFlags() & Qt::WindowMaximizeButtonHint));
  QCOMPARE(f.form.Image()->geometry(), QRect(0, 0, 512, 512));
  QCOMPARE(client->findChild<QFrame*>("Panel")->geometry(), QRect(512, 0, 194, 512));
  QCOMPARE(client->findChild<QStatusBar*>("StatusBar")->geometry(), QRect(0, 512, 706, 19));
  QCOMPARE(client->findChild<QToolBar*>("ToolBar")->height(), 26);
  QCOMPARE(f.form.Tree()->geometry().top(), 27);
  // QRect::bottom() is top + height - 1, so rows 27 to 510 make a list 484 pixels high.
  QCOMPARE(f.form.Tree()->geometry().bottom(), 510);
  // The label names count from 1, StatusPanel1 to StatusPanel4, while PanelText counts the same
  // kind of panels from 0.
  const int widths[4] = {80, 80, 50, 50};
  for (int i = 0; i < 4; ++i)
    QCOMPARE(client->findChild<QLabel*>(QString("StatusPanel%1").arg(i + 1))->width(), widths[i]);
}

void TestMainForm::actionsMenusAndToolBar() {
  GuiFixture f;
  struct Row {
    const char* name;
    const char* caption;
    const char* shortcut;
    bool image;
    const char* hint;
  };
  // The order of the rows matters, since row i is compared with the window's action i. Hint is a
  // column of its own because it can differ from the caption: the one for Save bookmark list ends
  // in a backslash, and Exit has a longer text.
  const Row rows[] = {
      {"AddAction", "Add bookmark", "Ctrl+A", true, "Add bookmark"},
      {"UpdateAction", "Update bookmark", "F5", true, "Update bookmark"},
      {"OpenAction", "Open bookmark list", "Ctrl+O", true, "Open bookmark list"},
      {"SaveAction", "Save bookmark list", "Ctrl+S", true, "Save bookmark list\\"},
      {"MoveUpAction", "Move bookmark up", "", true, "Move bookmark up"},
      {"MoveDownAction", "Move bookmark down", "", true, "Move bookmark down"},
      {"RemoveAction", "Delete bookmark", "", true, "Delete bookmark"},
      {"ClearAction", "Clear all", "", true, "Clear all"},
      {"OpenBMP", "Open BMP...", "F3", false, ""},
      {"SaveBMP", "Save BMP...", "", false, ""},
      {"GotoAction", "Go to...", "Ctrl+G", false, ""},
      {"GetPalette", "Get palette...", "F8", false, ""},
      {"OpenTXDAction", "Open TXD...", "", false, ""},
      {"SaveTXDAction", "Save TXD...", "", false, ""},
      {"OpenActAction", "Open ACT...", "", false, ""},
      {"FileExitAction", "E&xit", "", false, "Exit|Quits the application"},
      {"OpenTM2Action", "Open TM2...", "Ctrl+T", false, ""},
  };
  // The 17 actions of the action list come first, as they always were; the
  // commands of the newer menus follow, each shortcut used only once.
  const QList<QAction*> actions = f.form.actions();
  // Has to come before the loop over the 17 rows, which indexes the list without a check; a failed
  // QVERIFY leaves the test here.
  QVERIFY(actions.size() >= 17);
  QStringList shortcuts;
  for (QAction* a : actions)
    for (const QKeySequence& key : a->shortcuts()) {
      QVERIFY2(!shortcuts.contains(key.toString()), qPrintable(key.toString()));
      shortcuts << key.toString();
    }
  for (int i = 0; i < 17; ++i) {
    QAction* a = actions[i];
    QCOMPARE(a->objectName(), QString(rows[i].name));
    QCOMPARE(a->text(), QString(rows[i].caption));
    // An empty string gives an empty key sequence, so rows with "" assert that the action has no
    // shortcut.
    QCOMPARE(a->shortcut(), QKeySequence(rows[i].shortcut));
    QCOMPARE(!a->icon().isNull(), rows[i].image);
    // A property that was never set reads as an empty string, so "" matches both a missing and an
    // empty hint.
    QCOMPARE(a->property("hint").toString(), QString(rows[i].hint));
  }

  QMenuBar* bar = f.form.menuBar();
  QVERIFY(bar->actions().size() >= 2);
  QCOMPARE(bar->actions()[0]->text(), QString("File"));
  QCOMPARE(bar->actions()[1]->text(), QString("Edit"));
  // Separators are written as "-" so that their places in the menu are compared along with the
  // captions.
  auto texts = [](QMenu* menu) {
    QStringList t;
    for (QAction* a : menu->actions()) t << (a->isSeparator() ? "-" : a->text());
    return t;
  };
  QCOMPARE(texts(bar->actions()[0]->menu()), QStringList({"Open TXD...", "Save TXD...", "-", "E&xit"}));
  QCOMPARE(texts(bar->actions()[1]->menu()),
           QStringList({"Go to...", "-", "Open ACT...", "Get palette...", "-", "Open BMP...", "Save BMP...", "-",
                        "Open TM2..."}));

  auto* toolBar = f.form.findChild<QToolBar*>("ToolBar");
  QStringList order;
  for (QAction* a : toolBar->actions()) {
    QWidget* w = toolBar->widgetForAction(a);
    // What is not a tool button is taken as a gap, 8 pixels wide, and noted as "|" in the order
    // compared below.
    if (auto* button = qobject_cast<QToolButton*>(w)) {
      QCOMPARE(button->width(), 23);
      QCOMPARE(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
      QCOMPARE(a->toolTip(), a->property("hint").toString());
      order << a->objectName();
    } else {
      QCOMPARE(w->width(), 8);
      order << "|";
    }
  }
  QCOMPARE(order, QStringList({"OpenAction", "SaveAction", "|", "AddAction", "UpdateAction", "MoveUpAction",
                               "MoveDownAction", "RemoveAction", "ClearAction"}));
}

// Keys are sent to the bookmark list and must still reach the window's actions. Window shortcuts
// work only in the active window, hence the waits for activation and focus before the first key.
// The file prompts that Ctrl+T and F3 may raise have no answer queued.
void TestMainForm::shortcutsWorkFromTheList() {
  GuiFixture f;
  f.form.show();
  QVERIFY(QTest::qWaitForWindowActive(&f.form));
  f.form.Tree()->setFocus();
  QVERIFY(QTest::qWaitFor([&] { return f.form.Tree()->hasFocus(); }));
  struct Key {
    const char* action;
    int key;
    Qt::KeyboardModifiers mods;
  };
  for (Key k : {Key{"AddAction", Qt::Key_A, Qt::ControlModifier}, Key{"OpenTM2Action", Qt::Key_T, Qt::ControlModifier},
                Key{"OpenBMP", Qt::Key_F3, Qt::NoModifier}, Key{"UpdateAction", Qt::Key_F5, Qt::NoModifier}}) {
    // The spy must exist before the key is pressed. A count of 0 would mean that the key never got
    // to the action, 2 that it ran twice.
    QSignalSpy spy(f.form.Action(k.action), &QAction::triggered);
    QTest::keyClick(f.form.Tree(), Qt::Key(k.key), k.mods);
    QCOMPARE(spy.count(), 1);
  }
}

// Menus grow from several hands: a key that two actions share would do
// neither (Qt calls it ambiguous).
void TestMainForm::noShortcutServesTwoCommands() {
  GuiFixture f;
  QMap<QString, QString> owner;
  // findChildren searches the whole object tree, so it also finds actions owned by menus that
  // form.actions() does not list. It returns an object once, so an action shown in both a menu and
  // the tool bar does not clash with itself.
  for (QAction* action : f.form.findChildren<QAction*>())
    for (const QKeySequence& key : action->shortcuts()) {
      const QString text = key.toString();
      QVERIFY2(!owner.contains(text), qPrintable(text + ": " + owner.value(text) + " and " + action->objectName()));
      owner.insert(text, action->objectName());
    }
  // Keeps the test from passing on nothing: if the search found few actions, there would be no
  // clash to see.
  QVERIFY(owner.size() > 40);
}

void TestMainForm::openKeepsViewAndPalette() {
  GuiFixture f;
  QByteArray bytes(4096, 0);
  // 251 is no divisor of 256, so offset 256 holds 5 where offset 0 holds 0. The pixel check below
  // can then tell whether the view's offset was used.
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i % 251);
  WriteFile(f.File("a.txd"), bytes);

  // The state is set behind the form's back, so the surface has to be given the view's size by
  // hand, and the width panel still says 512 afterwards.
  f.state.View = {256, 128, 128, 8};
  f.state.Surface.ChangeWidth(128);
  f.state.Surface.ChangeHeight(128);
  // Table entries take 4 bytes, so this is byte 2 of entry 3, index 14. The altered byte marks the
  // table, so that a reset to the start-up table on opening would be noticed.
  f.state.Surface.ColourTable()[4 * 3 + 2] = 200;
  f.state.Surface.ApplyPalette();
  const Palette palette = f.state.Surface.ColourTable();

  f.prompts.ChooseFile(f.File("a.txd"));
  f.Trigger("OpenTXDAction");
  QVERIFY(f.prompts.errors.isEmpty());
  QCOMPARE(f.prompts.fileAsks.last().title, QString("Open TXD"));
  QCOMPARE(f.prompts.fileAsks.last().filter, QString("TXD Files (*.txd)|*.txd|All Files (*.*)|*.*"));
  QCOMPARE(f.prompts.fileAsks.last().defaultExt, QString(".txd"));
  QCOMPARE(f.Archive(), bytes);
  QCOMPARE(f.state.View, (ViewState{256, 128, 128, 8}));
  QCOMPARE(f.state.Surface.ColourTable(), palette);
  QCOMPARE(f.form.PanelText(0), QString("Width: 512"));  // not rewritten
  // Picture (0, 0) is entry 0 of the texture at offset 256.
  QCOMPARE(f.form.Image()->Picture().ReadPixel(0, 0), 256u % 251u);
  QCOMPARE(f.form.Image()->Picture().Width(), 128);
  QCOMPARE(f.form.Image()->Picture().AppliedTable(), palette);

  // Cancel changes nothing.
  f.Trigger("OpenTXDAction");
  QCOMPARE(f.Archive(), bytes);
}

// Open and Save share one remembered name. Opening a.txd makes Save offer it, saving as "b" stores
// b.txd with the default extension and makes that the name for both, and a cancelled prompt leaves
// it alone.
void TestMainForm::saveNameMemory() {
  GuiFixture f;
  WriteFile(f.File("a.txd"), QByteArray("abc"));
  f.prompts.ChooseFile(f.File("a.txd"));
  f.Trigger("OpenTXDAction");
  f.prompts.ChooseFile(f.File("b"));  // typed without an extension
  f.Trigger("SaveTXDAction");
  // A reference into the list of asks: it has to be read before the next trigger, which adds
  // another ask and may move the elements.
  const auto& ask = f.prompts.fileAsks.last();
  QCOMPARE(ask.title, QString("Save TXD"));
  QVERIFY(ask.save);
  QVERIFY(ask.overwritePrompt);
  QCOMPARE(ask.initialName, f.File("a.txd"));
  QCOMPARE(ReadFile(f.File("b.txd")), QByteArray("abc"));
  f.Trigger("OpenTXDAction");  // cancelled, but it opened on the new name
  QCOMPARE(f.prompts.fileAsks.last().initialName, f.File("b.txd"));
  f.Trigger("SaveTXDAction");
  QCOMPARE(f.prompts.fileAsks.last().initialName, f.File("b.txd"));
}

void TestMainForm::saveBeforeOpenWritesNothing() {
  GuiFixture f;
  f.prompts.ChooseFile(f.File("empty.txd"));
  f.Trigger("SaveTXDAction");
  // Existence is checked on its own because QFileInfo also gives size 0 for a file that is not
  // there.
  QVERIFY(QFileInfo::exists(f.File("empty.txd")));
  QCOMPARE(QFileInfo(f.File("empty.txd")).size(), 0);
}

void TestMainForm::openThenSaveIsIdentical() {
  GuiFixture f;
  QByteArray bytes(300000, 0);
  // The low byte of i * 31 repeats every 256 bytes; the XOR with i >> 8 makes neighbouring blocks
  // differ, so a block lost, doubled or swapped with its neighbour would show.
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char((i * 31) ^ (i >> 8));
  WriteFile(f.File("in.txd"), bytes);
  f.prompts.ChooseFile(f.File("in.txd"));
  f.Trigger("OpenTXDAction");
  f.prompts.ChooseFile(f.File("out.txd"));
  f.Trigger("SaveTXDAction");
  QCOMPARE(ReadFile(f.File("out.txd")), bytes);
}

void TestMainForm::openErrorsKeepTheArchive() {
  GuiFixture f;
  WriteFile(f.File("a.txd"), QByteArray("xyz"));
  f.prompts.ChooseFile(f.File("a.txd"));
  f.Trigger("OpenTXDAction");
  // Index 9 is a marker: a failed open that decoded the archive again would overwrite it.
  f.state.Surface.FillPixels(9);
  f.form.ShowSurface();

  f.prompts.ChooseFile(f.File("missing.txd"));
  f.Trigger("OpenTXDAction");
  QCOMPARE(f.prompts.errors.size(), 1);
  QCOMPARE(f.prompts.errors[0],
           "Cannot open file \"" + f.File("missing.txd") + "\". No such file or directory.");
  QCOMPARE(f.Archive(), QByteArray("xyz"));
  QCOMPARE(f.form.Image()->Picture().ReadPixel(0, 0), 9u);  // nothing decoded

  // A folder exists but cannot be read as a file. Only the start of the message is compared, as
  // the reason after it comes from the system.
  QDir(f.dir.path()).mkdir("folder.txd");
  f.prompts.ChooseFile(f.File("folder.txd"));
  f.Trigger("OpenTXDAction");
  QCOMPARE(f.prompts.errors.size(), 2);
  QVERIFY(f.prompts.errors[1].startsWith("Cannot open file \"" + f.File("folder.txd") + "\". "));
  QCOMPARE(f.Archive(), QByteArray("xyz"));

  f.prompts.ChooseFile(f.File("no/such/folder/out.txd"));
  f.Trigger("SaveTXDAction");
  QCOMPARE(f.prompts.errors.size(), 3);
  QVERIFY(f.prompts.errors[2].startsWith("Cannot create file \""));
}

void TestMainForm::pictureRect_data() {
  QTest::addColumn<QSize>("picture");
  QTest::addColumn<QRect>("rect");
  // The longer side fills 512 and the rest is split evenly, rounded down. For 256x64 the ratio is
  // 4, so the height is 512 / 4 = 128 and the top (512 - 128) / 2 = 192. For 3x1 the height is
  // 170.67 cut to 170 and the top 171. Small pictures are scaled up.
  QTest::newRow("512x512") << QSize(512, 512) << QRect(0, 0, 512, 512);
  QTest::newRow("256x64") << QSize(256, 64) << QRect(0, 192, 512, 128);
  QTest::newRow("64x256") << QSize(64, 256) << QRect(192, 0, 128, 512);
  QTest::newRow("3x1") << QSize(3, 1) << QRect(0, 171, 512, 170);
  QTest::newRow("1x1") << QSize(1, 1) << QRect(0, 0, 512, 512);
  // 512 / (128 / 93.0) is 371.99...: the rule cuts it to 371, where integer
  // scaling (QSize::scaled) would give 372.
  QTest::newRow("128x93") << QSize(128, 93) << QRect(0, 70, 512, 371);
}

void TestMainForm::pictureRect() {
  QFETCH(QSize, picture);
  QFETCH(QRect, rect);
  // The rule is checked as plain arithmetic first; the rendered image then has to agree with the
  // same rectangle.
  QCOMPARE(FitPictureRect(picture.width(), picture.height(), 512, 512), rect);

  // What the area paints: the picture's colours inside the rectangle only.
  GuiFixture f;
  f.state.Surface.ChangeWidth(picture.width());
  f.state.Surface.ChangeHeight(picture.height());
  f.state.Surface.FillPixels(255);  // white in the grey ramp
  f.form.ShowSurface();
  QImage shown = f.form.Image()->Rendered();
  QCOMPARE(shown.pixel(rect.center()), qRgb(255, 255, 255));
  QCOMPARE(shown.pixel(rect.topLeft()), qRgb(255, 255, 255));
  // bottomRight() is the last pixel inside the rectangle, not the one after it.
  QCOMPARE(shown.pixel(rect.bottomRight()), qRgb(255, 255, 255));
  // Looks at the pixel just outside, which exists only where the rectangle leaves a margin: for
  // 128x93 that is row 69, while 512x512 and 1x1 fill the area and skip both checks.
  if (rect.top() > 0) QVERIFY(shown.pixel(rect.left(), rect.top() - 1) != qRgb(255, 255, 255));
  if (rect.left() > 0) QVERIFY(shown.pixel(rect.left() - 1, rect.top()) != qRgb(255, 255, 255));
}

void TestMainForm::exitClosesAtOnce() {
  GuiFixture f;
  f.form.show();
  // Without this wait the later check that the window is hidden could hold for a window that never
  // appeared.
  QVERIFY(QTest::qWaitForWindowExposed(&f.form));
  f.state.Buffer.Assign({1, 2, 3});  // unsaved changes ask nothing
  f.Trigger("FileExitAction");
  QVERIFY(!f.form.isVisible());
  QVERIFY(f.prompts.messages.isEmpty());
}

// Supplies main() with the application object the widgets need. The .moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestMainForm)
#include "test_main_form.moc"
