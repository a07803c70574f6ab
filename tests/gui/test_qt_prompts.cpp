// The real dialogs behind the window's questions.
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>
#include <functional>

#include "app/application.h"
#include "app/qt_prompts.h"

using namespace rastik;

namespace {

// Runs `act` on the modal dialog of type T once it is up.
template <typename T>
void WhenShown(const std::function<void(T&)>& act) {
  // The dialog call blocks in its own event loop, so this has to be queued before that call, and
  // the timer then fires inside the loop. The function is captured by copy because WhenShown has
  // returned by then. It must close the dialog itself, or the blocked call does not come back.
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    act(*dialog);
  });
}

}  // namespace

// The dialog tests share one pattern: queue a handler with WhenShown, make the blocking QtPrompts
// call, then check what it returned. Settings seen only while the dialog is up are compared inside
// the handler.
class TestQtPrompts : public QObject {
  Q_OBJECT

 private slots:
  // Dialogs of these tests remember folders outside the user's settings.
  void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
  void nameFilters();
  void errorBoxText();
  void fileDialogSettings();
  void typedNameGetsTheExtension();
  void inputBoxCancelGivesThePrefill();
  void errorBoxCaption();
  void allFilesShowsNamesWithoutADot();
  void noDisplayNameOnDialogTitles();
  void folderRememberedAcrossRestarts();
};

void TestQtPrompts::nameFilters() {
  // The filter text alternates caption and pattern, split by "|", while Qt wants one string with
  // ";;" between types. A caption that already ends in its pattern is kept as it is.
  QCOMPARE(QtNameFilters("TXD Files (*.txd)|*.txd|All Files (*.*)|*.*"), QString("TXD Files (*.txd);;All Files (*.*)"));
  // Qt reads the patterns from the parentheses, separated by spaces, so a caption without them
  // gets them added and the semicolon becomes a space.
  QCOMPARE(QtNameFilters("Pictures|*.bmp;*.dib"), QString("Pictures (*.bmp *.dib)"));
}

void TestQtPrompts::errorBoxText() {
  // A full stop is added after a plain word, but not after an existing stop, after a closing
  // parenthesis or to an empty text.
  QCOMPARE(ErrorBoxText("Stream write error"), QString("Stream write error."));
  QCOMPARE(ErrorBoxText("Invalid DIB bit count (7)."), QString("Invalid DIB bit count (7)."));
  QCOMPARE(ErrorBoxText("Scanline index out of bounds (3)"), QString("Scanline index out of bounds (3)"));
  QCOMPARE(ErrorBoxText(""), QString(""));
}

