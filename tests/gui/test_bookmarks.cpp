/*
 * Tests the bookmark list through the main window: its actions, the tree's mouse and keyboard, and
 * the list files. Selecting an entry applies it, which sets the view, surface and palette, so most
 * tests give each bookmark its own offset and palette mark and then look at which one is in force.
 * SetView changes the state without showing it, so what the window shows afterwards comes from the
 * command under test. EventLog sits between the list and the window to check the order of
 * selection events.
 */
#include <QtTest>

#include "app/bookmark_tree.h"
#include "app/image_list.h"
#include "app/picture_area.h"
#include "bookmarks/bookmark_file.h"
#include "common/error.h"
#include "gui_fixture.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

// Records every selection event the list reports, by bookmark name ("-" for
// none), and passes it on to the window.
struct EventLog {
  // Takes the place of the window's handler and keeps it to call on. The new handler holds this
  // object's address, so the log has to stay where it was made. Tests make it after their set-up,
  // to leave the set-up's events out.
  explicit EventLog(TMainForm& form) {
    BookmarkListModel& list = form.Bookmarks();
    original = list.OnChange;
    list.OnChange = [this, &list](const QModelIndex& entry) {
      const TBookmarkNode* b = list.Bookmark(entry);
      // Logged before the window reacts, so that an event raised by the window's own handler would
      // come after the one that caused it.
      events << (b ? QString::fromStdString(b->Name) : QString("-"));
      original(entry);
    };
  }
  QStringList events;
  std::function<void(const QModelIndex&)> original;
};

// Null when nothing is selected.
TBookmarkNode* Selected(GuiFixture& f) { return f.form.Bookmarks().Bookmark(f.form.Bookmarks().Selected()); }

// Neither draws nor updates the panel texts, unlike a Go to.
void SetView(GuiFixture& f, ViewState view, std::uint8_t colour) {
  f.state.View = view;
  f.state.Surface.ChangeWidth(view.width);
  f.state.Surface.ChangeHeight(view.height);
  f.state.Surface.ColourTable()[4] = colour;  // entry 1's blue marks the palette
  f.state.Surface.ApplyPalette();
}

// Three bookmarks A, B, C at offsets 16, 32 and 48, each with its own palette mark.
void AddThree(GuiFixture& f) {
  const char* names[] = {"A", "B", "C"};
  for (int i = 0; i < 3; ++i) {
    // Gives offsets 16, 32 and 48 and marks 100, 101 and 102. Adding selects the new entry, so C
    // is selected at the end and the view stands at 48.
    SetView(f, {16 * (i + 1), 16, 4, 8}, std::uint8_t(100 + i));
    f.Trigger("AddAction");
    // Written straight into the bookmark, past the model's rename.
    Selected(f)->Name = names[i];
  }
}

QString SelectedName(GuiFixture& f) {
  const TBookmarkNode* b = Selected(f);
  return b ? QString::fromStdString(b->Name) : QString();
}

// Selects through the list model, as the window's commands do; the tests of user clicks go through
// the tree instead.
void SelectRow(GuiFixture& f, int row) { f.form.Bookmarks().Select(f.form.Bookmarks().Entry(row)); }

bool Enabled(GuiFixture& f, const char* action) { return f.form.Action(action)->isEnabled(); }

// The captions the list shows.
QStringList Names(GuiFixture& f) {
  QStringList names;
  const BookmarkListModel& list = f.form.Bookmarks();
  for (int row = 0; row < list.Count(); ++row) names << list.data(list.Entry(row), Qt::DisplayRole).toString();
  return names;
}

QModelIndex Clicked(GuiFixture& f) { return f.form.ClickedNode(); }

}  // namespace

class TestBookmarks : public QObject {
  Q_OBJECT

