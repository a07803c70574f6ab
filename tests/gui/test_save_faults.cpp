// Save TXD, Save BMP and Save bookmark list when the file system fails them:
// the file that was there stays as it was, no temporary file is left, and
// the command shows its own message.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <QDir>
#include <QtTest>

#include "common/file_io.h"
#include "gui_fixture.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

// A folder in which no file can be created. chmod does not stop root, so
// then the folder is made immutable instead; both are undone on leaving.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const QString& path) : path_(path) {
    if (::geteuid() != 0) {
      ok_ = QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
      return;
    }
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY);
    int flags = 0;
    if (fd_ >= 0 && ::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
      flags |= FS_IMMUTABLE_FL;
      ok_ = ::ioctl(fd_, FS_IOC_SETFLAGS, &flags) == 0;
    }
  }
  ~ReadOnlyFolder() {
    if (fd_ >= 0) {
      int flags = 0;
      if (::ioctl(fd_, FS_IOC_GETFLAGS, &flags) == 0) {
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd_, FS_IOC_SETFLAGS, &flags);
      }
      ::close(fd_);
    } else {
      QFile::setPermissions(path_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
  }
  bool Ok() const { return ok_; }

 private:
  QString path_;
  int fd_ = -1;
  bool ok_ = false;
};

// A 64 KiB file system that fills part of the way through a larger save.
// Mounting needs root; elsewhere a write limit on the saves stands in for it.
class SmallDisk {
 public:
  explicit SmallDisk(const QString& path) : path_(QFile::encodeName(path)) {
    ok_ = ::geteuid() == 0 && ::mount("tmpfs", path_.constData(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (ok_) ::umount2(path_.constData(), MNT_DETACH);
  }
  bool Ok() const { return ok_; }

 private:
  QByteArray path_;
  bool ok_ = false;
};

QStringList Entries(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Something for each command to write that is larger than the old file and
// than the small disk.
void FillState(GuiFixture& f) {
  std::vector<std::uint8_t> archive(100000);
  for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = static_cast<std::uint8_t>(i * 7);
  f.state.Buffer.Assign(archive);
  f.form.RenderView();
  for (int i = 0; i < 80; ++i)
    f.form.AddBookmark("Bookmark", 16 * i, 16, 4, 8, f.state.Surface.ColourTable(), true);
}

}  // namespace

class TestSaveFaults : public QObject {
  Q_OBJECT

 private slots:
  void oldFileSurvives_data();
  void oldFileSurvives();
  void missingFolder_data();
  void missingFolder();
};

void TestSaveFaults::oldFileSurvives_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("fault");
  QTest::addColumn<QString>("message");  // %1: the file's full path
  QTest::addColumn<bool>("errorBox");    // else the plain message box
  const char* faults[] = {"read-only folder", "disk full (limit)", "disk full (tmpfs)"};
  for (const char* fault : faults) {
    const bool full = QString(fault).startsWith("disk full");
    QTest::addRow("Save TXD, %s", fault)
        << "SaveTXDAction" << fault << (full ? "Stream write error." : "Cannot create file \"%1\". ") << true;
    QTest::addRow("Save BMP, %s", fault)
        << "SaveBMP" << fault << (full ? "Stream write error." : "Cannot create file \"%1\". ") << true;
    QTest::addRow("Save bookmark list, %s", fault)
        << "SaveAction" << fault << (full ? "Error saving file." : "Cannot save \"%1\"") << false;
  }
}

void TestSaveFaults::oldFileSurvives() {
  QFETCH(QString, action);
  QFETCH(QString, fault);
  QFETCH(QString, message);
  QFETCH(bool, errorBox);
  GuiFixture f;
  FillState(f);
  const QString folder = f.File("target");
  QVERIFY(QDir().mkpath(folder));

  std::optional<SmallDisk> disk;
  if (fault == "disk full (tmpfs)") {
    disk.emplace(folder);
    if (!disk->Ok()) QSKIP("mounting a small tmpfs needs root; the limit row covers a full disk");
  }
  const QString path = folder + "/old.file";
  const QByteArray old(3000, 'o');
  WriteFile(path, old);
  QCOMPARE(ReadFile(path), old);

  std::optional<ReadOnlyFolder> readOnly;
  if (fault == "read-only folder") {
    readOnly.emplace(folder);
    QVERIFY2(readOnly->Ok(), "the folder could not be made read-only");
  } else if (fault == "disk full (limit)") {
    f.state.SaveLimit = WriteLimit{1000};
  }
  const QString openName = f.form.Dialog("OpenDialog")->fileName;
  f.prompts.ChooseFile(path);
  f.Trigger(qPrintable(action));
  readOnly.reset();

  const QString expected = message.contains("%1") ? message.arg(path) : message;
  const QStringList& shown = errorBox ? f.prompts.errors : f.prompts.messages;
  QCOMPARE(shown.size(), 1);
  QVERIFY2(shown.first().startsWith(expected), qPrintable(shown.first()));
  QCOMPARE((errorBox ? f.prompts.messages : f.prompts.errors), QStringList());
  QCOMPARE(ReadFile(path), old);
  QCOMPARE(Entries(folder), QStringList({"old.file"}));
  QCOMPARE(f.form.Dialog("OpenDialog")->fileName, openName);  // Save TXD does not take the name on failure
}

void TestSaveFaults::missingFolder_data() {
  QTest::addColumn<QString>("action");
  QTest::addColumn<QString>("message");
  QTest::addColumn<bool>("errorBox");
  QTest::newRow("Save TXD") << "SaveTXDAction" << "Cannot create file \"%1\". No such file or directory." << true;
  QTest::newRow("Save BMP") << "SaveBMP" << "Cannot create file \"%1\". No such file or directory." << true;
  QTest::newRow("Save bookmark list") << "SaveAction" << "Cannot save \"%1\"" << false;
}

void TestSaveFaults::missingFolder() {
  QFETCH(QString, action);
  QFETCH(QString, message);
  QFETCH(bool, errorBox);
  GuiFixture f;
  FillState(f);
  const QString path = f.File("no/such/folder/new.file");
  f.prompts.ChooseFile(path);
  f.Trigger(qPrintable(action));
  QCOMPARE((errorBox ? f.prompts.errors : f.prompts.messages), QStringList({message.arg(path)}));
  QVERIFY(!QFileInfo::exists(f.File("no")));
  QCOMPARE(Entries(f.dir.path()), QStringList());
}

QTEST_MAIN(TestSaveFaults)
#include "test_save_faults.moc"
