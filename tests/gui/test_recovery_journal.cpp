// Unsaved work survives: a closed window, Open TXD of another archive, a
// kill of the process between steps or while it runs, and a journal record
// cut short. Each kind of work (BMP imports, a TIM2 import that writes its
// palette back, bookmark edits) is restored to the state it had, through
// History > Restore unsaved work, and its steps can still be undone.
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QtTest>
#include <cstdio>
#include <iostream>

#include "app/bookmark_list_model.h"
#include "app/status_area.h"
#include "demo/demo_data.h"
#include "gui_fixture.h"
#include "history/journal_file.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

// What the work is judged by: the archive's bytes and the list.
struct Shown {
  QByteArray archive;
  std::vector<TBookmarkNode> list;
  bool operator==(const Shown&) const = default;
};

Shown StateOf(GuiFixture& f) { return {f.Archive(), f.form.Bookmarks().Bookmarks()}; }

// A program that keeps its work in `journals`, with the demo files of `samples`.
struct Session {
  explicit Session(const QString& journals) {
    if (!journals.isEmpty()) f.windows.document->SetJournalFolder(journals.toStdString());
  }
  GuiFixture f;
};

void OpenDemo(GuiFixture& f, const QString& samples) {
  f.prompts.ChooseFile(samples + "/demo.txd");
  f.Trigger("OpenTXDAction");
  f.prompts.ChooseFile(samples + "/demo.bml");
  f.Trigger("OpenAction");
}

void ImportEditedExport(GuiFixture& f, int bookmark, int seed) {
  BookmarkListModel& list = f.form.Bookmarks();
  list.Select(list.Entry(bookmark));
  f.prompts.ChooseFile(f.File("export.bmp"));
  f.Trigger("SaveBMP");
  QByteArray bmp = ReadFile(f.File("export.bmp"));
  for (int i = 2000; i < 2400; ++i) bmp[i] = char(i * seed);
  WriteFile(f.File("export.bmp"), bmp);
  f.prompts.ChooseFile(f.File("export.bmp"));
  f.Trigger("OpenBMP");
}

// The kinds of work, each a few steps after the demo is opened.
int StepCount(const QString&) { return 4; }

void DoStep(GuiFixture& f, const QString& samples, const QString& work, int step) {
  BookmarkListModel& list = f.form.Bookmarks();
  if (work == "bmp") {
    if (step == 1) ImportEditedExport(f, demo::kTowerIndex, 3);
    if (step == 2) ImportEditedExport(f, demo::kTowerIndex, 5);
    if (step == 3) f.Trigger("UndoAction");
    if (step == 4) ImportEditedExport(f, demo::kTowerIndex, 9);
  } else if (work == "tim2") {
    if (step == 1) ImportEditedExport(f, demo::kTowerIndex, 7);
    if (step == 2) f.Trigger("UndoAction");
    if (step == 3) f.Trigger("RedoAction");
    if (step == 4) {
      list.Select(list.Entry(demo::kBannerIndex));
      f.prompts.ChooseFile(samples + "/demo.tm2");
      f.Trigger("OpenTM2Action");
    }
  } else {
    if (step == 1) f.Trigger("AddAction");
    if (step == 2) list.setData(list.Entry(0), "Renamed", Qt::EditRole);
    if (step == 3) f.Trigger("UndoAction");
    if (step == 4) {
      list.Select(list.Entry(1));
      f.Trigger("RemoveAction");
    }
  }
}

// Where the last whole record of a journal file starts: records are framed
// with their payload's length at bytes 8 to 15.
qsizetype LastRecordStart(const QByteArray& file) {
  qsizetype at = 0, last = 0;
  while (at + 16 <= file.size()) {
    quint64 length = 0;
    for (int i = 7; i >= 0; --i) length = (length << 8) | quint8(file[at + 8 + i]);
    last = at;
    at += 16 + qsizetype(length) + 8;
  }
  return last;
}

// The child: does the work with a journal and says after each step that
// it is done; with "pause" it then waits for a line before the next.
int RunChild(int argc, char** argv) {
  QApplication app(argc, argv);
  const QString work = argv[2], journals = argv[3], samples = argv[4];
  const bool pause = QByteArray(argv[5]) == "pause";
  Session s(journals);
  OpenDemo(s.f, samples);
  for (int step = 1; step <= StepCount(work); ++step) {
    DoStep(s.f, samples, work, step);
    std::printf("step %d\n", step);
    std::fflush(stdout);
    if (pause) {
      std::string line;
      std::getline(std::cin, line);
    }
  }
  return 0;
}

}  // namespace

