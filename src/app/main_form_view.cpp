// The view: decoding, the status bar, Go to, the View menu's steps, Snap to
// texture and the pixel under the mouse.
#include <QAction>
#include <QLabel>
#include <algorithm>
#include <iterator>

#include "app/main_form.h"
#include "app/picture_area.h"
#include "app/prompts.h"
#include "app/status_area.h"
#include "common/hex_unit.h"
#include "texture/texel_location.h"
#include "texture/texture_snap.h"

namespace rastik {

void TMainForm::RenderView() {
  document_.Decode();
  ShowSurface();
}

void TMainForm::ShowSurface() { image_->SetPicture(state_.Surface); }

QString TMainForm::StatusText() const { return status_->Note(); }
void TMainForm::ShowStatus(const QString& text) { status_->ShowNote(text); }

void TMainForm::ShowViewInfo(std::int32_t width, std::int32_t height, std::int32_t bpp) {
  if (width < 1 || height < 1 || bpp < 1) {
    for (int i = 0; i < 3; ++i) panels_[i]->clear();
    return;
  }
  panels_[0]->setText(QString("Width: %1").arg(width));
  panels_[1]->setText(QString("Height: %1").arg(height));
  panels_[2]->setText(QString("%1 bpp").arg(bpp));
}

// Go to and the selection of a bookmark move the view the same way. A size
// the surface cannot take ends the command at the resize, with its error:
// the view state then holds the new values and the status bar the old ones.
void TMainForm::SetView(const ViewState& view, const Palette* palette) {
  status_->SetOffset(view.offset);
  document_.FitView(view, palette);
  ShowViewInfo(view.width, view.height, view.bpp);
  RenderView();
}

// The options dialog knows nothing of layouts: the view keeps its own.
void TMainForm::GotoButtonClick() {
  if (std::optional<ViewState> view = prompts_.ShowOptions(state_.View)) {
    view->layout = state_.View.layout;
    // The stored size stays with the shape it was found at.
    const ViewState& now = state_.View;
    const bool sameShape = view->width == now.width && view->height == now.height && view->bpp == now.bpp;
    view->storedWidth = sameShape ? now.storedWidth : 0;
    view->storedHeight = sameShape ? now.storedHeight : 0;
    SetView(*view);
  }
}

// Each step is Go to (or Get palette) with the next values, so it shows and
// fails exactly as they do.
void TMainForm::StepView(ViewStep step) { SetView(SteppedView(state_.View, step)); }

void TMainForm::StepPalette(bool on) {
  ReadPaletteAt(SteppedPaletteOffset(state_.PaletteOffset, state_.View.bpp, on));
}

void TMainForm::SetLayout(TextureLayout layout) {
  // The stored size was the old layout's.
  ViewState view = layout == state_.View.layout ? state_.View : state_.View.Reshaped(state_.View.width, state_.View.height);
  view.layout = layout;
  SetView(view);
}

void TMainForm::NextLayout() {
  const TextureLayout now = state_.View.Layout();
  const auto at = std::find(std::begin(kLayouts), std::end(kLayouts), now) - std::begin(kLayouts);
  const auto count = std::ssize(kLayouts);
  for (std::ptrdiff_t step = 1; step <= count; ++step) {
    const TextureLayout next = kLayouts[(at + step) % count];
    if (LayoutFits(next, state_.View.bpp)) return SetLayout(next);
  }
}

// Go to's work when the view moves; the palette stays.
void TMainForm::SnapToTexture() {
  const SnapOutcome outcome = SnapView(state_.Buffer.Bytes(), state_.View);
  if (outcome.kind == SnapOutcome::Kind::kSnapped) SetView(outcome.view);
  ShowStatus(QString::fromStdString(SnapNote(outcome)));
}

void TMainForm::ShowLayout() {
  const TextureLayout shown = state_.View.Layout();
  const std::pair<const char*, TextureLayout> items[] = {{"LayoutSwizzledAction", TextureLayout::kSwizzled},
                                                         {"LayoutLinearAction", TextureLayout::kLinear},
                                                         {"LayoutLinearHighAction", TextureLayout::kLinearHighFirst},
                                                         {"LayoutNative4Action", TextureLayout::kNative4}};
  for (const auto& [name, layout] : items) {
    QAction* action = Action(name);
    action->setChecked(layout == shown);
    action->setEnabled(LayoutFits(layout, state_.View.bpp));
  }
  const std::string_view name = LayoutName(shown);
  QString text = shown == TextureLayout::kSwizzled ? QString() : QString::fromUtf8(name.data(), qsizetype(name.size()));
  if (state_.View.IsPadded()) {
    const ViewState stored = state_.View.Stored();
    text += QString(text.isEmpty() ? "stored as %1 x %2" : ", stored as %1 x %2").arg(stored.width).arg(stored.height);
  }
  status_->SetLayout(text);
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

}  // namespace rastik