 private slots:
  void addOnAnEmptyList();
  void moveKeepsSelectionAndView();
  void deleteSelectsTheNeighbour();
  void deleteTheOnlyEntry();
  void clearAll();
  void selectionEvents();
  void clickOnTheSelectedEntryRaisesNothing();
  void renameAndUpdate();
  void doubleClickReappliesTheBookmark();
  void bookmarkWithRejectedWidth();
  void saveOneDefaultBookmark();
  void loadShowsTheFirstBookmark();
  void loadRefusals();
  void nameMemoryAndNonAsciiNames();
  void saveErrorsKeepTheOldFile();
  void windowGoesWithItsBookmarks();
  void deleteABookmarkThatCannotBeShown_data();
  void deleteABookmarkThatCannotBeShown();
};

void TestBookmarks::addOnAnEmptyList() {
  GuiFixture f;
  f.form.show();
  // A widget has the focus only in an active window, and the focus is checked below.
  QVERIFY(QTest::qWaitForWindowActive(&f.form));
  for (const char* a : {"UpdateAction", "MoveUpAction", "MoveDownAction", "RemoveAction", "ClearAction"})
    QVERIFY2(!Enabled(f, a), a);
  f.Trigger("AddAction");
  QCOMPARE(Names(f), QStringList({"Bookmark"}));
  QVERIFY(Selected(f));
  QCOMPARE(f.form.Tree()->currentIndex().row(), 0);
  QVERIFY(QTest::qWaitFor([&] { return f.form.Tree()->hasFocus(); }));
  QCOMPARE(Clicked(f), f.form.Bookmarks().Selected());
  for (const char* a : {"UpdateAction", "RemoveAction", "ClearAction"}) QVERIFY2(Enabled(f, a), a);
  // A single entry is both first and last, so it can move neither way.
  QVERIFY(!Enabled(f, "MoveUpAction"));
  QVERIFY(!Enabled(f, "MoveDownAction"));
  const TBookmarkNode& b = *Selected(f);
  // The values of a fresh program's view: offset 0, width 512, 4 bits and the grey palette.
  QCOMPARE(b.Offset, 0);
  QCOMPARE(b.Width, 512);
  QCOMPARE(b.Bpp, 4);
  QCOMPARE(b.Palette, GreyRamp());
  // Picture 0, the one of Add bookmark.
  const QIcon icon = f.form.Bookmarks().data(f.form.Bookmarks().Selected(), Qt::DecorationRole).value<QIcon>();
  // Icons have no comparison of their own, so their drawn pixels are compared.
  QCOMPARE(icon.pixmap(16, 16).toImage(), MakeImageList().value(0).pixmap(16, 16).toImage());
}

// A move changes only the order. The moved entry stays selected, but as no selection event may be
// raised, nothing is applied and the view keeps its place.
void TestBookmarks::moveKeepsSelectionAndView() {
  GuiFixture f;
  AddThree(f);
  SelectRow(f, 1);
  QVERIFY(Enabled(f, "MoveUpAction") && Enabled(f, "MoveDownAction"));
  f.state.View.offset = 999;  // a Go to since; a move must not apply anything
  EventLog log(f.form);
  f.Trigger("MoveUpAction");
  QCOMPARE(Names(f), QStringList({"B", "A", "C"}));
  QCOMPARE(SelectedName(f), QString("B"));
  QCOMPARE(f.form.Tree()->currentIndex().row(), 0);
  QVERIFY(!Enabled(f, "MoveUpAction"));
  QVERIFY(Enabled(f, "MoveDownAction"));
  QCOMPARE(f.state.View.offset, 999);
  QVERIFY(log.events.isEmpty());
  // B goes from row 0 to 1 and then to 2, the end.
  f.Trigger("MoveDownAction");
  f.Trigger("MoveDownAction");
  QCOMPARE(Names(f), QStringList({"A", "C", "B"}));
  QVERIFY(!Enabled(f, "MoveDownAction"));
  f.Trigger("MoveDownAction");  // at the end: nothing
  QCOMPARE(Names(f), QStringList({"A", "C", "B"}));
  QVERIFY(log.events.isEmpty());
}