class TestRecoveryJournal : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void init();
  void workSurvives_data();
  void workSurvives();
  void aChangedArchiveRestoresNothing();
  void theJournalEndsWhenTheWorkIsOnDisk();
  void aJournalThatCannotBeWrittenSaysSo();
  void restoredWorkIsKeptAgain();

 private:
  // The states the work passes through, done without a journal: [0] is
  // the demo as opened.
  std::vector<Shown> StatesOf(const QString& work);
  QString Journals() const { return dir_.filePath("journal"); }

  QTemporaryDir samplesDir_;
  QString samples_;
  QTemporaryDir dir_;
};

void TestRecoveryJournal::initTestCase() {
  samples_ = samplesDir_.path();
  demo::WriteDemoFiles(demo::MakeDemoSet(), samples_.toStdString());
}

void TestRecoveryJournal::init() { QDir(Journals()).removeRecursively(); }

std::vector<Shown> TestRecoveryJournal::StatesOf(const QString& work) {
  Session s({});
  OpenDemo(s.f, samples_);
  std::vector<Shown> states{StateOf(s.f)};
  for (int step = 1; step <= StepCount(work); ++step) {
    DoStep(s.f, samples_, work, step);
    states.push_back(StateOf(s.f));
  }
  return states;
}

void TestRecoveryJournal::workSurvives_data() {
  QTest::addColumn<QString>("interruption");
  QTest::addColumn<QString>("work");
  for (const char* interruption : {"close", "openTxd", "kill", "killRunning", "tornWrite"})
    for (const char* work : {"bmp", "tim2", "list"})
      QTest::newRow(QByteArray(interruption) + "/" + work) << QString(interruption) << QString(work);
}

void TestRecoveryJournal::workSurvives() {
  QFETCH(QString, interruption);
  QFETCH(QString, work);
  const std::vector<Shown> states = StatesOf(work);
  const int steps = StepCount(work);
  const quint32 seed = QRandomGenerator::global()->generate();
  QRandomGenerator random(seed);
  // The states the restored work may have: the one before the interruption,
  // or for a kill of a running program any it passed through after that.
  std::vector<Shown> allowed{states[steps]};

  if (interruption == "close" || interruption == "openTxd" || interruption == "tornWrite") {
    Session s(Journals());
    OpenDemo(s.f, samples_);
    for (int step = 1; step <= steps; ++step) DoStep(s.f, samples_, work, step);
    if (interruption == "openTxd") {
      s.f.prompts.ChooseFile(samples_ + "/demo-tim2.txd");
      s.f.Trigger("OpenTXDAction");
      s.f.prompts.ChooseFile(samples_ + "/demo.txd");
      s.f.Trigger("OpenTXDAction");
      QVERIFY2(s.f.form.StatusText().contains("; Ctrl+Alt+R restores the unsaved work of "),
               qPrintable(s.f.form.StatusText()));
      QVERIFY(s.f.form.Action("RestoreWorkAction")->isEnabled());
      s.f.prompts.ChooseFile(samples_ + "/demo.bml");
      s.f.Trigger("OpenAction");
      s.f.Trigger("RestoreWorkAction");
      QCOMPARE(StateOf(s.f), states[steps]);
      QVERIFY(s.f.prompts.errors.isEmpty() && s.f.prompts.messages.isEmpty());
      return;
    }
  } else {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const bool running = interruption == "killRunning";
    child.start(QCoreApplication::applicationFilePath(),
                {"--child", work, Journals(), samples_, running ? "run" : "pause"});
    QVERIFY(child.waitForStarted());
    const int killAt = 1 + int(random.bounded(quint32(running ? steps - 1 : steps)));
    for (int step = 1; step <= killAt; ++step) {
      while (!child.canReadLine()) QVERIFY2(child.waitForReadyRead(60000), "the child stopped");
      QCOMPARE(child.readLine().trimmed(), QByteArray("step " + QByteArray::number(step)));
      if (step < killAt && !running) child.write("go\n");
    }
    child.kill();  // SIGKILL: nothing of the child's own runs after this
    QVERIFY(child.waitForFinished());
    allowed.assign(states.begin() + killAt, running ? states.end() : states.begin() + killAt + 1);
  }

  std::vector<JournalEntry> kept = ListJournals(Journals().toStdString());
  if (kept.empty()) {
    // Killed where the work had come back to what is on disk: nothing to keep.
    QVERIFY2(std::find(allowed.begin(), allowed.end(), states[0]) != allowed.end(), qPrintable(QString::number(seed)));
    return;
  }
  QCOMPARE(int(kept.size()), 1);
  if (interruption == "tornWrite") {
    // The last record was being written when the program died: some of it
    // reached the file. That step is lost, and only that step.
    const QString path = QString::fromStdString(kept[0].path);
    QByteArray bytes = ReadFile(path);
    const qsizetype start = LastRecordStart(bytes);
    QVERIFY(start > 0);
    bytes.truncate(start + qsizetype(random.bounded(quint32(bytes.size() - start))));
    WriteFile(path, bytes);
    allowed = {states[steps - 1]};
  }

  // A new start tells of the work, and restores it over the list the user
  // had open (which is on disk; what the journal keeps of the list comes
  // on top of it).
  Session restored(Journals());
  restored.f.form.OfferKeptWork();
  QVERIFY2(restored.f.form.StatusText().startsWith("Ctrl+Alt+R restores the unsaved work of "),
           qPrintable(restored.f.form.StatusText()));
  restored.f.prompts.ChooseFile(samples_ + "/demo.bml");
  restored.f.Trigger("OpenAction");
  restored.f.Trigger("RestoreWorkAction");
  const Shown state = StateOf(restored.f);
  QVERIFY2(std::find(allowed.begin(), allowed.end(), state) != allowed.end(),
           qPrintable(QString("seed %1: the restored state is none the work had").arg(seed)));
  QVERIFY(restored.f.prompts.errors.isEmpty() && restored.f.prompts.messages.isEmpty());
  QVERIFY2(restored.f.form.StatusText().startsWith("Restored "),
           qPrintable(restored.f.form.StatusText()));
  // The steps are steps of the history: undone one by one, the archive is
  // the demo as opened again.
  for (int i = 0; i < 20 && restored.f.form.Action("UndoAction")->isEnabled(); ++i) restored.f.Trigger("UndoAction");
  QCOMPARE(restored.f.Archive(), states[0].archive);
  QCOMPARE(restored.f.form.Bookmarks().Bookmarks(), states[0].list);
}

