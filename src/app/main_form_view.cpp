// The view: decoding, the status bar and Go to.
#include "app/main_form.h"

#include <QLabel>

#include "app/picture_area.h"
#include "app/prompts.h"
#include "app/status_area.h"
#include "texture/texture_codec.h"
#include "texture/view_surface.h"

namespace rastik {

void TMainForm::RenderView() {
  DecodeView(state_.Buffer, state_.View, state_.Surface);
  ShowSurface();
}

void TMainForm::ShowSurface() { image_->SetPicture(state_.Surface); }

void TMainForm::SetPaletteSource(const QString& source) {
  paletteSource_ = source;
  status_->SetPaletteSource(source);
}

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
  state_.View = view;
  status_->SetOffset(view.offset);
  FitSurface(state_.Surface, view, palette);
  ShowViewInfo(view.width, view.height, view.bpp);
  RenderView();
}

void TMainForm::GotoButtonClick() {
  if (const std::optional<ViewState> view = prompts_.ShowOptions(state_.View)) SetView(*view);
}

}  // namespace rastik