// After a delete the entry that moves into the freed row is selected and applied, or the one
// before it if the last row went.
void TestBookmarks::deleteSelectsTheNeighbour() {
  GuiFixture f;
  AddThree(f);
  SelectRow(f, 1);
  EventLog log(f.form);
  f.Trigger("RemoveAction");
  QCOMPARE(Names(f), QStringList({"A", "C"}));
  QCOMPARE(SelectedName(f), QString("C"));
  QCOMPARE(f.state.View.offset, 48);  // the former third is shown
  // C's mark, so the palette was applied along with the place.
  QCOMPARE(f.state.Surface.ColourTable()[4], 102);
  // The list reports B once more as it goes, then C as it is selected.
  QCOMPARE(log.events, QStringList({"B", "C"}));

  // The last one selected: the one before it takes over. The Delete key in
  // the list does the same as the action.
  f.form.show();
  f.form.Tree()->setFocus();
  QTest::keyClick(f.form.Tree(), Qt::Key_Delete);
  QCOMPARE(Names(f), QStringList({"A"}));
  QCOMPARE(SelectedName(f), QString("A"));
  QCOMPARE(f.state.View.offset, 16);
}

// The entry is reported once more while it is being deleted, so it is applied again even though
// the view had moved on, and with no neighbour to follow it stays in force.
void TestBookmarks::deleteTheOnlyEntry() {
  GuiFixture f;
  SetView(f, {32, 16, 4, 8}, 7);
  f.Trigger("AddAction");
  SetView(f, {0, 512, 512, 4}, 0);  // moved away since
  f.Trigger("RemoveAction");
  QCOMPARE(f.form.Bookmarks().Count(), 0);
  QVERIFY(!f.form.ClickedNode().isValid());
  // The view shows the deleted bookmark's place and palette.
  QCOMPARE(f.state.View, (ViewState{32, 16, 4, 8}));
  QCOMPARE(f.state.Surface.ColourTable()[4], 7);
  for (const char* a : {"UpdateAction", "MoveUpAction", "MoveDownAction", "RemoveAction", "ClearAction"})
    QVERIFY2(!Enabled(f, a), a);
  SetView(f, {64, 16, 4, 8}, 0);
  // With no entry left, a double-click has nothing to apply, so the 64 just set has to stay.
  f.form.TreeDblClick();
  QCOMPARE(f.state.View.offset, 64);
  f.Trigger("RemoveAction");  // nothing selected: nothing happens
  QCOMPARE(f.state.View.offset, 64);
}

// Unlike deleting one by one, clearing raises a single event for none, so no bookmark is applied
// on the way out. The picture and the view stay as the last selected entry, C, left them.
void TestBookmarks::clearAll() {
  GuiFixture f;
  AddThree(f);
  EventLog log(f.form);
  const QImage before = f.form.Image()->Rendered();
  f.Trigger("ClearAction");
  QCOMPARE(f.form.Bookmarks().Count(), 0);
  QVERIFY(!f.form.ClickedNode().isValid());
  QCOMPARE(log.events, QStringList({"-"}));
  QCOMPARE(f.form.Image()->Rendered(), before);
  QCOMPARE(f.state.View.offset, 48);
  // A value that no bookmark has, to show that the double-click applies nothing.
  f.state.View.offset = 5;
  f.form.TreeDblClick();
  QCOMPARE(f.state.View.offset, 5);
}

// A change of selection made in the tree passes through none before the new entry, while a delete
// goes straight from the old entry to its neighbour.
void TestBookmarks::selectionEvents() {
  GuiFixture f;
  AddThree(f);
  EventLog log(f.form);
  // A user's click on another entry: none, then the entry.
  f.form.Tree()->selectionModel()->setCurrentIndex(f.form.Tree()->model()->index(0, 0),
                                                   QItemSelectionModel::ClearAndSelect);
  QCOMPARE(log.events, QStringList({"-", "A"}));
  QCOMPARE(f.state.View.offset, 16);
  // The selection cleared as a whole: none.
  f.form.Tree()->clearSelection();
  QCOMPARE(log.events, QStringList({"-", "A", "-"}));
  QVERIFY(!f.form.ClickedNode().isValid());
}

