/*
 * Drives the real Go to dialog through the main form's action and checks its layout, what it shows
 * on opening, and how typed text becomes the view's offset, size and depth. The tests go through
 * RunGoto, which starts the command, records the opened dialog in a Seen and hands it to a
 * callback that types and presses buttons; dialogLayout alone looks at the dialog without opening
 * it. Once the dialog has closed, the checks compare the view, the surface, the picture and the
 * status bar. A fresh fixture per test or data row keeps one from affecting the next.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>

#include "app/picture_area.h"
#include "dialogs/goto_dialog.h"
#include "common/hex_unit.h"
#include "gui_fixture.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

// The dialog as it stood on opening, copied before anything is typed, so that a test can check it
// after the dialog has closed.
struct Seen {
  QString offset, width, height;
  bool radio4 = false, radio8 = false;
  // Selected means that the selection equals the whole text, so typing would replace the old
  // offset.
  bool offsetFocused = false, offsetSelected = false;
};

// Runs Go to; when the dialog is up, records what it shows, lets `act` type
// and press buttons, and returns what was seen.
Seen RunGoto(GuiFixture& f, const std::function<void(TGotoDialog&)>& act) {
  f.prompts.gotoDialog = f.windows.gotoDialog.get();  // the real dialog answers
  Seen seen;
  // Queued before the command starts, because Trigger returns only once the dialog has closed; the
  // timer fires in the dialog's own event loop. The lambda refers to locals of this function, so
  // it has to run before RunGoto returns.
  QTimer::singleShot(0, [&] {
    TGotoDialog& d = *f.windows.gotoDialog;
    // A failure here leaves only the lambda: `act` is not called and `seen` keeps its defaults.
    QVERIFY(d.isVisible());
    seen = {d.GotoEdit->text(), d.WidthEdit->text(), d.HeightEdit->text(), d.Radio4->isChecked(),
            d.Radio8->isChecked(), d.focusWidget() == d.GotoEdit,
            d.GotoEdit->selectedText() == d.GotoEdit->text()};
    act(d);
    if (d.isVisible()) d.reject();  // never leave a test hanging
  });
  f.Trigger("GotoAction");
  return seen;
}

// Fills the fields without closing the dialog; the caller presses the button. The numbers are
// passed as text so that hex, negative and malformed input can be typed too. A `bpp` other than 4
// picks the 8 bpp button.
void Type(TGotoDialog& d, const QString& offset, const QString& width, const QString& height, int bpp) {
  d.GotoEdit->setText(offset);
  d.WidthEdit->setText(width);
  d.HeightEdit->setText(height);
  (bpp == 4 ? d.Radio4 : d.Radio8)->setChecked(true);
}

}  // namespace

class TestGotoDialog : public QObject {
  Q_OBJECT

 private slots:
  void dialogLayout();
  void prefillAndOk();
  void enterPressesOk();
  void cancelKeepsTheView();
  void negativeOffsetRoundTrip();
  void negativeWidthBlanksTheStatusBar();
  void rejectedTextsReadAsMinusOne_data();
  void rejectedTextsReadAsMinusOne();
  void depthSixteenShowsAsEight();
  void sizesTooLargeForTheSurface_data();
  void sizesTooLargeForTheSurface();
};

void TestGotoDialog::dialogLayout() {
  GuiFixture f;
  TGotoDialog& d = *f.windows.gotoDialog;
  QCOMPARE(d.windowTitle(), QString("Options"));
  QCOMPARE(d.size(), QSize(249, 200));
  // Equal minimum and maximum sizes keep the user from resizing the dialog.
  QCOMPARE(d.minimumSize(), d.maximumSize());
  QCOMPARE(d.GotoEdit->geometry(), QRect(16, 32, 217, 21));
  QCOMPARE(d.WidthEdit->geometry(), QRect(16, 72, 217, 21));
  QCOMPARE(d.HeightEdit->geometry(), QRect(16, 112, 217, 21));
  QCOMPARE(d.OkButton->geometry(), QRect(8, 168, 75, 25));
  QCOMPARE(d.CancelButton->geometry(), QRect(168, 168, 75, 25));
  QCOMPARE(d.Radio4->text(), QString("4 bpp"));
  QCOMPARE(d.Radio8->text(), QString("8 bpp"));
  QVERIFY(d.OkButton->isDefault());
  // Tab order: OK, Cancel, the three edits, the two radio buttons.
  QList<QWidget*> order{d.OkButton, d.CancelButton, d.GotoEdit, d.WidthEdit, d.HeightEdit, d.Radio4, d.Radio8};
  // The focus chain also holds widgets that Tab passes over, so the loop steps on until one
  // accepts Tab focus.
  auto nextTabStop = [](QWidget* w) {
    do w = w->nextInFocusChain();
    while (!(w->focusPolicy() & Qt::TabFocus));
    return w;
  };
  // Compares neighbours only, six pairs for seven widgets; the step from the last radio button
  // back to OK is not checked.
  for (int i = 0; i + 1 < order.size(); ++i) QCOMPARE(nextTabStop(order[i]), order[i + 1]);
}

void TestGotoDialog::prefillAndOk() {
  GuiFixture f;
  QByteArray bytes(0x2000, 0);
  // Each byte is the low byte of its own offset, so an 8 bpp pixel tells where it was read. Entry
  // 17 at 6720 (h1A40) lies at h1A51 and reads as h51, whereas rows in plain order would put entry
  // 32, h60, at picture (0, 2).
  for (int i = 0; i < bytes.size(); ++i) bytes[i] = char(i & 0xFF);
  f.state.Buffer.Assign(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));

  Seen seen = RunGoto(f, [](TGotoDialog& d) {
    Type(d, "h1a40", "16", "4", 8);
    d.OkButton->click();
  });
  QCOMPARE(seen.offset, QString("h0"));
  QCOMPARE(seen.width, QString("512"));
  QCOMPARE(seen.height, QString("512"));
  QVERIFY(seen.radio4 && !seen.radio8);
  QVERIFY(seen.offsetFocused);
  QVERIFY(seen.offsetSelected);

  QCOMPARE(f.state.View, (ViewState{6720, 16, 4, 8}));
  QCOMPARE(f.state.Surface.Width(), 16);
  QCOMPARE(f.state.Surface.Height(), 4);
  QCOMPARE(f.form.PanelText(0), QString("Width: 16"));
  QCOMPARE(f.form.PanelText(1), QString("Height: 4"));
  QCOMPARE(f.form.PanelText(2), QString("8 bpp"));
  // Decoded at once: picture (0, 2) holds entry 17 of the texture at 6720.
  QCOMPARE(f.form.Image()->Picture().ReadPixel(0, 2), std::uint32_t((6720 + 17) & 0xFF));

  // The next Go to shows the new place; OK without changes keeps it.
  seen = RunGoto(f, [](TGotoDialog& d) { d.OkButton->click(); });
  // Typed as h1a40 but shown in capitals: the text is made again from the view's number.
  QCOMPARE(seen.offset, QString("h1A40"));
  QVERIFY(seen.radio8);
  QCOMPARE(f.state.View, (ViewState{6720, 16, 4, 8}));
}

// The key goes to the offset edit, not to the button, so this relies on OK being the default
// button. Without an h, 100 is read as decimal.
void TestGotoDialog::enterPressesOk() {
  GuiFixture f;
  RunGoto(f, [](TGotoDialog& d) {
    d.GotoEdit->setText("100");
    QTest::keyClick(d.GotoEdit, Qt::Key_Return);
  });
  QCOMPARE(f.state.View.offset, 100);
}

// Tries the three ways out without OK: the Cancel button, Escape and the close box. The same
// dialog object is opened each time, so its fields must be filled from the view again.
void TestGotoDialog::cancelKeepsTheView() {
  GuiFixture f;
  RunGoto(f, [](TGotoDialog& d) {
    Type(d, "h10", "8", "8", 8);
    d.CancelButton->click();
  });
  QCOMPARE(f.state.View, (ViewState{0, 512, 512, 4}));
  RunGoto(f, [](TGotoDialog& d) {
    Type(d, "h10", "8", "8", 8);
    QTest::keyClick(d.GotoEdit, Qt::Key_Escape);
  });
  QCOMPARE(f.state.View, (ViewState{0, 512, 512, 4}));
  QCOMPARE(f.state.Surface.Width(), 512);
  Seen seen = RunGoto(f, [](TGotoDialog& d) { d.close(); });  // the close box
  QCOMPARE(seen.offset, QString("h0"));  // nothing typed survived
  QCOMPARE(f.state.View, (ViewState{0, 512, 512, 4}));
}

// The view covers bytes -16 to 47 of a 64-byte archive. Even the rows that would fall inside it
// come out as 0 and not h55, so a negative start blanks the whole picture.
void TestGotoDialog::negativeOffsetRoundTrip() {
  GuiFixture f;
  f.state.Buffer.Assign(std::vector<std::uint8_t>(64, 0x55));
  RunGoto(f, [](TGotoDialog& d) {
    Type(d, "-16", "16", "4", 8);
    d.OkButton->click();
  });
  QCOMPARE(f.state.View.offset, -16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x) QCOMPARE(f.form.Image()->Picture().ReadPixel(x, y), 0u);
  Seen seen = RunGoto(f, [](TGotoDialog& d) { d.OkButton->click(); });
  // The offset is shown as its 32-bit pattern, and pressing OK must turn that back into -16.
  QCOMPARE(seen.offset, QString("hFFFFFFF0"));
  QCOMPARE(f.state.View.offset, -16);
}

void TestGotoDialog::negativeWidthBlanksTheStatusBar() {
  GuiFixture f;
  f.state.Buffer.Assign(std::vector<std::uint8_t>(64, 0x55));
  RunGoto(f, [](TGotoDialog& d) {
    Type(d, "0", "-16", "4", 8);
    d.OkButton->click();
  });
  QCOMPARE(f.state.View.width, -16);
  // The width empties the surface; the height then makes it one pixel wide,
  // and nothing is read from the archive.
  QCOMPARE(f.state.Surface.Width(), 1);
  QCOMPARE(f.state.Surface.Height(), 4);
  for (int y = 0; y < 4; ++y) QCOMPARE(f.form.Image()->Picture().ReadPixel(0, y), 0u);
  for (int i = 0; i < 3; ++i) QCOMPARE(f.form.PanelText(i), QString());
  QVERIFY(f.prompts.errors.isEmpty());
  Seen seen = RunGoto(f, [](TGotoDialog& d) { d.CancelButton->click(); });
  // Unlike the offset, the width is shown as signed decimal.
  QCOMPARE(seen.width, QString("-16"));
}

void TestGotoDialog::rejectedTextsReadAsMinusOne_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<int>("value");
  QTest::newRow("h1a40") << "h1a40" << 6720;
  QTest::newRow("H1A40") << "H1A40" << 6720;
  QTest::newRow("h01A40") << "h01A40" << 6720;
  QTest::newRow("decimal") << "6720" << 6720;
  QTest::newRow("no h") << "1A40" << -1;
  // All 32 bits set is -1 in itself, so this row gives the same value as a rejected text.
  QTest::newRow("hFFFFFFFF") << "hFFFFFFFF" << -1;
  // Eight hex digits fill 32 bits, and the top bit makes the number negative. The decimal
  // 2147483648 below wraps to the same value.
  QTest::newRow("h80000000") << "h80000000" << int(INT32_MIN);
  QTest::newRow("nine hex digits") << "h100000000" << -1;
  QTest::newRow("empty") << "" << -1;
  QTest::newRow("h alone") << "h" << -1;
  QTest::newRow("minus alone") << "-" << -1;
  QTest::newRow("blank") << " 12" << -1;
  QTest::newRow("plus") << "+12" << -1;
  QTest::newRow("eleven digits") << "12345678901" << -1;
  QTest::newRow("2147483648") << "2147483648" << int(INT32_MIN);
}

void TestGotoDialog::rejectedTextsReadAsMinusOne() {
  QFETCH(QString, text);
  QFETCH(int, value);
  GuiFixture f;
  RunGoto(f, [&](TGotoDialog& d) {
    // The text goes into both offset and height to show that the two fields read it alike; the
    // width stays valid.
    Type(d, text, "16", text, 4);
    d.OkButton->click();
  });
  QCOMPARE(f.state.View.offset, value);
  QCOMPARE(f.state.View.height, value);
}

// The dialog offers only 4 and 8 bpp, so pressing OK without touching anything turns a 16 bpp view
// into an 8 bpp one.
void TestGotoDialog::depthSixteenShowsAsEight() {
  GuiFixture f;
  f.state.View.bpp = 16;
  Seen seen = RunGoto(f, [](TGotoDialog& d) { d.OkButton->click(); });
  QVERIFY(seen.radio8 && !seen.radio4);
  QCOMPARE(f.state.View.bpp, 8);
}

void TestGotoDialog::sizesTooLargeForTheSurface_data() {
  QTest::addColumn<QString>("width");
  QTest::addColumn<QString>("height");
  // The product is 2 to the power 32, which would wrap to 0 in 32-bit arithmetic and look like a
  // small size.
  QTest::newRow("65536 x 65536") << "65536" << "65536";
  QTest::newRow("2147483647 x 1") << "2147483647" << "1";
  QTest::newRow("1 x 2147483647") << "1" << "2147483647";
  QTest::newRow("h7FFFFFFF x h7FFFFFFF") << "h7FFFFFFF" << "h7FFFFFFF";
}

// Such a size ends the command with the surface's error; the surface and
// the picture stay as they were, and later commands stay inside every buffer.
void TestGotoDialog::sizesTooLargeForTheSurface() {
  QFETCH(QString, width);
  QFETCH(QString, height);
  GuiFixture f;
  f.state.Buffer.Assign(std::vector<std::uint8_t>(1024, 7));
  RunGoto(f, [&](TGotoDialog& d) {
    Type(d, "0", width, height, 8);
    d.OkButton->click();
  });
  QCOMPARE(f.prompts.errors, QStringList({"Out of memory."}));
  QCOMPARE(f.state.Surface.Height(), 512);  // the height never got through
  QVERIFY(f.state.Surface.StoreSize() <= std::size_t(INT32_MAX));
  QCOMPARE(f.form.PanelText(0), QString("Width: 512"));  // status bar not rewritten
  // The view keeps the width that was typed although the command failed, so it no longer matches
  // the surface when RenderView runs next.
  QCOMPARE(f.state.View.width, StrToNum(width.toStdString()));
  f.form.RenderView();  // stays inside the smaller surface
  QCOMPARE(f.form.Image()->Picture().Width(), f.state.Surface.Width());
}

QTEST_MAIN(TestGotoDialog)
#include "test_goto_dialog.moc"