void TestQtPrompts::fileDialogSettings() {
  QtPrompts prompts;
  QTemporaryDir dir;
  FileDialog request;
  request.kind = FileDialog::Kind::Save;
  request.title = "Save BMP";
  request.filter = "Windows Bitmap (*.bmp)|*.bmp";
  request.defaultExt = ".bmp";
  request.overwritePrompt = true;
  request.picturePreview = true;
  request.fileName = dir.filePath("old.bmp");
  WhenShown<QFileDialog>([&](QFileDialog& d) {
    QCOMPARE(d.windowTitle(), QString("Save BMP"));
    QCOMPARE(d.acceptMode(), QFileDialog::AcceptSave);
    // Qt keeps the suffix without its leading dot.
    QCOMPARE(d.defaultSuffix(), QString("bmp"));
    QCOMPARE(d.nameFilters(), QStringList({"Windows Bitmap (*.bmp)"}));
    QVERIFY(!d.testOption(QFileDialog::DontConfirmOverwrite));
    QVERIFY(d.findChild<QLabel*>("PicturePreview"));
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    QCOMPARE(QDir(d.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    d.reject();
  });
  QVERIFY(!prompts.Execute(request));
  QCOMPARE(request.fileName, dir.filePath("old.bmp"));  // Cancel keeps the name
}

void TestQtPrompts::typedNameGetsTheExtension() {
  QtPrompts prompts;
  QTemporaryDir dir;
  FileDialog request;
  request.kind = FileDialog::Kind::Open;
  request.filter = "Bookmark List (*.bml)|*.bml";
  request.defaultExt = ".bml";
  request.fileName = dir.filePath("x");
  WhenShown<QFileDialog>([&](QFileDialog& d) {
    // The request left overwritePrompt unset, so the dialog must not ask about existing files.
    QVERIFY(d.testOption(QFileDialog::DontConfirmOverwrite));
    d.selectFile("typed");
    // accept() is protected in QFileDialog but public in QDialog. The cast only gets past the
    // access rule; the call is virtual and still runs QFileDialog's version.
    static_cast<QDialog&>(d).accept();
  });
  QVERIFY(prompts.Execute(request));
  QCOMPARE(QFileInfo(request.fileName).fileName(), QString("typed.bml"));  // need not exist
}

void TestQtPrompts::inputBoxCancelGivesThePrefill() {
  QtPrompts prompts;
  WhenShown<QInputDialog>([](QInputDialog& d) {
    QCOMPARE(d.windowTitle(), QString("Get palette"));
    QCOMPARE(d.labelText(), QString("Offset:"));
    auto* edit = d.findChild<QLineEdit*>();
    QCOMPARE(edit->maxLength(), 255);
    // The whole prefilled text is selected, so typing replaces it.
    QCOMPARE(edit->selectedText(), QString("h3E8"));
    // Edited before the cancel, to show that the prefilled text comes back and not what was typed.
    edit->setText("h10");
    d.reject();
  });
  // A caller cannot tell Cancel from accepting the unchanged text; Get palette therefore reads
  // again at the current offset when cancelled.
  QCOMPARE(prompts.InputBox("Get palette", "Offset:", "h3E8", 255), QString("h3E8"));
  WhenShown<QInputDialog>([](QInputDialog& d) {
    d.findChild<QLineEdit*>()->setText("h10");
    d.accept();
  });
  QCOMPARE(prompts.InputBox("Get palette", "Offset:", "h3E8", 255), QString("h10"));
}

void TestQtPrompts::errorBoxCaption() {
  QtPrompts prompts;
  WhenShown<QMessageBox>([](QMessageBox& box) {
    QCOMPARE(box.windowTitle(), QString("Rastik"));
    // The full stop shows that ShowError applies the rule tested in errorBoxText.
    QCOMPARE(box.text(), QString("Stream write error."));
    QCOMPARE(box.icon(), QMessageBox::Critical);
    box.accept();
  });
  prompts.ShowError("Stream write error");
}

// Names without a dot are common here; "All Files (*.*)" shows them too,
// with its caption as it is.
void TestQtPrompts::allFilesShowsNamesWithoutADot() {
  QtPrompts prompts;
  QTemporaryDir dir;
  for (const char* name : {"archive.txd", "README", "notes.txt"}) {
    QFile file(dir.filePath(name));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  FileDialog request;
  request.title = "Open TXD";
  request.filter = "TXD Files (*.txd)|*.txd|All Files (*.*)|*.*";
  request.defaultExt = ".txd";
  request.fileName = dir.filePath("archive.txd");
  QStringList shownFirst, shownAll;
  WhenShown<QFileDialog>([&](QFileDialog& d) {
    // The model and the combo box named fileTypeCombo are inner parts of Qt's own widget dialog; a
    // native system dialog would not have them.
    auto* model = d.findChild<QFileSystemModel*>();
    QVERIFY(model);
    // Names the files that can be chosen at the moment. The model reads the folder in the
    // background, so the rows have to be waited for before they are counted.
    auto shown = [&] {
      QStringList names;
      (void)QTest::qWaitFor([&] { return model->rowCount(model->index(dir.path())) > 0; });
      const QModelIndex folder = model->index(dir.path());
      for (int row = 0; row < model->rowCount(folder); ++row) {
        const QModelIndex file = model->index(row, 0, folder);
        // Files a filter rejects are either hidden or shown disabled.
        if (model->flags(file) & Qt::ItemIsEnabled) names << model->fileName(file);
      }
      // Sorting is case-sensitive, which puts README before archive.txd in the expected list.
      names.sort();
      return names;
    };
    // Taken before the type is changed; both lists are compared only after the dialog has closed.
    shownFirst = shown();
    auto* types = d.findChild<QComboBox*>("fileTypeCombo");
    QVERIFY(types);
    QCOMPARE(types->itemText(1), QString("All Files (*.*)"));
    types->setCurrentIndex(1);
    // setCurrentIndex does not send the signals for a choice made by the user, which the dialog
    // waits for, so they are sent by hand.
    emit types->activated(1);
    emit types->textActivated(types->itemText(1));
    // The file list takes a new filter on its next sort, a moment later.
    (void)QTest::qWaitFor([&] { return shown().size() == 3; }, 2000);
    shownAll = shown();
    d.reject();
  });
  prompts.Execute(request);
  QCOMPARE(shownFirst, QStringList({"archive.txd"}));
  QCOMPARE(shownAll, QStringList({"README", "archive.txd", "notes.txt"}));
}

void TestQtPrompts::noDisplayNameOnDialogTitles() {
  ConfigureApplication();
  QCOMPARE(QApplication::applicationName(), QString("Rastik"));
  QCOMPARE(QApplication::windowIcon().isNull(), false);
  // A display name set on purpose would stay when the name changes; Qt
  // appends a set one to every dialog's title.
  QApplication::setApplicationName("Other");
  // While no display name is set, Qt gives the application name in its place, so it has to follow
  // the change to "Other".
  QCOMPARE(QApplication::applicationDisplayName(), QString("Other"));
  // Puts the name back, since the tests that follow use the same application object.
  ConfigureApplication();
}

void TestQtPrompts::folderRememberedAcrossRestarts() {
  QTemporaryDir settings, used;
  const QString settingsFile = settings.filePath("rastik.ini");
  // Opens a save-type request on the shared settings file and returns the folder the dialog
  // started in. With accept set, it also chooses a file in the used folder, which makes that
  // folder the remembered one for this key.
  auto startFolder = [&](const QString& key, const QString& fileName, bool accept) {
    QtPrompts prompts(settingsFile);  // a new one is a restart
    FileDialog request;
    request.key = key;
    request.filter = "Windows Bitmap (*.bmp)|*.bmp";
    request.defaultExt = ".bmp";
    request.fileName = fileName;
    QString shown;
    WhenShown<QFileDialog>([&](QFileDialog& d) {
      // Read before selectFile, which moves the dialog to the folder of the chosen file.
      shown = QDir(d.directory()).canonicalPath();
      if (!accept) return d.reject();
      d.selectFile(used.filePath("picture.bmp"));
      static_cast<QDialog&>(d).accept();
    });
    prompts.Execute(request);
    return shown;
  };
  // Never used: the home folder; a bare default name does not change that.
  QCOMPARE(startFolder("SaveDialog", "untitled.bmp", true), QDir::home().canonicalPath());
  // Resolved now, because canonicalPath() gives an empty string once the folder has been removed.
  const QString usedFolder = QDir(used.path()).canonicalPath();
  QCOMPARE(startFolder("SaveDialog", "untitled.bmp", false), usedFolder);
  // Each dialog keeps its own; a name with a folder still opens there.
  QCOMPARE(startFolder("OpenDialog", "", false), QDir::home().canonicalPath());
  QCOMPARE(startFolder("SaveDialog", settings.filePath("x.bmp"), false), QDir(settings.path()).canonicalPath());
  // A folder that is gone falls back to home.
  QVERIFY(QDir(used.path()).removeRecursively());
  // The cancelled call before this one started in the settings folder, which still exists. Getting
  // home here shows that a cancel does not replace the remembered folder.
  QCOMPARE(startFolder("SaveDialog", "", false), QDir::home().canonicalPath());
}

QTEST_MAIN(TestQtPrompts)
#include "test_qt_prompts.moc"