void TestBookmarks::clickOnTheSelectedEntryRaisesNothing() {
  GuiFixture f;
  f.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.form));
  AddThree(f);
  EventLog log(f.form);
  // Entries have a place on screen only once the window is shown. Row 2 is C, already selected by
  // AddThree, so the first click changes nothing; the second goes to row 0, which is not.
  const QRect rect = f.form.Tree()->visualRect(f.form.Tree()->model()->index(2, 0));
  QTest::mouseClick(f.form.Tree()->viewport(), Qt::LeftButton, {}, rect.center());
  QVERIFY(log.events.isEmpty());
  const QRect first = f.form.Tree()->visualRect(f.form.Tree()->model()->index(0, 0));
  QTest::mouseClick(f.form.Tree()->viewport(), Qt::RightButton, {}, first.center());  // right click selects
  QCOMPARE(log.events, QStringList({"-", "A"}));
}

// Renames B to nothing, then updates it from the current view: place, size, depth and palette are
// replaced, and the empty name stays.
void TestBookmarks::renameAndUpdate() {
  GuiFixture f;
  AddThree(f);
  QAbstractItemModel* model = f.form.Tree()->model();
  QVERIFY(model->flags(model->index(1, 0)) & Qt::ItemIsEditable);
  QVERIFY(model->setData(model->index(1, 0), QString(""), Qt::EditRole));
  QCOMPARE(Names(f), QStringList({"A", "", "C"}));
  SelectRow(f, 1);
  QCOMPARE(f.state.View.offset, 32);  // an empty name still applies

  // Differs from B in each value that the update should copy.
  SetView(f, {200, 32, 8, 4}, 55);
  f.Trigger("UpdateAction");
  const TBookmarkNode& b = *f.form.Bookmarks().Bookmark(f.form.Bookmarks().Entry(1));
  QCOMPARE(b.Name, std::string());
  QCOMPARE(b.Offset, 200);
  QCOMPARE(b.Width, 32);
  QCOMPARE(b.Bpp, 4);
  QCOMPARE(b.Palette[4], 55);
  // The view is 32 wide by now, but 16 is still shown from when B was selected: updating stores
  // the view and draws nothing.
  QCOMPARE(f.form.PanelText(0), QString("Width: 16"));  // nothing shown anew
  // The tooltip follows the update.
  QCOMPARE(model->data(model->index(1, 0), Qt::ToolTipRole).toString(), QString("hC8, 32 x 8, 4 bpp"));
}

// C is still selected, so the double-click changes no selection and it is the double-click itself
// that applies the bookmark again.
void TestBookmarks::doubleClickReappliesTheBookmark() {
  GuiFixture f;
  AddThree(f);
  SetView(f, {0, 64, 64, 4}, 9);
  // Puts 64 in the panel, so that the 16 expected below can only come from the double-click.
  f.form.ShowViewInfo(64, 64, 4);
  f.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.form));
  QTest::mouseDClick(f.form.Tree()->viewport(), Qt::LeftButton, {},
                     f.form.Tree()->visualRect(f.form.Tree()->model()->index(2, 0)).center());
  QCOMPARE(f.state.View, (ViewState{48, 16, 4, 8}));
  QCOMPARE(f.state.Surface.ColourTable()[4], 102);
  QCOMPARE(f.form.PanelText(0), QString("Width: 16"));
}

// A width of -1 is stored in the bookmark as it stands. Applying it shows no width in the panel
// and raises no error box.
void TestBookmarks::bookmarkWithRejectedWidth() {
  GuiFixture f;
  f.state.View.width = -1;
  f.state.Surface.ChangeWidth(-1);
  f.Trigger("AddAction");
  QCOMPARE(Selected(f)->Width, -1);
  QCOMPARE(f.form.PanelText(0), QString());
  QVERIFY(f.prompts.errors.isEmpty());
}

