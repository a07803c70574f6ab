// The View menu's steps through the archive: each is Go to (or Get palette)
// with the next values, so it shows and fails exactly as they do.
#include <QMenuBar>
#include <functional>

#include "app/main_form.h"
#include "app/picture_area.h"
#include "app/status_area.h"
#include "palette/archive_palette.h"
#include "common/hex_unit.h"
#include "texture/texel_location.h"
#include "texture/view_step.h"

namespace rastik {
namespace {

struct StepCommand {
  const char* name;
  const char* caption;
  const char* shortcut;
  ViewStep step;
  bool separatorBefore = false;
};

// Ctrl moves the offset, Ctrl+Shift by fixed amounts, Alt changes the size:
// none of these keys is taken by the list or another command.
constexpr StepCommand kSteps[] = {
    {"OffsetOnAction", "Next byte", "Ctrl+Right", ViewStep::kOffsetOn},
    {"OffsetBackAction", "Previous byte", "Ctrl+Left", ViewStep::kOffsetBack},
    {"RowOnAction", "Next row", "Ctrl+Down", ViewStep::kRowOn},
    {"RowBackAction", "Previous row", "Ctrl+Up", ViewStep::kRowBack},
    {"TextureOnAction", "Next texture", "Ctrl+PgDown", ViewStep::kTextureOn},
    {"TextureBackAction", "Previous texture", "Ctrl+PgUp", ViewStep::kTextureBack},
    {"PageOnAction", "Forward h100", "Ctrl+Shift+Right", ViewStep::kPageOn},
    {"PageBackAction", "Back h100", "Ctrl+Shift+Left", ViewStep::kPageBack},
    {"BlockOnAction", "Forward h800", "Ctrl+Shift+Down", ViewStep::kBlockOn},
    {"BlockBackAction", "Back h800", "Ctrl+Shift+Up", ViewStep::kBlockBack},
    {"WidthMoreAction", "Width + 16", "Alt+Right", ViewStep::kWidthMore, true},
    {"WidthLessAction", "Width - 16", "Alt+Left", ViewStep::kWidthLess},
    {"WidthDoubleAction", "Width x 2", "Alt+Shift+Right", ViewStep::kWidthDouble},
    {"WidthHalveAction", "Width / 2", "Alt+Shift+Left", ViewStep::kWidthHalve},
    {"HeightDoubleAction", "Height x 2", "Alt+Shift+Down", ViewStep::kHeightDouble},
    {"HeightHalveAction", "Height / 2", "Alt+Shift+Up", ViewStep::kHeightHalve},
    {"DepthAction", "Other depth (4 / 8 bpp)", "Ctrl+D", ViewStep::kOtherDepth},
};

}  // namespace

void TMainForm::CreateViewMenu() {
  QMenu* view = menuBar()->addMenu("&View");
  view->setObjectName("ViewMenu");
  for (const StepCommand& c : kSteps) {
    if (c.separatorBefore) view->addSeparator();
    auto* action = new QAction(c.caption, this);
    action->setObjectName(c.name);
    action->setShortcut(QKeySequence(c.shortcut));
    const ViewStep step = c.step;
    connect(action, &QAction::triggered, this, [this, step] { Run([this, step] { StepView(step); }); });
    addAction(action);
    view->addAction(action);
  }
  view->addSeparator();
  for (bool on : {true, false}) {
    auto* action = new QAction(on ? "Next palette" : "Previous palette", this);
    action->setObjectName(on ? "PaletteOnAction" : "PaletteBackAction");
    action->setShortcut(QKeySequence(on ? "F9" : "F7"));  // beside Get palette's F8
    connect(action, &QAction::triggered, this, [this, on] { Run([this, on] { StepPalette(on); }); });
    addAction(action);
    view->addAction(action);
  }
  view->addSeparator();
  struct ZoomCommand {
    const char* name;
    const char* caption;
    QList<QKeySequence> keys;
    std::function<void()> zoom;
  };
  const ZoomCommand zooms[] = {
      {"ZoomInAction", "Zoom in", QKeySequence::keyBindings(QKeySequence::ZoomIn), [this] { image_->ZoomIn(); }},
      {"ZoomOutAction", "Zoom out", QKeySequence::keyBindings(QKeySequence::ZoomOut), [this] { image_->ZoomOut(); }},
      {"ZoomFitAction", "Fit", {QKeySequence("Ctrl+0")}, [this] { image_->SetZoom(PictureArea::kFit); }},
      {"ZoomActualAction", "Actual pixels", {QKeySequence("Ctrl+1")}, [this] { image_->SetZoom(1); }},
  };
  for (const ZoomCommand& c : zooms) {
    auto* action = new QAction(c.caption, this);
    action->setObjectName(c.name);
    action->setShortcuts(c.keys);
    connect(action, &QAction::triggered, this, c.zoom);
    addAction(action);
    view->addAction(action);
  }
  viewMenu_ = view;
}

void TMainForm::ConnectPictureArea() {
  connect(image_, &PictureArea::ZoomChanged, this, [this](int zoom) {
    status_->SetZoom(zoom == PictureArea::kFit ? QString() : QString("%1x").arg(zoom));
  });
  connect(image_, &PictureArea::Hovered, this, [this](std::optional<QPoint> pixel) {
    status_->ShowHover(pixel ? Inspect(pixel->x(), pixel->y()) : QString());
  });
}

// Pixel, the archive byte that holds it (and which half, at 4 bits), its
// index and the palette entry's four bytes (red, green, blue, the fourth),
// as the picture area shows them. The byte comes from the swizzle map, so
// it is right for every size; a pixel no byte feeds has none.
QString TMainForm::Inspect(std::int32_t x, std::int32_t y) const {
  const TDIB& shown = image_->Picture();
  const std::uint32_t index = shown.ReadPixel(x, y) & 0xFF;
  const std::uint8_t* entry = shown.ColourTable().data() + 4 * index;
  auto hex = [](std::uint8_t b) { return QString("%1").arg(b, 2, 16, QChar('0')).toUpper(); };
  QString place = "no byte";
  if (const std::optional<TexelLocation> at = LocateTexel(state_.View, x, y); at && at->offset <= INT32_MAX) {
    place = QString::fromStdString(FormatHexOffset(static_cast<std::int32_t>(at->offset)));
    if (at->nibble == TexelLocation::Nibble::kLow) place += " low";
    if (at->nibble == TexelLocation::Nibble::kHigh) place += " high";
  }
  return QString("x %1 y %2  %3  index %4  %5 %6 %7 %8")
      .arg(x)
      .arg(y)
      .arg(place)
      .arg(index)
      .arg(hex(entry[2]), hex(entry[1]), hex(entry[0]), hex(entry[3]));
}

void TMainForm::StepView(ViewStep step) { SetView(SteppedView(state_.View, step)); }

void TMainForm::StepPalette(bool on) {
  ReadPaletteAt(SteppedPaletteOffset(state_.PaletteOffset, state_.View.bpp, on));
}

}  // namespace rastik
