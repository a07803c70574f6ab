// Zoom, scrolling and the pixel under the mouse.
#include <QScrollBar>
#include <QtTest>

#include "app/picture_area.h"
#include "app/status_area.h"
#include "common/hex_unit.h"
#include "gui_fixture.h"
#include "texture/texel_location.h"

using namespace rastik;
using namespace rastik::testing;

namespace {

// A w x h surface whose pixel (x, y) is (x * 7 + y * 13) & 255 in the grey
// ramp, handed to the picture area.
void ShowPattern(GuiFixture& f, int w, int h) {
  f.state.Surface.ChangeWidth(w);
  f.state.Surface.ChangeHeight(h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) f.state.Surface.WritePixel(x, y, std::uint32_t(x * 7 + y * 13) & 255);
  f.form.ShowSurface();
}

QRgb Grey(int x, int y) {
  const int v = (x * 7 + y * 13) & 255;
  return qRgb(v, v, v);
}

}  // namespace

class TestZoom : public QObject {
  Q_OBJECT

 private slots:
  void eachPixelIsASquare_data();
  void eachPixelIsASquare();
  void zoomKeepsThePixelUnderTheMouse();
  void fitIsAsBefore();
  void hoverShowsThePixel();
};

void TestZoom::eachPixelIsASquare_data() {
  QTest::addColumn<int>("zoom");
  QTest::addColumn<QPoint>("scroll");
  QTest::newRow("1x") << 1 << QPoint(0, 0);
  QTest::newRow("4x") << 4 << QPoint(0, 0);
  QTest::newRow("4x scrolled") << 4 << QPoint(100, 60);
  QTest::newRow("16x scrolled") << 16 << QPoint(2000, 1500);
}

// 200 x 150: at 1x no scroll bar, at 4x and 16x both. At zoom n, screen pixel (n x + k - scroll) shows texture pixel x.
void TestZoom::eachPixelIsASquare() {
  QFETCH(int, zoom);
  QFETCH(QPoint, scroll);
  GuiFixture f;
  f.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.form));
  ShowPattern(f, 200, 150);
  PictureArea& area = *f.form.Image();
  area.SetZoom(zoom);
  area.ScrollTo(scroll);
  const QPoint at = area.ScrollPosition();
  QCOMPARE(at, scroll);  // within what the scroll bars allow
  const QImage shown = area.Rendered();
  for (int sy = 0; sy < 400; sy += 7)
    for (int sx = 0; sx < 400; sx += 5) {
      const int x = (sx + at.x()) / zoom, y = (sy + at.y()) / zoom;
      if (x >= 200 || y >= 150) continue;
      QCOMPARE(shown.pixel(sx, sy), Grey(x, y));
      QCOMPARE(area.PixelAt({sx, sy}), std::optional<QPoint>(QPoint(x, y)));
    }
  // Scroll bars only where the zoomed picture is larger than the area.
  const bool bars = area.findChild<QScrollBar*>("PictureHorizontalScroll")->isVisible() &&
                    area.findChild<QScrollBar*>("PictureVerticalScroll")->isVisible();
  QCOMPARE(bars, 150 * zoom > 512);
  QVERIFY(f.form.Status()->Where().endsWith(QString("%1x").arg(zoom)));
}

void TestZoom::zoomKeepsThePixelUnderTheMouse() {
  GuiFixture f;
  f.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.form));
  ShowPattern(f, 300, 300);
  PictureArea& area = *f.form.Image();
  const QPoint mouse(123, 321);
  const std::optional<QPoint> before = area.PixelAt(mouse);
  // Wherever the zoomed picture is larger than the area, so it can scroll.
  for (int zoom : {2, 4, 16, 8}) {
    area.SetZoom(zoom, mouse);
    QCOMPARE(area.PixelAt(mouse), before);
  }
  // Ctrl and the wheel zoom at the mouse: from 8x in to 16x.
  QWheelEvent wheel(QPointF(mouse), area.mapToGlobal(QPointF(mouse)), {}, QPoint(0, 120), Qt::NoButton,
                    Qt::ControlModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(&area, &wheel);
  QCOMPARE(area.Zoom(), 16);
  QCOMPARE(area.PixelAt(mouse), before);
}

void TestZoom::fitIsAsBefore() {
  GuiFixture f;
  ShowPattern(f, 64, 256);
  PictureArea& area = *f.form.Image();
  const QImage fitted = area.Rendered();
  f.Trigger("ZoomActualAction");
  f.Trigger("ZoomInAction");
  QCOMPARE(area.Zoom(), 2);
  f.Trigger("ZoomOutAction");
  f.Trigger("ZoomOutAction");
  QCOMPARE(area.Zoom(), int(PictureArea::kFit));
  QCOMPARE(area.Rendered(), fitted);
  QVERIFY(!f.form.Status()->Where().endsWith("x"));
}

void TestZoom::hoverShowsThePixel() {
  GuiFixture f;
  f.form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&f.form));
  ShowPattern(f, 16, 16);
  f.state.Surface.ColourTable()[4 * 61 + 3] = 0x80;
  f.state.Surface.ApplyPalette();
  f.form.ShowSurface();
  PictureArea& area = *f.form.Image();
  QTest::mouseMove(&area, QPoint(3 * 32 + 5, 4 * 32 + 5));  // 16 x 16 fits at 32 screen pixels a pixel
  // The view is still 512 x 512 at 4 bits at offset 0: the byte comes from
  // the swizzle map of that view.
  const auto at = LocateTexel(f.state.View, 3, 4);
  QVERIFY(at);
  const QString place = QString::fromStdString(FormatHexOffset(std::int32_t(at->offset))) +
                        (at->nibble == TexelLocation::Nibble::kLow ? " low" : " high");
  QTRY_COMPARE(f.form.Status()->Shown(), "x 3 y 4  " + place + "  index 73  49 49 49 00");
  QTest::mouseMove(&area, QPoint(2 * 32, 1 * 32 + 31));
  QTRY_VERIFY(f.form.Status()->Shown().startsWith("x 2 y 1  h"));
  QVERIFY(f.form.Status()->Shown().contains("index 27"));
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(&area, &leave);
  QCOMPARE(f.form.Status()->Shown(), f.form.Status()->Note());
}

QTEST_MAIN(TestZoom)
#include "test_zoom.moc"
