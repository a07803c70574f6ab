// The View menu's layouts: one checked at a time, those of another depth
// greyed out, a key that cycles through those that fit, the status area and
// the bookmarks keeping them, and an import at a view in rows writing rows.
#include <QActionGroup>
#include <QtTest>
#include <algorithm>

#include "app/bookmark_list_model.h"
#include "app/status_area.h"
#include "gui_fixture.h"
#include "texture/texture_codec.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

QStringList Checked(TMainForm& form) {
  QStringList checked;
  for (const char* name :
       {"LayoutSwizzledAction", "LayoutLinearAction", "LayoutLinearHighAction", "LayoutNative4Action"})
    if (form.Action(name)->isChecked()) checked << name;
  return checked;
}

}  // namespace

class TestLayouts : public QObject {
  Q_OBJECT

 private slots:
  void nextLayoutCyclesThroughThoseThatFit_data();
  void nextLayoutCyclesThroughThoseThatFit();
  void bookmarksAndGoToKeepTheLayout();
  void importAtARowsViewWritesItsRows();
};

void TestLayouts::nextLayoutCyclesThroughThoseThatFit_data() {
  QTest::addColumn<int>("bpp");
  QTest::addColumn<QStringList>("cycle");  // the checked item after each Ctrl+L
  QTest::addColumn<QStringList>("status");  // the layout the status area names then
  QTest::newRow("4 bits") << 4
                          << QStringList{"LayoutLinearAction", "LayoutLinearHighAction", "LayoutNative4Action",
                                         "LayoutSwizzledAction"}
                          << QStringList{"linear", "linear, high nibble first", "native 4-bit", ""};
  QTest::newRow("8 bits") << 8 << QStringList{"LayoutLinearAction", "LayoutSwizzledAction"}
                          << QStringList{"linear", ""};
}

void TestLayouts::nextLayoutCyclesThroughThoseThatFit() {
  QFETCH(int, bpp);
  QFETCH(QStringList, cycle);
  QFETCH(QStringList, status);
  GuiFixture f;
  f.prompts.AnswerOptions({{"h100", "64", "32", bpp}});
  f.Trigger("GotoAction");
  QCOMPARE(Checked(f.form), QStringList{"LayoutSwizzledAction"});
  QCOMPARE(f.form.Action("LayoutNative4Action")->isEnabled(), bpp == 4);
  QCOMPARE(f.form.Action("LayoutLinearHighAction")->isEnabled(), bpp == 4);
  for (qsizetype i = 0; i < cycle.size(); ++i) {
    f.Trigger("NextLayoutAction");
    QCOMPARE(Checked(f.form), QStringList{cycle[i]});
    const QString where = f.form.Status()->Where();
    if (status[i].isEmpty())
      QVERIFY2(!where.contains("linear") && !where.contains("native"), qPrintable(where));
    else
      QVERIFY2(where.contains("h100  " + status[i] + "  "), qPrintable(where));
  }
  QCOMPARE(f.form.Action("NextLayoutAction")->shortcut(), QKeySequence("Ctrl+L"));
  QVERIFY(f.prompts.errors.isEmpty());
}

void TestLayouts::bookmarksAndGoToKeepTheLayout() {
  GuiFixture f;
  f.prompts.AnswerOptions({{"h200", "32", "16", 4}});
  f.Trigger("GotoAction");
  f.Trigger("LayoutNative4Action");
  f.Trigger("AddAction");
  const TBookmarkNode& added = f.form.Bookmarks().Bookmarks().front();
  QCOMPARE(added.Layout, TextureLayout::kNative4);
  QCOMPARE(BookmarkListModel::ToolTip(added), QString("h200, 32 x 16, 4 bpp, native 4-bit"));

  // Go to moves the view; its layout stays.
  f.prompts.AnswerOptions({{"h300", "64", "16", 4}});
  f.Trigger("GotoAction");
  QCOMPARE(f.state.View.layout, TextureLayout::kNative4);
  f.Trigger("LayoutSwizzledAction");
  QCOMPARE(f.state.View.layout, TextureLayout::kSwizzled);

  // Selecting the bookmark brings its layout back; saved and loaded, it stays.
  f.form.TreeDblClick();
  QCOMPARE(f.state.View, (ViewState{0x200, 32, 16, 4, TextureLayout::kNative4}));
  f.prompts.ChooseFile(f.File("list.bml"));
  f.Trigger("SaveAction");
  f.Trigger("ClearAction");
  f.prompts.ChooseFile(f.File("list.bml"));
  f.Trigger("OpenAction");
  QCOMPARE(f.form.Bookmarks().Bookmarks().front().Layout, TextureLayout::kNative4);
  // Undo of the list edits keeps it too.
  f.Trigger("UndoAction");
  f.Trigger("RedoAction");
  QCOMPARE(f.form.Bookmarks().Bookmarks().front().Layout, TextureLayout::kNative4);
  QVERIFY(f.prompts.errors.isEmpty());
}

// A picture put back at a view in rows changes the picture's bytes and no
// other, and the view shows it as it was exported.
void TestLayouts::importAtARowsViewWritesItsRows() {
  GuiFixture f;
  std::vector<std::uint8_t> archive(4096);
  for (std::size_t i = 0; i < archive.size(); ++i) archive[i] = std::uint8_t(i * 13 + 5);
  f.state.Buffer.Assign(archive);
  f.prompts.AnswerOptions({{"h400", "32", "8", 8}});
  f.Trigger("GotoAction");
  f.Trigger("LayoutLinearAction");
  f.prompts.ChooseFile(f.File("rows.png"));
  f.Trigger("ExportPngAction");
  for (std::uint8_t& b : f.state.Buffer.Overwrite(0x400, 32 * 8)) b = 0;  // spoil the texture
  f.prompts.ChooseFile(f.File("rows.png"));
  f.Trigger("ImportPngAction");
  QVERIFY2(f.prompts.errors.isEmpty(), qPrintable(f.prompts.errors.join("; ")));
  QCOMPARE(f.Archive(), QByteArray(reinterpret_cast<const char*>(archive.data()), qsizetype(archive.size())));
  const auto changed = std::count_if(archive.begin() + 0x400, archive.begin() + 0x500, [](std::uint8_t b) { return b != 0; });
  QVERIFY2(f.form.StatusText().endsWith(QString("%1 bytes changed (h400 to h4FF)").arg(changed)),
           qPrintable(f.form.StatusText()));
}

QTEST_MAIN(TestLayouts)
#include "test_layouts.moc"
