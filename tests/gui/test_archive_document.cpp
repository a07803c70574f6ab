// The archive document on its own, with no window: imports as steps of the
// history, undo and redo with their errors, another archive, saves, and the
// bookmark list's edits.
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "app/app_state.h"
#include "app/archive_document.h"
#include "common/error.h"
#include "gui_fixture.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

std::vector<std::uint8_t> Bytes(const TextureBuffer& buffer) { return {buffer.Data(), buffer.Data() + buffer.Size()}; }

// Neighbouring bytes differ, and the pattern repeats after 256 bytes, so a write that lands a few
// bytes off shows up in a comparison.
std::vector<std::uint8_t> Ramp(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = std::uint8_t(i * 7 + 3);
  return bytes;
}

// An import of 16 bytes at the view's offset that also changes Surface's palette.
void WriteSixteen(AppState& state, std::uint8_t value) {
  for (std::uint8_t& b : state.Buffer.Overwrite(state.View.offset, 16)) b = value;
  state.Surface.ColourTable()[0] = value;
  state.Surface.ApplyPalette();
}

}  // namespace

// Each test builds its own AppState and a document that works on it; the state is declared first,
// so it outlives the document. Starting bytes are put into the buffer directly, outside Import,
// and so are no step of the history.
class TestArchiveDocument : public QObject {
  Q_OBJECT

 private slots:
  void importIsOneStepUndoneAndRedoneExactly();
  void failedImportLeavesNoStep();
  void undoThatCannotShowItsViewTellsWhy();
  void anotherArchiveReplacesTheHistory();
  void saveMarksTheArchiveSaved();
  void listEditsAreSteps();
};

// Follows one import through undo and redo, comparing bytes, palette, view, signals and the
// unsaved mark at each stop.
void TestArchiveDocument::importIsOneStepUndoneAndRedoneExactly() {
  AppState state;
  ArchiveDocument document(state);
  state.Buffer.Assign(Ramp(4096));
  const std::vector<std::uint8_t> before = Bytes(state.Buffer);
  const Palette paletteBefore = state.Surface.ColourTable();
  const TextureBuffer::Snapshot snapshot = document.Snapshot();
  // The spies count from here on, so they have to exist before the import.
  QSignalSpy bytesChanged(&document, &ArchiveDocument::BytesChanged);
  QSignalSpy unsaved(&document, &ArchiveDocument::UnsavedChanged);
  const ViewState view{0x100, 16, 4, 8};
  state.View = view;

  // The view passed in is the one that undo returns to. The 16 bytes from 0x100 on held 3, 10, up
  // to 108, none of them 0xEE, so all 16 count as changed and the first is at 0x100.
  const ArchiveChange::Difference changed = document.Import("Import", view, [&] { WriteSixteen(state, 0xEE); });
  QCOMPARE(changed.bytes, 16);
  QCOMPARE(changed.first, 0x100);
  QCOMPARE(document.History().Count(), 1);
  QVERIFY(document.Unsaved());
  QCOMPARE(bytesChanged.size(), 1);
  QCOMPARE(unsaved.last().first().toBool(), true);
  QCOMPARE(*snapshot, before);  // a reader of the bytes before still has them
  const std::vector<std::uint8_t> after = Bytes(state.Buffer);
  const Palette paletteAfter = state.Surface.ColourTable();

  // Differs from the import's view in every field, so that undo's return to it can be seen.
  state.View = ViewState{0, 32, 32, 4};  // moved on since
  const StepOutcome undone = document.Undo();
  QVERIFY(!undone.error);
  QVERIFY(undone.movedView);
  QCOMPARE(state.View, view);  // back where the import went
  QCOMPARE(Bytes(state.Buffer), before);
  QCOMPARE(state.Surface.ColourTable(), paletteBefore);
  // Undo takes the archive back to where it started, so there is nothing left to save.
  QVERIFY(!document.Unsaved());
  QCOMPARE(bytesChanged.size(), 2);

  // Redo has to bring back the palette as well as the bytes, and the unsaved mark with them.
  QVERIFY(!document.Redo().error);
  QCOMPARE(Bytes(state.Buffer), after);
  QCOMPARE(state.Surface.ColourTable(), paletteAfter);
  QVERIFY(document.Unsaved());
}

// An exception from the import's callback reaches the caller, and the document then records no
// step and sends no BytesChanged.
void TestArchiveDocument::failedImportLeavesNoStep() {
  AppState state;
  ArchiveDocument document(state);
  state.Buffer.Assign(Ramp(256));
  QSignalSpy bytesChanged(&document, &ArchiveDocument::BytesChanged);
  bool threw = false;
  try {
    document.Import("Import", state.View, [] { throw Error("The picture is broken."); });
  } catch (const Error&) {
    threw = true;
  }
  QVERIFY(threw);
  QCOMPARE(document.History().Count(), 0);
  QCOMPARE(bytesChanged.size(), 0);
  // An import that writes what was there already is no step either.
  document.Import("Import", state.View, [&] { state.Buffer.Overwrite(0, 1)[0] = state.Buffer.Data()[0]; });
  QCOMPARE(document.History().Count(), 0);
}