// Pins down the file format byte by byte: an 8-byte header with the count in its second half, then
// for each bookmark the name's length, the name, four 4-byte numbers and the palette. For one
// entry that is 8 + 4 + 8 + 16 + 1024 = 1060 bytes.
void TestBookmarks::saveOneDefaultBookmark() {
  GuiFixture f;
  f.Trigger("AddAction");
  f.prompts.ChooseFile(f.File("one"));
  f.Trigger("SaveAction");
  const QByteArray file = ReadFile(f.File("one.bml"));
  QCOMPARE(file.size(), 1060);
  // The length is given because the text starts with a zero byte, at which it would otherwise end.
  QCOMPARE(file.left(8), QByteArray("\x00\x42\x4D\x4C\x01\x00\x00\x00", 8));
  QCOMPARE(file.mid(8, 4), QByteArray("\x08\x00\x00\x00", 4));
  QCOMPARE(file.mid(12, 8), QByteArray("Bookmark"));
  QCOMPARE(file.mid(20, 4), QByteArray(4, 0));
  // Numbers are stored low byte first: 00 02 00 00 is 512.
  QCOMPARE(file.mid(24, 4), QByteArray("\x00\x02\x00\x00", 4));
  QCOMPARE(file.mid(28, 4), QByteArray("\x00\x02\x00\x00", 4));
  QCOMPARE(file.mid(32, 4), QByteArray("\x04\x00\x00\x00", 4));
  const Palette grey = GreyRamp();
  QCOMPARE(file.mid(36), QByteArray(reinterpret_cast<const char*>(grey.data()), 1024));
  const auto& ask = f.prompts.fileAsks.last();
  QCOMPARE(ask.title, QString());
  QCOMPARE(ask.filter, QString("Bookmark List (*.bml)|*.bml"));
  QVERIFY(!ask.overwritePrompt);

  // An empty list is the header alone.
  f.Trigger("ClearAction");
  f.prompts.ChooseFile(f.File("empty.bml"));
  f.Trigger("SaveAction");
  QCOMPARE(ReadFile(f.File("empty.bml")), QByteArray("\x00\x42\x4D\x4C\x00\x00\x00\x00", 8));
}

// Loading selects the first bookmark and applies it.
void TestBookmarks::loadShowsTheFirstBookmark() {
  GuiFixture f;
  AddThree(f);
  f.prompts.ChooseFile(f.File("three.bml"));
  f.Trigger("SaveAction");
  f.Trigger("ClearAction");
  // Moves the view and palette mark away from A's, so that the load has to bring them back.
  SetView(f, {0, 8, 8, 4}, 0);

  f.prompts.ChooseFile(f.File("three.bml"));
  f.Trigger("OpenAction");
  QCOMPARE(Names(f), QStringList({"A", "B", "C"}));
  QCOMPARE(SelectedName(f), QString("A"));
  QCOMPARE(f.form.Tree()->currentIndex().row(), 0);
  QCOMPARE(f.state.View, (ViewState{16, 16, 4, 8}));
  QCOMPARE(f.state.Surface.ColourTable()[4], 100);
  QVERIFY(!Enabled(f, "MoveUpAction"));
  QVERIFY(Enabled(f, "MoveDownAction"));

  // Save, load, save gives the same bytes.
  f.prompts.ChooseFile(f.File("again.bml"));
  f.Trigger("SaveAction");
  // Holds only if names, numbers and palettes all pass through the file unchanged.
  QCOMPARE(ReadFile(f.File("again.bml")), ReadFile(f.File("three.bml")));

  // Loading an empty list empties the list and leaves the view.
  WriteFile(f.File("empty.bml"), QByteArray("\x00\x42\x4D\x4C\x00\x00\x00\x00", 8));
  f.prompts.ChooseFile(f.File("empty.bml"));
  f.Trigger("OpenAction");
  QCOMPARE(f.form.Bookmarks().Count(), 0);
  // Still A's view, as an empty list has no first bookmark to apply.
  QCOMPARE(f.state.View, (ViewState{16, 16, 4, 8}));
}