// The archive on disk is not the one the work was kept for: nothing is
// restored, and the journal stays until it is discarded; discarding is a
// step that undo takes back.
void TestRecoveryJournal::aChangedArchiveRestoresNothing() {
  QTemporaryDir copy;
  const QString archive = copy.filePath("demo.txd");
  QVERIFY(QFile::copy(samples_ + "/demo.txd", archive));
  {
    Session s(Journals());
    s.f.prompts.ChooseFile(archive);
    s.f.Trigger("OpenTXDAction");
    s.f.prompts.ChooseFile(samples_ + "/demo.bml");
    s.f.Trigger("OpenAction");
    ImportEditedExport(s.f, demo::kTowerIndex, 3);
  }
  QByteArray bytes = ReadFile(archive);
  bytes[100] = char(bytes[100] + 1);
  WriteFile(archive, bytes);

  Session s(Journals());
  s.f.form.OfferKeptWork();
  QVERIFY(s.f.form.StatusText().startsWith("Ctrl+Alt+R restores the unsaved work of "));
  QVERIFY(s.f.form.StatusText().contains(" on demo.txd (History > Restore unsaved work)"));
  s.f.Trigger("RestoreWorkAction");
  QCOMPARE(s.f.prompts.messages.size(), 1);
  QVERIFY2(s.f.prompts.messages[0].contains("is no longer the archive the unsaved work of"),
           qPrintable(s.f.prompts.messages[0]));
  QCOMPARE(s.f.state.Buffer.Size(), 0);
  QCOMPARE(int(ListJournals(Journals().toStdString()).size()), 1);

  s.f.Trigger("DiscardWorkAction");
  QVERIFY(ListJournals(Journals().toStdString()).empty());
  QVERIFY(!s.f.form.Action("RestoreWorkAction")->isEnabled());
  s.f.Trigger("UndoAction");
  QCOMPARE(int(ListJournals(Journals().toStdString()).size()), 1);
  QVERIFY(s.f.form.Action("RestoreWorkAction")->isEnabled());
  QVERIFY(s.f.prompts.errors.isEmpty());
}