// The bytes go back first; a view the surface cannot take is told after,
// and the history stays in step with the archive.
void TestArchiveDocument::undoThatCannotShowItsViewTellsWhy() {
  AppState state;
  ArchiveDocument document(state);
  state.Buffer.Assign(Ramp(256));
  const std::vector<std::uint8_t> before = Bytes(state.Buffer);
  // The import takes this size without an error, as it only keeps the view for later; the surface
  // is first asked for it by the undo.
  const ViewState huge{0, 2147483647, 2147483647, 8};
  // Flipping all bits makes sure the byte differs, since an import that changes nothing would
  // leave no step to undo.
  document.Import("Import", huge, [&] { state.Buffer.Overwrite(10, 1)[0] ^= 0xFF; });
  const StepOutcome outcome = document.Undo();
  QVERIFY(outcome.error);
  QVERIFY(outcome.movedView);
  QCOMPARE(Bytes(state.Buffer), before);
  // Even with an error the step counts as undone: it can be redone, and the archive is back at its
  // saved state.
  QVERIFY(document.History().CanRedo());
  QVERIFY(!document.Unsaved());
}

void TestArchiveDocument::anotherArchiveReplacesTheHistory() {
  AppState state;
  ArchiveDocument document(state);
  QTemporaryDir dir;
  const QString path = dir.filePath("a.txd");
  WriteFile(path, QByteArray(300, 'a'));
  QSignalSpy replaced(&document, &ArchiveDocument::ArchiveReplaced);
  // Gives the history a step to lose and the archive a size, 64, that differs from the 300 bytes
  // of the file.
  document.Import("Import", state.View, [&] { state.Buffer.Assign(Ramp(64)); });
  const std::uint64_t first = document.ArchiveId();

  // The failed open comes first: it has to leave the archive's id and history as they are and send
  // no signal. Only the open that succeeds replaces them.
  QVERIFY_THROWS_EXCEPTION(Error, document.OpenArchive(dir.filePath("missing.txd").toStdString()));
  QCOMPARE(replaced.size(), 0);
  QCOMPARE(document.ArchiveId(), first);
  QCOMPARE(document.History().Count(), 1);

  document.OpenArchive(path.toStdString());
  QCOMPARE(replaced.size(), 1);
  QVERIFY(document.ArchiveId() != first);
  QCOMPARE(state.Buffer.Size(), 300);
  QCOMPARE(document.History().Count(), 0);
  QVERIFY(!document.Unsaved());
}

// Being unsaved depends on where the history stands against the last save, not on whether there
// are steps: an undo past the save makes the archive unsaved again.
void TestArchiveDocument::saveMarksTheArchiveSaved() {
  AppState state;
  ArchiveDocument document(state);
  QTemporaryDir dir;
  state.Buffer.Assign(Ramp(64));
  state.View = ViewState{0, 16, 4, 8};
  document.Import("Import", state.View, [&] { WriteSixteen(state, 1); });
  QVERIFY(document.Unsaved());
  document.SaveArchive(dir.filePath("saved.txd").toStdString());
  QVERIFY(!document.Unsaved());
  QCOMPARE(ReadFile(dir.filePath("saved.txd")).size(), 64);
  document.Undo();
  QVERIFY(document.Unsaved());  // the file on disk holds the import
}

// List edits share the history with imports but leave the archive's unsaved mark alone.
void TestArchiveDocument::listEditsAreSteps() {
  AppState state;
  ArchiveDocument document(state);
  BookmarkListModel& list = document.Bookmarks();
  QSignalSpy restored(&document, &ArchiveDocument::ListRestored);
  // The appends between Begin and End become one step under the name given at the end, which is
  // why a single undo later removes both.
  document.BeginListEdit();
  list.Append(TBookmarkNode("One", 16, 16, 4, 8));
  list.Append(TBookmarkNode("Two", 32, 16, 4, 8));
  document.EndListEdit("Add");
  QCOMPARE(document.History().UndoText(), QString("Add"));
  // A rename through the model needs no Begin and End around it; it records a step of its own.
  list.setData(list.Entry(1), "Second", Qt::EditRole);
  QCOMPARE(document.History().UndoText(), QString("Rename bookmark"));
  QCOMPARE(document.History().Count(), 2);
  QVERIFY(!document.Unsaved());  // the list is not the archive

  QVERIFY(!document.Undo().error);
  QCOMPARE(list.Bookmarks()[1].Name, std::string("Two"));
  QVERIFY(!document.Undo().error);
  QCOMPARE(list.Count(), 0);
  // One signal for each undo.
  QCOMPARE(restored.size(), 2);
  // Redoes the add alone, so both entries are back. A list step has no view to return to, so
  // movedView stays false.
  QVERIFY(!document.Redo().movedView);
  QCOMPARE(list.Count(), 2);
}

// No widgets are made here, so an application without a GUI is enough. The .moc include after it
// is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestArchiveDocument)
#include "test_archive_document.moc"
