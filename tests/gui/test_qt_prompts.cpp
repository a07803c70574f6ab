// The real dialogs behind the window's questions.
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>
#include <functional>

#include "app/qt_prompts.h"

using namespace rastik;

namespace {

// Runs `act` on the modal dialog of type T once it is up.
template <typename T>
void WhenShown(const std::function<void(T&)>& act) {
  QTimer::singleShot(0, [act] {
    auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
    QVERIFY(dialog);
    act(*dialog);
  });
}

}  // namespace

class TestQtPrompts : public QObject {
  Q_OBJECT

 private slots:
  void nameFilters();
  void errorBoxText();
  void fileDialogSettings();
  void typedNameGetsTheExtension();
  void inputBoxCancelGivesThePrefill();
  void errorBoxCaption();
};

void TestQtPrompts::nameFilters() {
  QCOMPARE(QtNameFilters("TXD Files (*.txd)|*.txd|All Files (*.*)|*.*"), QString("TXD Files (*.txd);;All Files (*.*)"));
  QCOMPARE(QtNameFilters("Pictures|*.bmp;*.dib"), QString("Pictures (*.bmp *.dib)"));
}

void TestQtPrompts::errorBoxText() {
  QCOMPARE(ErrorBoxText("Stream write error"), QString("Stream write error."));
  QCOMPARE(ErrorBoxText("Invalid DIB bit count (7)."), QString("Invalid DIB bit count (7)."));
  QCOMPARE(ErrorBoxText("Scanline index out of bounds (3)"), QString("Scanline index out of bounds (3)"));
  QCOMPARE(ErrorBoxText(""), QString(""));
}

void TestQtPrompts::fileDialogSettings() {
  QtPrompts prompts;
  QTemporaryDir dir;
  FileDialog spec;
  spec.kind = FileDialog::Kind::Save;
  spec.title = "Save BMP";
  spec.filter = "Windows Bitmap (*.bmp)|*.bmp";
  spec.defaultExt = ".bmp";
  spec.overwritePrompt = true;
  spec.picturePreview = true;
  spec.fileName = dir.filePath("old.bmp");
  WhenShown<QFileDialog>([&](QFileDialog& d) {
    QCOMPARE(d.windowTitle(), QString("Save BMP"));
    QCOMPARE(d.acceptMode(), QFileDialog::AcceptSave);
    QCOMPARE(d.defaultSuffix(), QString("bmp"));
    QCOMPARE(d.nameFilters(), QStringList({"Windows Bitmap (*.bmp)"}));
    QVERIFY(!d.testOption(QFileDialog::DontConfirmOverwrite));
    QVERIFY(d.findChild<QLabel*>("PicturePreview"));
    QCOMPARE(QDir(d.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    d.reject();
  });
  QVERIFY(!prompts.Execute(spec));
  QCOMPARE(spec.fileName, dir.filePath("old.bmp"));  // Cancel keeps the name
}

void TestQtPrompts::typedNameGetsTheExtension() {
  QtPrompts prompts;
  QTemporaryDir dir;
  FileDialog spec;
  spec.kind = FileDialog::Kind::Open;
  spec.filter = "Bookmark List (*.bml)|*.bml";
  spec.defaultExt = ".bml";
  spec.fileName = dir.filePath("x");
  WhenShown<QFileDialog>([&](QFileDialog& d) {
    QVERIFY(d.testOption(QFileDialog::DontConfirmOverwrite));
    d.selectFile("typed");
    static_cast<QDialog&>(d).accept();
  });
  QVERIFY(prompts.Execute(spec));
  QCOMPARE(QFileInfo(spec.fileName).fileName(), QString("typed.bml"));  // need not exist
}

void TestQtPrompts::inputBoxCancelGivesThePrefill() {
  QtPrompts prompts;
  WhenShown<QInputDialog>([](QInputDialog& d) {
    QCOMPARE(d.windowTitle(), QString("Get palette"));
    QCOMPARE(d.labelText(), QString("Offset:"));
    auto* edit = d.findChild<QLineEdit*>();
    QCOMPARE(edit->maxLength(), 255);
    QCOMPARE(edit->selectedText(), QString("h3E8"));
    edit->setText("h10");
    d.reject();
  });
  QCOMPARE(prompts.InputBox("Get palette", "Offset:", "h3E8", 255), QString("h3E8"));
  WhenShown<QInputDialog>([](QInputDialog& d) {
    d.findChild<QLineEdit*>()->setText("h10");
    d.accept();
  });
  QCOMPARE(prompts.InputBox("Get palette", "Offset:", "h3E8", 255), QString("h10"));
}

void TestQtPrompts::errorBoxCaption() {
  QApplication::setApplicationDisplayName("Rastik");
  QtPrompts prompts;
  WhenShown<QMessageBox>([](QMessageBox& box) {
    QCOMPARE(box.windowTitle(), QString("Rastik"));
    QCOMPARE(box.text(), QString("Stream write error."));
    QCOMPARE(box.icon(), QMessageBox::Critical);
    box.accept();
  });
  prompts.ShowError("Stream write error");
}

QTEST_MAIN(TestQtPrompts)
#include "test_qt_prompts.moc"