// Saving ends the journal, undoing back to what is on disk empties it, and
// undoing past a save starts it again.
void TestRecoveryJournal::theJournalEndsWhenTheWorkIsOnDisk() {
  auto journals = [&] { return int(QDir(Journals()).entryList({"*.rjournal"}, QDir::Files).size()); };
  const QString archive = dir_.filePath("saved.txd");
  Shown saved, undone;
  {
    Session s(Journals());
    OpenDemo(s.f, samples_);
    QCOMPARE(journals(), 0);
    ImportEditedExport(s.f, demo::kTowerIndex, 3);
    QCOMPARE(journals(), 1);
    s.f.Trigger("UndoAction");
    QCOMPARE(journals(), 0);
    s.f.Trigger("RedoAction");
    QCOMPARE(journals(), 1);
    s.f.Trigger("AddAction");
    s.f.prompts.ChooseFile(archive);
    s.f.Trigger("SaveTXDAction");
    QCOMPARE(journals(), 1);  // the list is not saved yet
    s.f.prompts.ChooseFile(dir_.filePath("saved.bml"));
    s.f.Trigger("SaveAction");
    QCOMPARE(journals(), 0);
    saved = StateOf(s.f);

    // Undone past the save: the journal holds the import taken back.
    s.f.Trigger("UndoAction");
    s.f.Trigger("UndoAction");
    QCOMPARE(journals(), 1);
    undone = StateOf(s.f);
    QVERIFY(undone.archive != saved.archive && undone.list != saved.list);
    QVERIFY(s.f.prompts.errors.isEmpty());
  }
  Session restored(Journals());
  restored.f.prompts.ChooseFile(archive);
  restored.f.Trigger("OpenTXDAction");
  QVERIFY(restored.f.form.StatusText().contains("restores the unsaved work"));
  restored.f.Trigger("RestoreWorkAction");
  QCOMPARE(StateOf(restored.f), undone);
  QVERIFY(restored.f.form.Status()->Where().startsWith("saved.txd *"));
  restored.f.Trigger("UndoAction");
  restored.f.Trigger("UndoAction");
  QCOMPARE(StateOf(restored.f), saved);
  QVERIFY(restored.f.prompts.errors.isEmpty());
}

// The import goes on; the note says the work is not kept.
void TestRecoveryJournal::aJournalThatCannotBeWrittenSaysSo() {
  WriteFile(dir_.filePath("not-a-folder"), "x");
  Session s(dir_.filePath("not-a-folder"));
  OpenDemo(s.f, samples_);
  const QByteArray before = s.f.Archive();
  ImportEditedExport(s.f, demo::kTowerIndex, 3);
  QVERIFY(s.f.Archive() != before);
  QVERIFY2(s.f.form.StatusText().startsWith("Imported export.bmp: ") &&
               s.f.form.StatusText().contains("; unsaved work is no longer kept: Cannot write the recovery journal"),
           qPrintable(s.f.form.StatusText()));
  QVERIFY(s.f.prompts.errors.isEmpty() && s.f.prompts.messages.isEmpty());
}

// Work restored over a list with unsaved edits of its own, then edited on,
// is kept in the new journal as it stands: restored once more, it is the
// state the second window left.
void TestRecoveryJournal::restoredWorkIsKeptAgain() {
  {
    Session first(Journals());
    OpenDemo(first.f, samples_);
    first.f.Trigger("AddAction");
  }
  Shown left;
  {
    Session second(Journals());
    second.f.prompts.ChooseFile(samples_ + "/demo.bml");
    second.f.Trigger("OpenAction");
    second.f.form.Bookmarks().setData(second.f.form.Bookmarks().Entry(0), "Mine", Qt::EditRole);
    second.f.Trigger("RestoreWorkAction");
    second.f.form.Bookmarks().setData(second.f.form.Bookmarks().Entry(1), "Then this", Qt::EditRole);
    ImportEditedExport(second.f, demo::kTowerIndex, 3);
    left = StateOf(second.f);
    QVERIFY(second.f.prompts.errors.isEmpty() && second.f.prompts.messages.isEmpty());
  }
  // Both journals of the second window wait; the newest is the one offered.
  Session third(Journals());
  third.f.form.OfferKeptWork();
  third.f.Trigger("RestoreWorkAction");
  QVERIFY2(third.f.prompts.messages.isEmpty(), qPrintable(third.f.prompts.messages.join("; ")));
  QCOMPARE(StateOf(third.f), left);
}

int main(int argc, char** argv) {
  if (argc > 5 && QByteArray(argv[1]) == "--child") return RunChild(argc, argv);
  QApplication app(argc, argv);
  TestRecoveryJournal test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_recovery_journal.moc"
