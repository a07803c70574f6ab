// Files dropped on the window do what their menu command does once its
// dialog has chosen the file.
#include <QMimeData>
#include <QtTest>

#include "demo/demo_data.h"
#include "gui_fixture.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

void Drop(TMainForm& form, const QStringList& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &enter);
  QVERIFY(enter.isAccepted());
  QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&form, &drop);
}

// What a command left behind, to compare the two ways of running it.
struct Outcome {
  QByteArray archive;
  ViewState view;
  Palette palette;
  QStringList names;
  QStringList messages;
  QStringList errors;
  bool operator==(const Outcome&) const = default;
};

Outcome Take(GuiFixture& f) {
  Outcome o{f.Archive(), f.state.View, f.state.Surface.ColourTable(), {}, f.prompts.messages, f.prompts.errors};
  for (const TBookmarkNode& b : f.form.Bookmarks().Bookmarks()) o.names << QString::fromStdString(b.Name);
  for (QString& error : o.errors) error.replace(QRegularExpression("\\. .*$"), ".");  // the system's reason
  return o;
}

}  // namespace

class TestDrop : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    demo::WriteDemoFiles(demo::MakeDemoSet(), samples.path().toStdString());
    WriteFile(samples.filePath("notes.txt"), "not a picture");
    WriteFile(samples.filePath("broken.bmp"), "BM");
  }
  void eachKindAsItsCommand_data();
  void eachKindAsItsCommand();
  void archiveFirst();
  void filesGivenAtStart();

 private:
  QTemporaryDir samples;
};

void TestDrop::eachKindAsItsCommand_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("action");
  QTest::newRow("archive") << "demo.txd" << "OpenTXDAction";
  QTest::newRow("missing archive") << "gone.txd" << "OpenTXDAction";
  QTest::newRow("bookmark list") << "demo.bml" << "OpenAction";
  QTest::newRow("palette") << "demo.act" << "OpenActAction";
  QTest::newRow("tim2") << "demo.tm2" << "OpenTM2Action";
  QTest::newRow("broken bmp") << "broken.bmp" << "OpenBMP";
}

// The same start for both: the demo archive and list open, the banner shown.
void TestDrop::eachKindAsItsCommand() {
  QFETCH(QString, file);
  QFETCH(QString, action);
  GuiFixture byMenu, byDrop;
  for (GuiFixture* f : {&byMenu, &byDrop}) {
    f->prompts.ChooseFile(samples.filePath("demo.txd"));
    f->Trigger("OpenTXDAction");
    f->prompts.ChooseFile(samples.filePath("demo.bml"));
    f->Trigger("OpenAction");
    f->form.Bookmarks().Select(f->form.Bookmarks().Entry(demo::kBannerIndex));
    f->state.Buffer.Overwrite(0, 1)[0] = 0x5A;  // so that opening the archive again shows
  }
  byMenu.prompts.ChooseFile(samples.filePath(file));
  byMenu.Trigger(qPrintable(action));
  Drop(byDrop.form, {samples.filePath(file)});
  QVERIFY(byMenu.prompts.Drained());
  QCOMPARE(Take(byDrop), Take(byMenu));
}

// An archive and a picture dropped together: the archive opens first and
// the picture goes into it; a file of no known kind is refused with a word.
void TestDrop::archiveFirst() {
  GuiFixture f;
  f.state.View = {0x6000, 256, 64, 4};
  f.state.Surface.ChangeWidth(256);
  f.state.Surface.ChangeHeight(64);
  Drop(f.form, {samples.filePath("notes.txt"), samples.filePath("demo.tm2"), samples.filePath("demo.txd")});
  const demo::DemoSet demo = demo::MakeDemoSet();
  QCOMPARE(f.state.Buffer.Size(), std::int32_t(demo.txd.size()));
  QVERIFY(f.Archive() != QByteArray(reinterpret_cast<const char*>(demo.txd.data()), qsizetype(demo.txd.size())));
  QCOMPARE(f.prompts.messages.size(), 1);
  QVERIFY(f.prompts.messages[0].contains("notes.txt"));
  QVERIFY(f.prompts.errors.isEmpty());
}

// Names on the command line, relative to the current folder, open as the
// same files dropped together; a missing one gives its usual error and the
// rest still open.
void TestDrop::filesGivenAtStart() {
  GuiFixture byStart, byDrop;
  const QString before = QDir::currentPath();
  QVERIFY(QDir::setCurrent(samples.path()));
  byStart.form.OpenFilesGivenAtStart({"demo.tm2", "gone.bml", "demo.bml", "demo.txd"});
  QVERIFY(QDir::setCurrent(before));
  Drop(byDrop.form, {samples.filePath("demo.tm2"), samples.filePath("gone.bml"), samples.filePath("demo.bml"),
                     samples.filePath("demo.txd")});
  QCOMPARE(byStart.prompts.errors.size() + byStart.prompts.messages.size(), 1);
  QVERIFY(byStart.form.Bookmarks().Count() > 0);
  QCOMPARE(Take(byStart), Take(byDrop));
}

QTEST_MAIN(TestDrop)
#include "test_drop.moc"