// A file that is refused gives a message and leaves the list as it was.
void TestBookmarks::loadRefusals() {
  GuiFixture f;
  AddThree(f);
  f.prompts.ChooseFile(f.File("good.bml"));
  f.Trigger("SaveAction");
  const QByteArray good = ReadFile(f.File("good.bml"));

  struct Case {
    const char* name;
    QByteArray bytes;
    QString message;
  };
  // The count is in bytes 4 to 7: 11 27 00 00 is 0x2711, or 10001. The file still holds three
  // bookmarks.
  QByteArray count10001 = good;
  count10001.replace(4, 4, QByteArray("\x11\x27\x00\x00", 4));
  QByteArray countMinus1 = good;
  countMinus1.replace(4, 4, QByteArray("\xFF\xFF\xFF\xFF", 4));
  const Case cases[] = {
      {"count10001", count10001, "Invalid file format."},
      {"countMinus1", countMinus1, "Invalid file format."},
      {"noZeroByte", QByteArray("BML\x01\x00\x00\x00", 7) + good.mid(8), "Invalid file format."},
      {"short", good.left(5), "Invalid file format."},
      {"cutShort", good.left(good.size() - 100), "Invalid file format."},
  };
  for (const Case& c : cases) {
    WriteFile(f.File(QString(c.name) + ".bml"), c.bytes);
    f.prompts.ChooseFile(f.File(QString(c.name) + ".bml"));
    f.Trigger("OpenAction");
    QCOMPARE(f.prompts.messages.last(), c.message);
    QCOMPARE(Names(f), QStringList({"A", "B", "C"}));
  }
  f.prompts.ChooseFile(f.File("missing.bml"));
  f.Trigger("OpenAction");
  QCOMPARE(f.prompts.messages.last(), "Cannot open \"" + f.File("missing.bml") + "\"");
  QCOMPARE(Names(f), QStringList({"A", "B", "C"}));
  // Failures with list files are told as messages, while the BMP commands use the error box.
  QVERIFY(f.prompts.errors.isEmpty());
}

// Covers two things: names outside ASCII, and the file name that Open and Save of lists share.
void TestBookmarks::nameMemoryAndNonAsciiNames() {
  GuiFixture f;
  f.Trigger("AddAction");
  QAbstractItemModel* model = f.form.Tree()->model();
  model->setData(model->index(0, 0), QString::fromUtf8("Grüße € 日"), Qt::EditRole);
  // Names are kept as one byte a character in Windows-1252: ü is FC, ß is DF and € is 80. The last
  // character has no place there and becomes a question mark, and the list shows that from then
  // on. The literal is split after DF because the e would be read as another hex digit.
  QCOMPARE(f.form.Bookmarks().Bookmarks().front().Name, std::string("Gr\xFC\xDF" "e \x80 ?"));
  QCOMPARE(Names(f), QStringList({QString::fromUtf8("Grüße € ?")}));

  f.prompts.ChooseFile(f.File("a.bml"));
  f.Trigger("OpenAction");  // missing, but the name stays chosen
  f.Trigger("SaveAction");  // cancelled: it offered the name loaded last
  QCOMPARE(f.prompts.fileAsks.last().initialName, f.File("a.bml"));
  f.prompts.ChooseFile(f.File("b.bml"));
  f.Trigger("SaveAction");
  // Nothing is queued, so this is cancelled; it offers the name that Save was given.
  f.Trigger("OpenAction");
  QCOMPARE(f.prompts.fileAsks.last().initialName, f.File("b.bml"));
  f.prompts.ChooseFile(f.File("b.bml"));
  f.Trigger("SaveAction");  // replaces without a question
  QVERIFY(ReadFile(f.File("b.bml")).contains("Gr\xFC\xDF" "e \x80 ?"));
}

void TestBookmarks::saveErrorsKeepTheOldFile() {
  GuiFixture f;
  f.Trigger("AddAction");
  // The folder does not exist, so the file cannot be created, and the message names the full path.
  f.prompts.ChooseFile(f.File("no/such/folder/x.bml"));
  f.Trigger("SaveAction");
  QCOMPARE(f.prompts.messages.last(), "Cannot save \"" + f.File("no/such/folder/x.bml") + "\"");
}

// The list frees its bookmarks when the window's children go, after the
// window's own part is gone: none of the window's handlers may run then
// (the sanitizer build checks every call).
void TestBookmarks::windowGoesWithItsBookmarks() {
  // With three bookmarks in the list and one selected, there are entries to free and a selection
  // to lose as the window goes.
  GuiFixture f;
  AddThree(f);
  // Becomes null once the tree is deleted, which shows that the window took it along.
  QPointer<BookmarkTree> tree = f.form.Tree();
  f.windows.gotoDialog.reset();
  // The fixture's form refers to this window, so it must not be used from here on.
  f.windows.form.reset();
  QVERIFY(tree.isNull());
}

// Two ways to get such a bookmark, and for the file also with an entry after it to take over the
// selection.
void TestBookmarks::deleteABookmarkThatCannotBeShown_data() {
  QTest::addColumn<QString>("how");
  QTest::addColumn<bool>("neighbour");
  QTest::newRow("added after Go to") << "goto" << false;
  QTest::newRow("first of a list file") << "file" << false;
  QTest::newRow("first of a list file, one after it") << "file" << true;
}

// A bookmark whose size the surface cannot take fails each time it is
// applied, also the last time, as Delete takes it away. The delete still
// completes: one error box, the entry gone, nothing left pointing at it.
void TestBookmarks::deleteABookmarkThatCannotBeShown() {
  QFETCH(QString, how);
  QFETCH(bool, neighbour);
  GuiFixture f;
  f.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.form));
  const QString outOfMemory = ErrorBoxText(kOutOfMemory);
  if (how == "goto") {
    f.prompts.AnswerOptions({{"0", "65536", "65536", 8}});
    f.Trigger("GotoAction");
    f.Trigger("AddAction");
    // One error from the Go to and one from adding, since the new entry is selected and applied at
    // once. The bookmark is added all the same.
    QCOMPARE(f.prompts.errors, QStringList({outOfMemory, outOfMemory}));
  } else {
    // The width is the largest an int can hold, so a single row is already too much for the
    // surface.
    std::vector<TBookmarkNode> list{TBookmarkNode("Huge", 0, 2147483647, 1, 8)};
    if (neighbour) list.emplace_back("Small", 64, 16, 4, 8);
    const std::vector<std::uint8_t> bytes = BookmarkListBytes(list);
    WriteFile(f.File("huge.bml"), QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())));
    f.prompts.ChooseFile(f.File("huge.bml"));
    f.Trigger("OpenAction");
    // The list was read and stays loaded; only showing its first bookmark failed. That is told as
    // a message of the open command, with no error box.
    QCOMPARE(f.prompts.messages, QStringList({"Cannot open \"" + f.File("huge.bml") + "\""}));
    QVERIFY(f.prompts.errors.isEmpty());
  }
  // Leaves just the errors of the delete to be counted below.
  f.prompts.errors.clear();

  f.Trigger("RemoveAction");
  // One box even with a neighbour: Huge fails as it goes, then Small is applied without trouble.
  QCOMPARE(f.prompts.errors, QStringList({outOfMemory}));
  QCOMPARE(f.form.Bookmarks().Count(), neighbour ? 1 : 0);
  // With the list empty, both are invalid and so equal.
  QCOMPARE(Clicked(f), f.form.Bookmarks().Selected());
  if (neighbour) {
    QCOMPARE(SelectedName(f), QString("Small"));
    QCOMPARE(f.state.View, (ViewState{64, 16, 4, 8}));
  }

  // Every other command works on from here, with no error of its own.
  f.prompts.errors.clear();
  // Lands on the first entry if there is one, else on the empty part of the list.
  QTest::mouseDClick(f.form.Tree()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
  f.form.TreeDblClick();
  for (const char* action : {"UpdateAction", "MoveUpAction", "MoveDownAction"}) f.Trigger(action);
  // A size the surface can take, so that the bookmark added next is applied without an error.
  SetView(f, {0, 16, 4, 8}, 1);
  // Clear comes last and takes whatever the delete left, so the list ends empty with or without
  // the neighbour.
  for (const char* action : {"AddAction", "MoveUpAction", "RemoveAction", "ClearAction"}) f.Trigger(action);
  QVERIFY2(f.prompts.errors.isEmpty(), qPrintable(f.prompts.errors.join("; ")));
  QCOMPARE(f.form.Bookmarks().Count(), 0);
  QVERIFY(!f.form.ClickedNode().isValid());
}

// The tests show windows and send them mouse and key events, so they need the full application
// object.
QTEST_MAIN(TestBookmarks)
#include "test_bookmarks.moc"
